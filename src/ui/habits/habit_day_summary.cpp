/*
 * Sums up one day of habits in a card and paints its inside. DaySummaryText::of() turns the counts
 * into texts and a progress value, the _DaySummary constructor derives the ring from them, and a
 * SummaryContent widget receives copies of both together with the optional stats. That widget
 * draws ring, texts and stats itself instead of using labels, so the widths it measures for its
 * height have to agree with those it paints with. The card offers no setter for its figures, so
 * new ones need a new card.
 */
#include "ui/habits/habit_day_summary.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kCheckIcon{0xE183};
constexpr IconGlyph kStreakIcon{0xE242};
constexpr IconGlyph kShieldIcon{0xE40C};
// Upper limit for the width of one stat; statWidth() returns less when the texts are shorter.
constexpr int kStatWidth = 160;
// Free room before each stat, the first included, so two stats take two gaps.
constexpr int kStatGap = 16;

struct Stat {
    IconGlyph icon;
    QColor color;
    QString value;
    QString caption;
};

// The ring, the texts and the stats, painted in one piece.
class SummaryContent : public QWidget {
public:
    SummaryContent(const DaySummaryText& text, const _RingPainter& ring, bool wide, QList<Stat> stats)
        : m_text(text), m_ring(ring), m_wide(wide), m_stats(std::move(stats)) {
        // Mouse events pass through to the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A vertical Maximum policy makes the height hint the upper limit too, so spare room in a
        // layout does not stretch the content.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightAt(width); }
    // The hint assumes a width of 600 or 320 and computes the height that goes with it; the height
    // at the real width comes from heightForWidth().
    QSize sizeHint() const override { return QSize(m_wide ? 600 : 320, heightAt(m_wide ? 600 : 320)); }
    QSize minimumSizeHint() const override { return QSize(ringSide() + 60, ringSide()); }

protected:

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens& t = activeTheme().tokens;
        const int side = ringSide();
        const QRectF ringBox(0, (height() - side) / 2.0, side, side);
        // The ring painter draws from the origin, so the painter is moved to the ring's box and
        // put back before the rest is drawn in widget coordinates.
        p.save();
        p.translate(ringBox.topLeft());
        m_ring.paint(p, ringBox.size());
        p.restore();
        if (m_text.complete) {
            const double s = m_wide ? 20 : 16;
            TolvaIcons::paint(p, QRectF(ringBox.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), kCheckIcon, s, t.accent);
        } else {
            // The number starts at size 12 and shrinks only if it is too wide for the ring. On a
            // wide card the room is 48 - 16 = 32, so a text measuring 40 gets floor(12 * 32 / 40)
            // = 9; 6 is the lower limit.
            TextStyle figure = TolvaType::figure(t.inkMuted, 12, true);
            const double room = side - 16;
            const double w = measureText(m_text.percent, figure).width();
            if (w > room && w > 0) figure = figure.withSize(std::max(6.0, std::floor(12 * room / w)));
            drawText(p, ringBox, m_text.percent, figure, {Qt::AlignCenter, 1, false});
        }
        const double textLeft = side + 12;
        // The stats get their widths first and the title and line share what is left, down to 0.
        const QList<double> widths = statWidths(width());
        const double textWidth = std::max(0.0, width() - textLeft - statsWidth(widths));
        const QSizeF titleSize = measureText(m_text.title, titleStyle(), textWidth, {Qt::AlignLeft, 1, false});
        const QSizeF lineSize = measureText(m_text.line, lineStyle(), textWidth, {Qt::AlignLeft, lineCount(), true});
        // Title, a gap of 2 and line are centered as one block, the same sum that heightAt() uses.
        const double top = (height() - titleSize.height() - 2 - lineSize.height()) / 2.0;
        drawText(p, QRectF(textLeft, top, textWidth, titleSize.height()), m_text.title, titleStyle(),
                 {Qt::AlignLeft | Qt::AlignTop, 1, false});
        drawText(p, QRectF(textLeft, top + titleSize.height() + 2, textWidth, lineSize.height()), m_text.line,
                 lineStyle(), {Qt::AlignLeft | Qt::AlignTop, lineCount(), true});
        // Each turn adds the gap and then the stat's width, so while textWidth is above 0 the last
        // stat ends at the right edge.
        double x = textLeft + textWidth;
        for (int i = 0; i < m_stats.size(); ++i) {
            const Stat& s = m_stats.at(i);
            x += kStatGap;
            const double w = widths.at(i);
            const TextStyle value = TolvaType::figure(t.ink, 16, true);
            const TextStyle caption = activeTheme().text.bodySmall.withSize(12).withColor(t.inkFaint);
            const double vh = measureText(s.value, value).height();
            const double ch = measureText(s.caption, caption).height();
            const double y = (height() - vh - 2 - ch) / 2.0;
            TolvaIcons::paint(p, QRectF(x, y + (vh - 16) / 2.0, 16, 16), s.icon, 16, s.color);
            drawText(p, QRectF(x + 20, y, w - 20, vh), s.value, value, {Qt::AlignLeft | Qt::AlignTop, 1, false});
            drawText(p, QRectF(x, y + vh + 2, w, ch), s.caption, caption, {Qt::AlignLeft | Qt::AlignTop, 1, false});
            x += w;
        }
    }

private:
    int ringSide() const { return m_wide ? 48 : 40; }
    int lineCount() const { return m_wide ? 1 : 2; }
    TextStyle titleStyle() const {
        const TolvaTokens& t = activeTheme().tokens;
        return activeTheme().text.bodyMedium.withSize(m_wide ? 16 : 14).withWeight(600).withColor(
            m_text.complete ? t.accent : t.ink);
    }
    TextStyle lineStyle() const {
        return activeTheme().text.bodySmall.withSize(12).withWeight(400).withColor(activeTheme().tokens.inkMuted);
    }
    double statWidth(const Stat& s) const {
        const TolvaTokens& t = activeTheme().tokens;
        // The 20 is the icon's 16 plus 4 of space and must match the offset of the value in
        // paintEvent().
        const double value = 20 + measureText(s.value, TolvaType::figure(t.ink, 16, true)).width();
        const double caption = measureText(s.caption, activeTheme().text.bodySmall.withSize(12)).width();
        return std::min<double>(kStatWidth, std::ceil(std::max(value, caption)));
    }
    // The stats' widths on a card `width` wide: their natural widths, narrowed together so that
    // the title and hint keep at least half of the room beside the ring.
    QList<double> statWidths(int width) const {
        QList<double> out;
        double total = 0;
        for (const Stat& s : m_stats) {
            out.append(statWidth(s));
            total += out.last();
        }
        // With a width of 600 the room is 600 - 48 - 12 = 540, and two stats may use 270 - 32 =
        // 238. Two stats of 160 make 320, so each shrinks to floor(160 * 238 / 320) = 119, which
        // leaves 270 for the texts.
        const double room = std::max(0.0, width - ringSide() - 12.0);
        const double allowed = room / 2 - kStatGap * m_stats.size();
        // The lower limit of 48 per stat goes before the half kept for the texts, so on a very
        // narrow card the stats can take more than their share.
        if (total > 0 && total > allowed)
            for (double& w : out) w = std::max(48.0, std::floor(w * std::max(0.0, allowed) / total));
        return out;
    }
    static double statsWidth(const QList<double>& widths) {
        double w = 0;
        for (double one : widths) w += kStatGap + one;
        return w;
    }
    // Measures with the same styles, line counts and stat widths as paintEvent(); a change to one
    // has to be made in the other. The ring's side is the least height returned.
    int heightAt(int width) const {
        const double textWidth = std::max(40.0, width - ringSide() - 12 - statsWidth(statWidths(width)));
        const double title = measureText(m_text.title, titleStyle(), textWidth, {Qt::AlignLeft, 1, false}).height();
        const double line = measureText(m_text.line, lineStyle(), textWidth, {Qt::AlignLeft, lineCount(), true}).height();
        return int(std::ceil(std::max<double>(ringSide(), title + 2 + line)));
    }

    DaySummaryText m_text;
    _RingPainter m_ring;
    bool m_wide;
    QList<Stat> m_stats;
};

}  // namespace

void _RingPainter::paint(QPainter& p, const QSizeF& size) const {
    // The pen is centered on the path, so the box shrinks by half a stroke on each side to keep
    // the whole line within `size`.
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(trackColor, stroke));
    p.drawArc(box, 0, 360 * 16);
    if (progress > 0) {
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock: 90 * 16
        // is the top and a negative span runs clockwise. A progress of 0.25 spans -1440.
        p.drawArc(box, 90 * 16, -int(std::round(std::clamp(progress, 0.0, 1.0) * 360 * 16)));
    }
}

bool _RingPainter::shouldRepaint(const _RingPainter& old) const {
    return old.progress != progress || old.color != color || old.trackColor != trackColor || old.stroke != stroke;
}

DaySummaryText DaySummaryText::of(int done, int due, bool isToday, const std::optional<QString>& hint) {
    DaySummaryText s;
    // A day with nothing due is not complete, although its progress below is 1; the separate case
    // also avoids a division by zero.
    s.complete = due >= 1 && done >= due;
    s.progress = due == 0 ? 1.0 : std::clamp(double(done) / due, 0.0, 1.0);
    if (s.complete) {
        s.title = isToday ? u"Todo hecho hoy"_s : u"Todo hecho este día"_s;
        s.line = u"Día completo: %1 de %2."_s.arg(done).arg(due);
    } else {
        // The number of due habits picks singular or plural, not the number done: "0 de 1 hecho",
        // "1 de 3 hechos".
        s.title = u"%1 de %2 %3 %4"_s.arg(done).arg(due).arg(due == 1 ? u"hecho"_s : u"hechos"_s,
                                                             isToday ? u"hoy"_s : u"este día"_s);
        // An empty hint counts as none. With at least one habit due, the remainder is 1 or more
        // here, since the complete case is handled above.
        s.line = hint && !hint->isEmpty() ? *hint : u"Quedan %1."_s.arg(due - done);
    }
    s.percent = QString::number(std::lround(s.progress * 100));
    return s;
}

_DaySummary::_DaySummary(int done, int due, bool isToday, bool wide, const std::optional<QString>& hint,
                         const std::optional<HabitsDayHighlight>& bestStreak,
                         const std::optional<HabitsDayHighlight>& longestClean, QWidget* parent)
    : TolvaCard(nullptr, wide ? QMargins(16, 16, 16, 16) : QMargins(12, 12, 12, 12), 16, false, parent),
      m_text(DaySummaryText::of(done, due, isToday, hint)), m_wide(wide) {
    setObjectName(keys::habitsProgress());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const TolvaTokens& t = activeTheme().tokens;
    m_ring.progress = m_text.progress;
    m_ring.trackColor = t.border;
    // The arc turns to the accent color with the first habit done. A day with nothing due and
    // nothing done shows a full ring in the neutral color.
    m_ring.color = m_text.complete || done >= 1 ? t.accent : t.borderStrong;
    m_ring.stroke = wide ? 5 : 4;
    QList<Stat> stats;
    // A narrow card leaves both highlights unset, so it shows no stats and statCaptions() returns
    // an empty list.
    if (wide) {
        m_best = bestStreak;
        m_clean = longestClean;
        // statCaptions() builds the same captions again, so the prefixes and their order have to
        // change in both places.
        if (m_best) stats.append({kStreakIcon, t.warn, m_best->value, u"Racha: "_s + m_best->name});
        if (m_clean) stats.append({kShieldIcon, t.accent, m_clean->value, u"Sin recaer: "_s + m_clean->name});
    }
    // The texts are only painted, so the title is also given as the card's accessible name.
    setAccessibleName(m_text.title);
    setContent(new SummaryContent(m_text, m_ring, wide, stats));
}

QStringList _DaySummary::statCaptions() const {
    QStringList out;
    if (m_best) out << u"Racha: "_s + m_best->name;
    if (m_clean) out << u"Sin recaer: "_s + m_clean->name;
    return out;
}

}  // namespace verdanel
