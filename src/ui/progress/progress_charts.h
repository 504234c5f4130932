#pragma once

#include "ui/progress/progress_models.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

namespace verdanel {

struct TolvaTokens;

// The colour of a role in the theme's tokens (invalid for `none`).
QColor inkColor(Ink ink, const TolvaTokens& t);

// A painted chart whose marks are `{key, rect}` regions: each carries its tooltip, and tests
// find a mark's box through `regionRect`. Its height follows its width (`heightFor`).
class RegionChart : public QWidget {
    Q_OBJECT
public:
    explicit RegionChart(QWidget* parent = nullptr);
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    Q_INVOKABLE QString regionTip(const QString& key) const;
    virtual int heightFor(int width) const = 0;
    QSize sizeHint() const override { return {120, heightFor(width())}; }
    QSize minimumSizeHint() const override { return {0, heightFor(width())}; }

protected:
    struct Region {
        QString key;
        QRectF rect;
        QString tip;
    };
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    // Recomputes the regions for the current size.
    virtual void layoutRegions() = 0;
    QList<Region> m_regions;
};

// The bars of the summary: per day (weeks and months) or per month (years), tasks under habits.
// Regions "barra-<i>".
class BarsChart : public RegionChart {
    Q_OBJECT
public:
    explicit BarsChart(QWidget* parent = nullptr);
    void setModel(const BarsChartModel& model);
    const BarsChartModel& model() const { return m_model; }
    int heightFor(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void layoutRegions() override;

private:
    BarsChartModel m_model;
};

// The heatmap of a month (a calendar at most 280 wide, centred) or a year (a column per week),
// with its legend below. Regions "celda-yyyy-MM-dd" for the period's days.
class HeatmapChart : public RegionChart {
    Q_OBJECT
public:
    explicit HeatmapChart(QWidget* parent = nullptr);
    void setModel(const HeatmapModel& model);
    const HeatmapModel& model() const { return m_model; }
    int heightFor(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void layoutRegions() override;

private:
    QRectF gridRect(int width) const;
    double cellSize(int width) const;
    HeatmapModel m_model;
};

// Totals by weekday; every day at the maximum is highlighted. Regions "dia-<i>", Monday 0.
class WeekdayChart : public RegionChart {
    Q_OBJECT
public:
    explicit WeekdayChart(QWidget* parent = nullptr);
    void setModel(const WeekdayChartModel& model);
    const WeekdayChartModel& model() const { return m_model; }
    int heightFor(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void layoutRegions() override;

private:
    WeekdayChartModel m_model;
};

}  // namespace verdanel
