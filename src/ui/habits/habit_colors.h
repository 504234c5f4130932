#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "records/habit.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

class QTimer;

namespace verdanel {

class Clock;

// The drawing rules every habit screen shares: a habit's or a day moment's icon text as a glyph,
// a day moment's colour pair, the fill of a done day by the length of its run, and the live
// clean time of a habit to quit. Icon text is free text: empty, an icon key, or an emoji.

namespace glyph {
constexpr IconGlyph kHabits{0xE47D};  // habits in general, and the kind "Cultivar"
constexpr IconGlyph kShield{0xE40D};  // a habit to quit
constexpr IconGlyph kClock{0xE19B};   // a moment without a known icon
}  // namespace glyph

// The glyph of a habit icon key; none for any other text (keys are looked up unchanged).
std::optional<IconGlyph> habitKeyGlyph(const QString& key);
// Whether the text is a day-moment icon key (unchanged).
bool isMomentKey(const QString& key);

// True when the text, trimmed, is not empty and the text as given is neither a habit nor a
// moment icon key (so " sun" counts as an emoji).
bool isHabitEmoji(const QString& icon);
// The glyph of a day-moment icon key; the clock for any other text.
IconGlyph momentIcon(const QString& key);

// What a habit glyph shows: the emoji, a glyph (its key's or the fallback), or nothing.
struct HabitGlyphChoice {
    enum class Kind { none, emoji, icon };
    Kind kind = Kind::none;
    QString emoji;
    IconGlyph icon;
    bool fallback = false;  // the kind's stand-in glyph (drawn fainter)
    bool operator==(const HabitGlyphChoice&) const = default;
};
HabitGlyphChoice habitGlyphChoice(const Habit& habit, bool fallback);

// Paints a habit's glyph centred in `box` (a square of size + 2): the emoji as an emoji tile, a
// key's glyph at 0.85 x size in `color` (else `inkMuted`), the fallback likewise in `color`
// (else `inkFaint`).
void paintHabitGlyph(QPainter& p, const QRectF& box, const Habit& habit, double size, bool fallback,
                     std::optional<QColor> color, const TolvaTokens& tokens, Brightness brightness);
// Paints a moment's glyph centred in `box`: an emoji as plain text at 0.9 x size (line height
// 1), else its moment icon at `size` in `color` (else `inkMuted`).
void paintMomentGlyph(QPainter& p, const QRectF& box, const QString& icon, double size, std::optional<QColor> color,
                      const TolvaTokens& tokens);

// A habit's glyph as an element: a square of size + 2, or no room at all when it shows nothing.
class HabitGlyph : public QWidget {
    Q_OBJECT
public:
    HabitGlyph(const Habit& habit, int size, bool fallback, std::optional<QColor> color = std::nullopt,
               QWidget* parent = nullptr);
    void setHabit(const Habit& habit);
    const HabitGlyphChoice& choice() const { return m_choice; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applySize();
    Habit m_habit;
    int m_size;
    bool m_fallback;
    std::optional<QColor> m_color;
    HabitGlyphChoice m_choice;
};

// A moment's glyph as an element: an emoji in a square of size + 4, an icon in one of `size`.
class MomentGlyph : public QWidget {
    Q_OBJECT
public:
    MomentGlyph(const QString& icon, int size, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    void setIcon(const QString& icon);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    int m_size;
    std::optional<QColor> m_color;
};

// The colour pair of a day moment: `soft` behind it, `strong` for its icon, border and accents.
struct MomentColors {
    QColor soft;
    QColor strong;
    bool operator==(const MomentColors&) const = default;
};
// By its icon (night, morning and day icons have fixed tones), else by `index` (its place in
// the list the caller shows) modulo 4 in the order sky, amber, violet, moss.
MomentColors momentColor(const TolvaTokens& tokens, const HabitMoment& moment, int index);

// The fill of a done day whose run has `run` days: deeper the longer the run; in the light
// theme runs past six days go beyond `accent` towards `accentEdge`.
QColor habitStreakFill(const TolvaTokens& tokens, int run, bool dark);

// The clean time of a habit to quit, kept live: `prefix`, the time since its clean run began,
// `suffix`. The full form (days, hours, minutes, seconds) ticks every second, the short one every
// minute; the timer runs only while the element is shown.
class LiveElapsedText : public QWidget {
    Q_OBJECT
public:
    LiveElapsedText(const Habit& habit, bool full, const Clock& clock, QWidget* parent = nullptr);

    void setHabit(const Habit& habit);
    // Restarts the tick with the new period only when the form changes.
    void setFull(bool full);
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    void setTextStyle(std::optional<TextStyle> style);

    QString text() const;
    bool isTicking() const;
    int tickInterval() const;  // ms

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    TextStyle effectiveStyle() const;
    void restartTimer();
    void changed();  // the text or its style changed: new size, new paint
    Habit m_habit;
    bool m_full;
    const Clock& m_clock;
    QString m_prefix;
    QString m_suffix;
    std::optional<TextStyle> m_style;
    QTimer* m_timer;
};

}  // namespace verdanel
