#pragma once

#include "ui/progress/progress_models.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;

namespace verdanel {

class AppController;

class DioramaSwitch;
class ElidedLine;
class KitButton;

// One column of the strip: a focusable button (Enter, Space) painting its bar and label.
class PeriodStripColumn : public QAbstractButton {
    Q_OBJECT
public:
    explicit PeriodStripColumn(QWidget* parent = nullptr);
    void setColumn(const StripColumn& column, double max);
    const StripColumn& column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    StripColumn m_column;
};

// The last twelve weeks or months (five years) with their counts; a column selects its period.
class PeriodStrip : public QWidget {
    Q_OBJECT
public:
    PeriodStrip(std::function<void(const ProgressPeriod&)> onChanged, QWidget* parent = nullptr);
    void setModel(const PeriodStripModel& model);
    const PeriodStripModel& model() const { return m_model; }
    QSize sizeHint() const override { return {240, 56}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    std::function<void(const ProgressPeriod&)> m_onChanged;
    PeriodStripModel m_model;
    QList<PeriodStripColumn*> m_columns;
};

// The scale switch, the arrows, the period's name, "Hoy" and the strip. It keeps no period of its
// own: the page hands it the shown one, and every choice goes to `onChanged`. The strip's counts
// by day are read again after a change notice or when the strip's days move (another scale, a new
// day); choosing a period of the same scale only moves the selection.
class PeriodNavigator : public QWidget {
    Q_OBJECT
public:
    PeriodNavigator(ProgressPeriod period, std::function<void(const ProgressPeriod&)> onChanged,
                    QWidget* parent = nullptr);
    void setPeriod(const ProgressPeriod& period);
    ProgressPeriod period() const { return m_period; }
    void refresh();
    PeriodStrip* strip() const { return m_strip; }
    // The strip's counts by day for the days it shows (PeriodStripModel::countedDays).
    static DoneByDay readDone(AppController& c, const std::pair<QDate, QDate>& days);

protected:
    void changeEvent(QEvent* e) override;

private:
    void choose(const ProgressPeriod& p);
    const DoneByDay& done(dates::Now now);
    ProgressPeriod m_period;
    DoneByDay m_done;
    std::pair<QDate, QDate> m_doneDays;  // the days m_done counts; none while it must be read again
    std::function<void(const ProgressPeriod&)> m_onChanged;
    DioramaSwitch* m_scale;
    KitButton* m_previous;
    QLabel* m_name;
    KitButton* m_next;
    KitButton* m_today;
    PeriodStrip* m_strip;
};

}  // namespace verdanel
