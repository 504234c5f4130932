#pragma once

#include "records/clock.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace verdanel {

enum class QuickKind { Date, Time, Important, Recurrence, Label, List, Assignee };

inline size_t qHash(QuickKind k, size_t seed = 0) { return ::qHash(static_cast<int>(k), seed); }

// One recognised part of a quick-add line, shown as a chip under the field.
struct QuickChip {
    QuickKind kind;
    QString text;
    bool operator==(const QuickChip&) const = default;
};

// A list or a member that a "+word" or "@word" may name.
struct QuickCandidate {
    QString id;
    QString name;
};

struct QuickAdd {
    QString title;
    std::optional<QString> dueDate;     // "YYYY-MM-DD"
    std::optional<QString> dueTime;     // "HH:MM"
    bool important = false;
    std::optional<QString> recurrence;  // rule text form
    QStringList labels;                 // lower-case hashtags of the title, without '#'
    std::optional<QString> listId;
    std::optional<QString> assigneeId;
    QList<QuickChip> chips;

    bool hasExtras() const { return !chips.isEmpty(); }
};

// Reads one typed line of Spanish text into a new task: repeat rule, due date and time, "!" mark,
// hashtags, "+list" and "@member". Kinds in `disabled` are not recognised (their words stay in the
// title). Never fails.
QuickAdd parseQuickAdd(const QString& input, const QList<QuickCandidate>& lists = {},
                       const QList<QuickCandidate>& members = {}, const QSet<QuickKind>& disabled = {},
                       const Clock& clock = Clock::real());

// Text for comparing typed Spanish words: accented vowels and ü lose their marks, then lower case.
// "ñ" is kept.
QString fold(const QString& text);

}  // namespace verdanel
