#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/quick_add.h"
#include "records/view_ref.h"
#include "ui/tasks/quick_add_composer.h"

class QLineEdit;

namespace verdanel {

class FlowLayout;
class HashtagLineEdit;
class Route;
class TaskListPage;

// ---- What the sheet decides, without widgets ---------------------------------------------------

// The field's hint: "Añadir una tarea", then "1 añadida · otra más", "<n> añadidas · otra más".
QString quickSheetHint(int added);

// What a submit passes to the controller: the parse with the chosen day where the text names
// no date, and important when the toggle or the text says so; none when nothing was recognised
// and no toggle is on (the trimmed text is then the whole title).
std::optional<QuickAdd> quickSheetAdd(const std::optional<QuickAdd>& parse, const std::optional<QDate>& day,
                                      bool important);

// ---- The sheet ----------------------------------------------------------------------------------

// The narrow windows' way of adding tasks: one field read as quick-add text while typing, its
// recognised parts as chips, three toggles ("Hoy", "Mañana", "Importante") and the add button.
// Every task added clears the field and counts in the hint; the sheet stays open for the next
// one and closes on an empty submit (or when dragged away or dismissed).
class QuickAddSheet : public QWidget {
    Q_OBJECT
public:
    explicit QuickAddSheet(const ViewRef& ref, QWidget* parent = nullptr);

    QLineEdit* field() const;
    int added() const { return m_added; }
    const std::optional<QDate>& day() const { return m_day; }
    bool important() const { return m_important; }
    const QSet<QuickKind>& disabled() const { return m_disabled; }
    const QList<ComposerChipView>& chips() const { return m_chips; }

    std::optional<QuickAdd> parse() const;
    void submit();
    void toggleDay(int offset);  // 0 today, 1 tomorrow
    void toggleImportant();
    void dismissKind(QuickKind kind);
    // Gives `composer` the line being typed and the recognised parts taken off it, with the
    // keyboard; false without a composer.
    bool handOver(QuickAddComposer* composer) const;

private:
    void refresh();
    void rebuildChips();
    QDate today() const;

    ViewRef m_ref;
    QSet<QuickKind> m_disabled;
    int m_added = 0;
    std::optional<QDate> m_day;
    bool m_important = false;
    QList<ComposerChipView> m_chips;
    QList<ComposerChipView> m_shownChips;

    HashtagLineEdit* m_field;
    QWidget* m_chipBox;
    FlowLayout* m_chipFlow;
    QWidget* m_today;
    QWidget* m_tomorrow;
    QWidget* m_star;
    QWidget* m_add;
};

// Opens the sheet for the view as a modal bottom sheet.
Route* openQuickAddSheet(QWidget* context, const ViewRef& ref);

// The floating add button of a narrow task page; it opens the sheet for the page's view.
QWidget* quickAddFab(TaskListPage* page);

}  // namespace verdanel
