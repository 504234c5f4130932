#pragma once

#include "records/view_ref.h"
#include "ui/progress/progress_models.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QLabel;

namespace verdanel {

class AppController;

class BarsChart;
class DioramaSwitch;
class ElidedLine;
class HabitGlyph;
class HeatmapChart;
class KeyedColumn;
class PeriodNavigator;
class PixelProgress;
class TolvaCard;
class TolvaIcon;
class WeekdayChart;

// A KPI card: title and icon, the figure, its caption and the change against the period before.
class KpiCard : public QWidget {
    Q_OBJECT
public:
    explicit KpiCard(QWidget* parent = nullptr);
    void setModel(const KpiCardModel& model);
    static constexpr int kHeight = 124;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    TolvaCard* m_card;
    ElidedLine* m_label;
    TolvaIcon* m_icon;
    QLabel* m_value;
    ElidedLine* m_caption;
    ElidedLine* m_change;
};

// A habit's line in the summary: glyph, name, consistency, its bar and the streaks.
class HabitStatItem : public QWidget {
    Q_OBJECT
public:
    explicit HabitStatItem(QWidget* parent = nullptr);
    void setModel(const HabitStatItemModel& model);

private:
    HabitGlyph* m_glyph;
    ElidedLine* m_name;
    QLabel* m_percent;
    PixelProgress* m_bar;
    ElidedLine* m_streaks;
};

// The "Resumen" tab: the navigator at the top of its scrolling content, the KPI cards, the bars,
// for months and years the heatmap with its filter and the weekday card, and the habits. The
// filter lives as long as the tab; a new period refreshes it in place.
class ProgressStatsTab : public QScrollArea {
    Q_OBJECT
public:
    ProgressStatsTab(ProgressPeriod period, std::function<void(const ViewRef&)> onOpenView,
                     PeriodNavigator* navigator, QWidget* parent = nullptr);
    void setPeriod(const ProgressPeriod& period);
    ProgressPeriod period() const { return m_period; }
    HeatFilter filter() const { return m_filter; }
    const SummaryModel& model() const { return m_model; }
    void refresh();
    // What one refresh reads from the store for the period.
    static SummaryInputs read(AppController& c, const ProgressPeriod& period);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void place();
    ProgressPeriod m_period;
    std::function<void(const ViewRef&)> m_onOpenView;
    QPointer<PeriodNavigator> m_navigator;
    HeatFilter m_filter = HeatFilter::all;
    SummaryModel m_model;

    QWidget* m_content;
    QList<KpiCard*> m_cards;
    QHash<QString, KpiCard*> m_cardsById;
    TolvaCard* m_barsCard;
    BarsChart* m_bars;
    TolvaCard* m_heatCard;
    QWidget* m_heatBody;
    ElidedLine* m_heatTitle;
    DioramaSwitch* m_heatFilter;
    HeatmapChart* m_heatmap;
    TolvaCard* m_weekdayCard;
    WeekdayChart* m_weekday;
    TolvaCard* m_habitsCard;
    QWidget* m_habitsBody;
    ElidedLine* m_habitsTitle;
    KeyedColumn* m_habitItems;
};

}  // namespace verdanel
