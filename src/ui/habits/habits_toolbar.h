#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/habits/habits_model.h"

namespace verdanel {

class DioramaChip;
class HabitsPage;
class KitButton;
class ToolCell;
class ViewModeSegments;

// The habits page's toolbar: the list/grid switch, then on wide windows the filter, group (list
// mode only) and sort menus, on narrow ones the options button and its bottom sheet.
class HabitsToolbar : public QWidget {
    Q_OBJECT
public:
    explicit HabitsToolbar(HabitsPage* page);
    // Follows the page's model and state.
    void refresh();

    void openFilterMenu();
    void openGroupMenu();
    void openSortMenu();
    // The narrow options sheet; it follows every later change while it stays open.
    void _openMobileOptionsSheet();
    QWidget* optionsSheet() const { return m_sheet; }

private:
    void openMenu(QWidget* anchor, const QList<MenuEntry>& entries, std::function<void(const QString&)> chosen);

    HabitsPage* m_page;
    ViewModeSegments* m_modes;
    QWidget* m_tools;
    ToolCell* m_filter;
    ToolCell* m_group;
    ToolCell* m_sort;
    QAbstractButton* m_options;
    QPointer<QWidget> m_sheet;
};

// The narrow options button: its icon in `accent` with an `accent` dot while the page departs
// from its defaults, else in `inkMuted`.
class HabitsOptionsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HabitsOptionsButton(QWidget* parent = nullptr);
    void setDot(bool dot);
    bool hasDot() const { return m_dot; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_dot = false;
};

// The options sheet's content: kind chips, group chips (list mode), sort chips, the moments row and
// "Quitar filtros" while a filter is set. Its chips are made once and marked anew on refresh.
class HabitsOptionsSheet : public QWidget {
    Q_OBJECT
public:
    explicit HabitsOptionsSheet(HabitsPage* page);
    void refresh();

private:
    QPointer<HabitsPage> m_page;
    QList<DioramaChip*> m_kindChips;
    QList<DioramaChip*> m_groupChips;
    QList<DioramaChip*> m_sortChips;
    QWidget* m_groupSection;
    KitButton* m_clear;
};

}  // namespace verdanel
