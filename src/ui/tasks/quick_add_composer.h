#pragma once

#include <QDate>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/quick_add.h"
#include "records/view_ref.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/transition.h"

class QLineEdit;
class QLabel;

namespace verdanel {

class AppController;
class FlowLayout;
class HashtagLineEdit;
class GlyphButton;

// ---- What the composer shows, without widgets ------------------------------------------------

// "date", "time", "important", "recurrence", "label", "list", "assignee".
QString quickKindName(QuickKind kind);

// One chip under the composer's line.
struct ComposerChipView {
    QuickKind kind;
    QString text;
    IconGlyph icon;
    bool warnIcon = false;  // the importance star; every other icon is in `accent`
    QString tooltip;
    bool removable = false;  // label chips stay: their hashtag becomes the label
};

struct ComposerView {
    bool highlighted = false;  // the soft accent background of a focused composer
    QString hint;
    bool hintAccent = false;   // the unfocused hint reads as an invitation, in `accent`
    bool showEnter = false;    // "Intro" at the end of the line
    QList<ComposerChipView> chips;
};

// The composer's look for its text, its focus and the parse of the text (none for a blank one).
ComposerView composerView(const QString& text, bool focused, const std::optional<QuickAdd>& parse);

// A compact input chip: the kind's icon, the text and, for kinds that can be dismissed, a small
// cross that leaves the words in the title. Keyed as the composer's chips unless keys are given.
class ComposerChip : public QWidget {
public:
    ComposerChip(const ComposerChipView& chip, std::function<void()> onRemove, const QString& key = {},
                 const QString& removeKey = {});

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ComposerChipView m_chip;
    QLabel* m_label = nullptr;
};

// ---- Adding on a chosen day (the calendar's add) ---------------------------------------------

// "Tarea para el martes 15 de julio".
QString addOnDayTitle(const QDate& day);

// Adds `text` as a task due on `day`, unless the text names a date of its own (that one wins).
// Returns the new task's id.
std::optional<QString> createTaskOnDay(AppController& controller, const ViewRef& ref, const QDate& day,
                                       const QString& text);

// Asks for titles to add on `day`: with an anchor (a global position) the quick-add popover, which
// stays open for more; without one a one-field dialog.
void addTaskOnDay(QWidget* context, const ViewRef& ref, const QDate& day, std::optional<QPoint> globalAnchor);

// ---- The composer row ---------------------------------------------------------------------------

// How one use of the composer row is laid out.
struct ComposerRowStyle {
    enum class Divider { none, inset, full };
    enum class Corners { square, all, top };
    Divider divider = Divider::none;
    int fontSize = 16;
    int height = 56;
    Corners corners = Corners::square;
    double radius = 16;
    int slotStart = 4;
    int slotWidth = 44;

    // The composer as its own card above the tasks, and as the first row of the task card.
    static ComposerRowStyle card();
    static ComposerRowStyle firstRow();
    // The first row of the table view.
    static ComposerRowStyle tableRow();
};

// The inline quick-add composer: one line of text parsed as quick add while the user types, its
// recognised parts as chips under it, Enter (or the plus) adds the task to the view. A chip
// removed by the user leaves its words in the title until the field is emptied. Quick-add requests
// (Ctrl+N, the palette) focus the field on a wide window, or run `onNarrowRequest` on a narrow one.
class QuickAddComposer : public QWidget {
    Q_OBJECT
public:
    QuickAddComposer(const ViewRef& ref, const ComposerRowStyle& style, QWidget* parent = nullptr);

    void setRef(const ViewRef& ref) { m_ref = ref; }
    const ViewRef& ref() const { return m_ref; }
    void setOnNarrowRequest(std::function<void()> onNarrow) { m_onNarrow = std::move(onNarrow); }

    QLineEdit* field() const;
    const QSet<QuickKind>& dismissedKinds() const { return m_dismissed; }
    const ComposerView& view() const { return m_view; }
    // The background painted now (its changes take 120 ms).
    QColor background() const { return m_background.value(); }

    // The quick-add reading of the current text (none for a blank line).
    std::optional<QuickAdd> parse() const;
    // Adds the current text as a task; the field keeps (or takes) the focus.
    void add();
    void dismissKind(QuickKind kind);
    void focusField();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onInput();
    void onFocusRequest(int count);
    void refresh();
    void rebuildChips();

    ViewRef m_ref;
    ComposerRowStyle m_style;
    QSet<QuickKind> m_dismissed;
    bool m_focused = false;
    ComposerView m_view;
    Transition<QColor> m_background{[this] { update(); }};
    QList<ComposerChipView> m_shownChips;
    std::function<void()> m_onNarrow;
    int m_answeredRequests = 0;

    GlyphButton* m_addButton;
    HashtagLineEdit* m_field;
    QLabel* m_enter;
    QWidget* m_enterGap;
    QWidget* m_chipBox;
    FlowLayout* m_chipFlow;
};

}  // namespace verdanel
