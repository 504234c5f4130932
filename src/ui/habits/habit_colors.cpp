/*
 * Turns the free icon text of habits and day moments into glyphs, picks colours for moments and
 * for runs of done days, and shows a clean time that keeps itself current. Two constant key tables
 * sit underneath: text found in neither counts as an emoji, and the choice, sizing and painting
 * functions all rest on that one test. The two glyph widgets size themselves from the same
 * classification that their paint functions repeat, so a change to one must be matched in the
 * other. The elapsed-time widget stores no text; it rebuilds it from the habit and the clock for
 * each measurement and each paint, and its timer merely asks for both again.
 */
#include "ui/habits/habit_colors.h"

#include <QHash>
#include <QPainter>
#include <QTimer>
#include <array>
#include <cmath>

#include "core/habit_calendar.h"
#include "records/clock.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"

namespace verdanel {

namespace {

// Keys for habits. A key may also exist in the moment table with another glyph: "moon" is 0xE58F
// here but 0xE331 there, so the two tables can't be merged.
const QHash<QString, IconGlyph>& habitKeys() {
    static const QHash<QString, IconGlyph> table{
        {QStringLiteral("sun"), {0xE473}},     {QStringLiteral("mind"), {0xED5D}},
        {QStringLiteral("pill"), {0xE701}},    {QStringLiteral("moon"), {0xE58F}},
        {QStringLiteral("bolt"), {0xE2DF}},    {QStringLiteral("book"), {0xE0E7}},
        {QStringLiteral("drop"), {0xE211}},    {QStringLiteral("run"), {0xE731}},
        {QStringLiteral("fitness"), {0xE0B7}}, {QStringLiteral("leaf"), {0xE6CD}},
        {QStringLiteral("shield"), {0xE40D}},  {QStringLiteral("repeat"), {0xE7B5}},
        {QStringLiteral("edit"), {0xE34D}},    {QStringLiteral("heart"), {0xE2A8, IconFont::fill}},
    };
    return table;
}

const QHash<QString, IconGlyph>& momentKeys() {
    // Built on the first call and constant afterwards, which keeps returned references and
    // iterators valid.
    static const QHash<QString, IconGlyph> table{
        {QStringLiteral("sunrise"), {0xE5B7}}, {QStringLiteral("sun"), {0xE473}},
        {QStringLiteral("moon"), {0xE331}},    {QStringLiteral("bed"), {0xE58F}},
        {QStringLiteral("bulb"), {0xE2DD}},    {QStringLiteral("book"), {0xE0E7}},
        {QStringLiteral("bolt"), {0xE2DF}},    {QStringLiteral("leaf"), {0xE6CD}},
    };
    return table;
}

enum class Tone { sky, amber, violet, moss };

// Maps a tone to its soft and strong token pair. Moss leaves the switch for the final return, so
// every path returns a pair, and without a default label a compiler can still warn about a tone
// that is added but not handled.
MomentColors colorsOf(const TolvaTokens& t, Tone tone) {
    switch (tone) {
    case Tone::amber: return {t.warnSoft, t.warn};
    case Tone::sky: return {t.infoSoft, t.info};
    case Tone::violet: return {t.pinkSoft, t.pink};
    case Tone::moss: break;
    }
    return {t.accentSoft, t.accent};
}

}  // namespace

std::optional<IconGlyph> habitKeyGlyph(const QString& key) {
    const auto it = habitKeys().constFind(key);
    if (it == habitKeys().cend()) return std::nullopt;
    return *it;
}

bool isMomentKey(const QString& key) { return momentKeys().contains(key); }

// Both tables are consulted whichever kind of owner the icon has. A key known only to the other
// table is therefore not drawn as literal text; "pill" on a moment gives the clock.
bool isHabitEmoji(const QString& icon) {
    return !icon.trimmed().isEmpty() && !habitKeys().contains(icon) && !momentKeys().contains(icon);
}

IconGlyph momentIcon(const QString& key) { return momentKeys().value(key, glyph::kClock); }

HabitGlyphChoice habitGlyphChoice(const Habit& habit, bool fallback) {
    // Trimming comes before classification, so " sun " resolves to the "sun" key here, although
    // isHabitEmoji alone would call it an emoji.
    const QString icon = habit.icon.trimmed();
    HabitGlyphChoice c;
    if (isHabitEmoji(icon)) {
        c.kind = HabitGlyphChoice::Kind::emoji;
        c.emoji = icon;
    } else if (const std::optional<IconGlyph> g = habitKeyGlyph(icon)) {
        c.kind = HabitGlyphChoice::Kind::icon;
        c.icon = *g;
    } else if (fallback) {
        // Reached by empty or blank text and by keys that only moments have, such as "bed".
        // Without `fallback` these leave the kind at none.
        c.kind = HabitGlyphChoice::Kind::icon;
        c.icon = habit.isNegative() ? glyph::kShield : glyph::kHabits;
        c.fallback = true;
    }
    return c;
}

void paintHabitGlyph(QPainter& p, const QRectF& box, const Habit& habit, double size, bool fallback,
                     std::optional<QColor> color, const TolvaTokens& tokens, Brightness brightness) {
    const HabitGlyphChoice c = habitGlyphChoice(habit, fallback);
    switch (c.kind) {
    case HabitGlyphChoice::Kind::none: return;
    case HabitGlyphChoice::Kind::emoji:
        paintGlyph(p, box, GlyphChoice{.kind = GlyphKind::emoji, .emoji = c.emoji}, size, tokens, brightness);
        return;
    case HabitGlyphChoice::Kind::icon:
        // An explicit colour wins even for the fallback glyph; the fainter ink applies only when
        // none was given. A size of 20 draws the icon at 17.
        TolvaIcons::paint(p, box, c.icon, 0.85 * size, color.value_or(c.fallback ? tokens.inkFaint : tokens.inkMuted));
        return;
    }
}

void paintMomentGlyph(QPainter& p, const QRectF& box, const QString& icon, double size, std::optional<QColor> color,
                      const TolvaTokens& tokens) {
    // The text is used untrimmed, and MomentGlyph::setIcon sizes the widget by the same test.
    if (isHabitEmoji(icon)) {
        TextStyle style = activeTheme().text.bodyMedium.withSize(0.9 * size).withColor(tokens.ink);
        style.lineHeight = 1.0;
        drawText(p, box, icon, style, TextOptions{Qt::AlignCenter, 1, false});
        return;
    }
    TolvaIcons::paint(p, box, momentIcon(icon), size, color.value_or(tokens.inkMuted));
}

// ---- Elements ---------------------------------------------------------------------------------

HabitGlyph::HabitGlyph(const Habit& habit, int size, bool fallback, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_habit(habit), m_size(size), m_fallback(fallback), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    applySize();
}

void HabitGlyph::setHabit(const Habit& habit) {
    // The habit must be stored first, since applySize reads it. The explicit update is needed
    // because a new habit often keeps the same size, and then resizing alone would not repaint.
    m_habit = habit;
    applySize();
    update();
}

void HabitGlyph::applySize() {
    // Keeps choice() in step with the size. Any change to the habit has to pass through here,
    // because painting works out its own choice from the stored habit.
    m_choice = habitGlyphChoice(m_habit, m_fallback);
    const int side = m_choice.kind == HabitGlyphChoice::Kind::none ? 0 : m_size + 2;
    setFixedSize(side, side);
}

void HabitGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    paintHabitGlyph(p, QRectF(rect()), m_habit, m_size, m_fallback, m_color, t,
                    activeTheme().brightness);
}

MomentGlyph::MomentGlyph(const QString& icon, int size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setIcon(icon);
}

void MomentGlyph::setIcon(const QString& icon) {
    m_icon = icon;
    const int side = isHabitEmoji(icon) ? m_size + 4 : m_size;
    setFixedSize(side, side);
    update();
}

void MomentGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMomentGlyph(p, QRectF(rect()), m_icon, m_size, m_color, TolvaTokens::of(this));
}

// ---- Colours ----------------------------------------------------------------------------------

MomentColors momentColor(const TolvaTokens& tokens, const HabitMoment& moment, int index) {
    const QString& icon = moment.icon;
    // Emoji are compared code point by code point. The bed emoji matches only with its trailing
    // U+FE0F selector; without it, the colour comes from the index.
    if (icon == u"moon" || icon == u"bed" || icon == QString::fromUtf8("\U0001F319") ||
        icon == QString::fromUtf8("\U0001F6CF\uFE0F"))
        return colorsOf(tokens, Tone::violet);
    if (icon == u"sunrise" || icon == QString::fromUtf8("\U0001F305") || icon == QString::fromUtf8("\u2615"))
        return colorsOf(tokens, Tone::sky);
    if (icon == u"sun" || icon == u"bulb" || icon == QString::fromUtf8("\u2600\uFE0F") ||
        icon == QString::fromUtf8("\U0001F324\uFE0F"))
        return colorsOf(tokens, Tone::amber);
    static constexpr std::array<Tone, 4> kByIndex{Tone::sky, Tone::amber, Tone::violet, Tone::moss};
    // The double modulo keeps negative indexes in range, since C++ remainders take the dividend's
    // sign: -1 becomes (-1 + 4) % 4 = 3, moss, and 6 becomes 2, violet.
    return colorsOf(tokens, kByIndex[std::size_t(((index % 4) + 4) % 4)]);
}

QColor habitStreakFill(const TolvaTokens& tokens, int run, bool dark) {
    if (run < 1) return tokens.accentSoft;
    // The fraction from accentSoft to accent for runs 1..6, then the step past six days.
    static constexpr std::array<double, 6> kLight{0.34, 0.50, 0.64, 0.76, 0.88, 1.0};
    // Stops at 0.86 so that runs of 7 to 9 (0.94) and of 10 or more (full accent) still look
    // deeper. The light row already reaches the accent at 6.
    static constexpr std::array<double, 6> kDark{0.30, 0.44, 0.56, 0.68, 0.78, 0.86};
    // A run of 3 reads entry 2: 0.64 in light, 0.56 in dark. The check for runs below 1 above
    // keeps the index from going negative.
    if (run <= 6) return lerpColor(tokens.accentSoft, tokens.accent, (dark ? kDark : kLight)[std::size_t(run - 1)]);
    if (dark) return run < 10 ? lerpColor(tokens.accentSoft, tokens.accent, 0.94) : tokens.accent;
    return lerpColor(tokens.accent, tokens.accentEdge, run < 10 ? 0.22 : 0.42);
}

// ---- Live clean time --------------------------------------------------------------------------

LiveElapsedText::LiveElapsedText(const Habit& habit, bool full, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_habit(habit), m_full(full), m_clock(clock), m_timer(new QTimer(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_timer->setInterval(full ? 1000 : 60000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible()) changed();
    });
}

void LiveElapsedText::setHabit(const Habit& habit) {
    m_habit = habit;
    changed();
}

void LiveElapsedText::setFull(bool full) {
    // Returning early leaves a running tick undisturbed when the form stays the same.
    if (full == m_full) return;
    m_full = full;
    m_timer->setInterval(full ? 1000 : 60000);
    // A hidden widget only takes the new interval; showEvent starts the timer later.
    if (isVisible()) restartTimer();
    changed();
}

void LiveElapsedText::changed() {
    // The text's width can change with its digits, so layouts must ask for the size again as well
    // as repaint.
    updateGeometry();
    update();
}

void LiveElapsedText::setPrefix(const QString& prefix) {
    m_prefix = prefix;
    changed();
}

void LiveElapsedText::setSuffix(const QString& suffix) {
    m_suffix = suffix;
    changed();
}

void LiveElapsedText::setTextStyle(std::optional<TextStyle> style) {
    m_style = std::move(style);
    changed();
}

QString LiveElapsedText::text() const {
    // Computed from the current clock reading rather than by counting ticks, so late or missed
    // ticks add no error.
    const auto elapsed = habitNegativeElapsed(m_habit, dates::Now(m_clock));
    return m_prefix + (m_full ? formatElapsedFull(elapsed) : formatElapsedNatural(elapsed)) + m_suffix;
}

bool LiveElapsedText::isTicking() const { return m_timer->isActive(); }
int LiveElapsedText::tickInterval() const { return m_timer->interval(); }

// The default style is looked up on each call, so it follows the active theme. Passing nullopt to
// setTextStyle returns to it.
TextStyle LiveElapsedText::effectiveStyle() const {
    if (m_style) return *m_style;
    return activeTheme().text.bodyMedium.withColor(TolvaTokens::of(this).ink);
}

QSize LiveElapsedText::sizeHint() const {
    const QSizeF s = measureText(text(), effectiveStyle(), -1, TextOptions{Qt::AlignLeft, 1, false});
    // Rounding up, plus one spare pixel of width, keeps fractional text widths from being cut:
    // 80.3 becomes 82.
    return {int(std::ceil(s.width())) + 1, int(std::ceil(s.height()))};
}

// A zero minimum width lets a layout squeeze the line horizontally, while its height stays whole.
QSize LiveElapsedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LiveElapsedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawText(p, QRectF(rect()), text(), effectiveStyle(), TextOptions{Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

void LiveElapsedText::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restartTimer();
}

void LiveElapsedText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}

void LiveElapsedText::restartTimer() {
    m_timer->stop();
    m_timer->start();
}

}  // namespace verdanel
