#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "ui/habits/habits_list_model.h"
#include "ui/kit/tolva_card.h"

class QPainter;

namespace verdanel {

// A ring of progress: a full track circle and, above 0, an arc from the top clockwise.
struct _RingPainter {
    double progress = 0;  // 0..1
    QColor trackColor;
    QColor color;
    double stroke = 5;

    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const _RingPainter& old) const;
};

// What the day's summary says, computed from its figures.
struct DaySummaryText {
    bool complete = false;
    double progress = 0;  // done / due within 0..1; 1 when nothing is due
    QString title;        // "Todo hecho hoy", "2 de 3 hechos hoy"
    QString line;         // "Día completo: 3 de 3.", the hint, "Quedan 1."
    QString percent;      // "67": shown in the ring when not complete

    static DaySummaryText of(int done, int due, bool isToday, const std::optional<QString>& hint);
};

// The card at the top of the day's list: a progress ring, the title, a line of hint and, on wide
// windows, the best current streak and the longest clean time. Its height is its content's.
class _DaySummary : public TolvaCard {
    Q_OBJECT
public:
    _DaySummary(int done, int due, bool isToday, bool wide, const std::optional<QString>& hint,
                const std::optional<HabitsDayHighlight>& bestStreak,
                const std::optional<HabitsDayHighlight>& longestClean, QWidget* parent = nullptr);

    const DaySummaryText& text() const { return m_text; }
    const _RingPainter& ring() const { return m_ring; }
    bool wide() const { return m_wide; }
    // The captions of the stats shown ("Racha: Leer", "Sin recaer: Fumar").
    QStringList statCaptions() const;

private:
    DaySummaryText m_text;
    _RingPainter m_ring;
    bool m_wide;
    std::optional<HabitsDayHighlight> m_best;
    std::optional<HabitsDayHighlight> m_clean;
};

}  // namespace verdanel
