#pragma once

#include "ui/progress/habits_tab_model.h"
#include "ui/progress/progress_charts.h"

#include <QScrollArea>
#include <QWidget>

class QLabel;

namespace verdanel {

class DioramaSwitch;
class ElidedLine;
class KeyedColumn;
class TolvaCard;
struct TolvaTokens;

// The colour of a role at its opacity.
QColor fillColor(const InkFill& fill, const TolvaTokens& tokens);

// A card's caption: upper-case text in the label style, muted and strong.
ElidedLine* habitsCardTitle(const QString& text, QWidget* parent);

// The four figures: four columns from 620 px, else two; tiles "evolucion-kpi-<key>".
class HabitKpiGrid : public QWidget {
    Q_OBJECT
public:
    explicit HabitKpiGrid(QWidget* parent = nullptr);
    void setModel(const QList<HabitKpi>& kpis, bool wide);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    static int tileHeight() { return 100; }
    QList<TolvaCard*> m_tiles;
    bool m_wide = true;
};

// The consistency map's cells and month labels, laid out for the room it is given. Regions
// "celda-yyyy-MM-dd" carry the days' tooltips.
class HabitMapChart : public RegionChart {
    Q_OBJECT
public:
    explicit HabitMapChart(QWidget* parent = nullptr);
    void setLayoutModel(const HabitMapLayout& map);
    const HabitMapLayout& layoutModel() const { return m_map; }
    int heightFor(int) const override;
    static int heightOf(const HabitMapLayout& map);

protected:
    void paintEvent(QPaintEvent*) override;
    void layoutRegions() override;

private:
    HabitMapLayout m_map;
};

// The map in a sideways scroll area that opens at its newest end.
class HabitMapView : public QScrollArea {
    Q_OBJECT
public:
    explicit HabitMapView(QWidget* parent = nullptr);
    void setScores(const QList<HabitDayScore>& heat, const QDate& today);
    HabitMapChart* chart() const { return m_chart; }
    // Its height for a width; it takes that height whenever its width changes.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {400, height()}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    QList<HabitDayScore> m_heat;
    QDate m_today;
    HabitMapChart* m_chart;
    int m_laidOutWidth = -1;
};

// A painted card body with its own height for a width.
class PaintedBody : public QWidget {
    Q_OBJECT
public:
    explicit PaintedBody(QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), 1))}; }
};

// The map's legend: "Nada", the five colours of 0 to 4 done out of 4, "Todo", at the end.
class HabitMapLegend : public PaintedBody {
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    int heightForWidth(int) const override { return 16; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The day outcomes: the sentence, the bar and the wrapping legend.
class DayOutcomesBody : public PaintedBody {
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    void setModel(const DayOutcomes& outcomes);
    const DayOutcomes& model() const { return m_model; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DayOutcomes m_model;
};

// Seven bars, Monday first, standing on the bottom of a fixed band.
class RhythmBody : public PaintedBody {
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    void setModel(const QList<RhythmBar>& bars);
    int heightForWidth(int) const override { return 132; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<RhythmBar> m_bars;
};

// The rows of the split by moment, or "Sin datos en este periodo.".
class MomentsBody : public PaintedBody {
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    void setModel(const QList<MomentRow>& rows, int scale);
    int heightForWidth(int) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<MomentRow> m_rows;
    int m_scale = 1;
};

// A row of the table by habit: glyph, name and counts, the 28-day strip when it has one, the rate.
class HabitTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit HabitTableRowView(QWidget* parent = nullptr);
    void setModel(const HabitTableRow& row);
    const HabitTableRow& model() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HabitTableRow m_row;
};

// A row of the table by area: name and counts, a 120 px bar, the rate.
class AreaTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit AreaTableRowView(QWidget* parent = nullptr);
    void setModel(const AreaTableRow& row);
    const AreaTableRow& model() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AreaTableRow m_row;
};

// The four relapse totals, each on a card of its own.
class RelapseTotalsView : public QWidget {
    Q_OBJECT
public:
    explicit RelapseTotalsView(QWidget* parent = nullptr);
    void setModel(const RelapseTotals& totals);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RelapseTotals m_totals;
};

// The rows of the habits to quit, a divider between two.
class RelapseRowsBody : public PaintedBody {
    Q_OBJECT
public:
    using PaintedBody::PaintedBody;
    void setModel(const QList<RelapseRow>& rows);
    int heightForWidth(int) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    QList<RelapseRow> m_rows;
};

}  // namespace verdanel
