#pragma once

#include "records/view_ref.h"
#include "ui/progress/habits_tab_model.h"
#include "ui/progress/progress_page_slots.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>

class QLabel;

namespace verdanel {

class DayOutcomesBody;
class DioramaSwitch;
class ElidedLine;
class HabitKpiGrid;
class HabitMapView;
class KeyedColumn;
class MomentsBody;
class PeriodNavigator;
class RelapseRowsBody;
class RelapseTotalsView;
class RhythmBody;
class TolvaCard;

// Fills the progress page's "Hábitos" slot.
void fillProgressHabitsSlot(ProgressPageSlots& table);

// The "Hábitos" tab: the navigator at the top of its scrolling content, then for habits to build
// the figures, the consistency map, the day outcomes beside the weekly rhythm (from 620 px), the
// split by moment and the table by habit or area; for habits to quit the relapse card. The kind and
// the table's mode live as long as the tab; a new period refreshes it in place.
class ProgressHabitsTab : public QScrollArea, public ProgressPeriodTab {
    Q_OBJECT
public:
    ProgressHabitsTab(ProgressPeriod period, std::function<void(const ViewRef&)> onOpenView,
                      PeriodNavigator* navigator, QWidget* parent = nullptr);
    void setPeriod(const ProgressPeriod& period) override;
    ProgressPeriod period() const { return m_period; }
    QString kind() const { return m_kind; }
    QString tableMode() const { return m_tableMode; }
    const HabitsTabModel& model() const { return m_model; }
    void refresh();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool windowWide() const;
    void buildKindSwitch();
    void updatePositive();
    void updateTable();
    void place();

    ProgressPeriod m_period;
    std::function<void(const ViewRef&)> m_onOpenView;
    QPointer<PeriodNavigator> m_navigator;
    QString m_kind = QStringLiteral("positive");
    QString m_tableMode = QStringLiteral("habits");
    HabitsTabModel m_model;
    bool m_wide = true;
    bool m_switchWide = false;

    QWidget* m_content;
    QList<ElidedLine*> m_titles;
    DioramaSwitch* m_kindSwitch = nullptr;
    QWidget* m_positive;
    HabitKpiGrid* m_kpis;
    TolvaCard* m_mapCard;
    HabitMapView* m_map;
    QWidget* m_pair;
    TolvaCard* m_outcomesCard;
    DayOutcomesBody* m_outcomes;
    TolvaCard* m_rhythmCard;
    RhythmBody* m_rhythm;
    TolvaCard* m_momentsCard;
    MomentsBody* m_moments;
    TolvaCard* m_tableCard;
    ElidedLine* m_tableTitle;
    DioramaSwitch* m_tableSwitch;
    ElidedLine* m_stripCaption;
    KeyedColumn* m_rows;
    QWidget* m_negative;
    RelapseTotalsView* m_totals;
    TolvaCard* m_relapseCard;
    RelapseRowsBody* m_relapseRows;
    TolvaCard* m_empty;
    QLabel* m_noNegatives;
};

}  // namespace verdanel
