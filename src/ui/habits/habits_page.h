#pragma once

#include <QPointer>
#include <memory>
#include <QWidget>
#include <optional>

#include "state/app_controller.h"
#include "ui/habits/habits_model.h"
#include "ui/shell/home_slots.h"

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace verdanel {

class ElidedLine;
class HabitsToolbar;
class KeyedColumn;
class KitButton;
class ShortcutBindings;

// The "Hábitos" screen: the header with the toolbar and the add button, the week timeline, the
// list or the grid of the visible habits (or the empty state), and the selected habit's detail
// beside them on wide windows. It owns the selected day, the view mode, the filters and the
// selection; it changes stored data only through the controller and the day actions.
class HabitsPage : public QWidget {
    Q_OBJECT
public:
    HabitsPage(const SectionPageArgs& args, QWidget* parent = nullptr);

    AppController* controller() const { return m_controller; }
    const HabitsPageState& state() const { return m_state; }
    const HabitsPageModel& model() const { return m_model; }
    const HabitsData& data() const { return m_data; }

    // ---- what the page's parts call
    void setViewMode(HabitsViewMode mode);
    void onFilter(const QString& value);
    void setHoveredHabit(const std::optional<QString>& habitId);
    // The list's folds and a habit's open steps; each refreshes.
    void toggleNegatives();
    void toggleSettled();
    void toggleSteps(const QString& habitId);
    void setGridWindow(int offsetDays, int spanDays);
    // Selects the habit beside the list (or clears it) on wide windows, else pushes its detail.
    void _openDetail(const QString& habitId);
    // Selects a day, keeping the grid's window on it.
    void _selectTimelineDay(const QDate& day);
    // Asks for a day in the date picker; a dismissed picker changes nothing.
    void _pickDay();
    // Marks the hovered (else the selected) habit's day with "done", "skipped" or "failed".
    void _shortcut(const QString& status);
    void openEditor();
    void openMomentsDialog();

    // Recomputes the model and updates the widgets in place.
    void refresh();

signals:
    // After every refresh, for the parts that follow the page's state.
    void refreshed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int windowWidth() const;
    void _buildHeader();
    void updateBody();
    void updateDetail();
    // The window narrowed past the detail beside the list: the open detail goes on, itself (its
    // tab, month and scroll), as the pushed page a habit opened at this width gets.
    void carryDetailToPage();
    // The window widened to the detail beside the list: the detail page this page pushed comes
    // back beside it, itself, as a habit opened at this width shows.
    void carryDetailBeside();
    // The close of a detail: pops the page it is pushed in (`pushedIn`), else clears the selection.
    std::function<void()> detailClose(std::shared_ptr<QPointer<QWidget>> pushedIn);
    QWidget* _buildEmpty();

    SectionPageArgs m_args;
    QPointer<AppController> m_controller;
    HabitsPageState m_state;
    HabitsData m_data;
    HabitsPageModel m_model;
    bool m_layoutWide = true;

    QWidget* m_main = nullptr;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    KitButton* m_back = nullptr;
    ElidedLine* m_title = nullptr;
    ElidedLine* m_dateLine = nullptr;
    HabitsToolbar* m_toolbar = nullptr;
    KitButton* m_add = nullptr;
    QWidget* m_timelineTop = nullptr;
    QWidget* m_timelineBottom = nullptr;
    QPointer<QWidget> m_timeline;
    QWidget* m_bodyHost = nullptr;
    QPointer<QWidget> m_body;  // a part's view, or the list of names below
    QScrollArea* m_names = nullptr;
    KeyedColumn* m_nameColumn = nullptr;
    HabitsViewMode m_bodyMode = HabitsViewMode::list;
    QWidget* m_empty = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_detailHost = nullptr;
    QPointer<QWidget> m_detail;
    std::optional<QString> m_detailFor;
    QDate m_detailDay;
    // The pushed page the detail beside the list went on as (its close then pops it), if it did.
    std::shared_ptr<QPointer<QWidget>> m_detailPushedIn;
    // The detail this page pushed as a page of its own, for the habit and day it shows.
    QPointer<QWidget> m_pushedDetail;
    QString m_pushedDetailFor;
    QDate m_pushedDetailDay;
    std::shared_ptr<QPointer<QWidget>> m_pushedDetailIn;
    ShortcutBindings* m_shortcuts = nullptr;
};

}  // namespace verdanel
