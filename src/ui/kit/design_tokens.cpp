/*
 * Turns constant colour tables into the token sets that widgets paint with. Each base palette is
 * built once, on first use, by walking its table and the member list in step; the seasonal sets
 * are copies of the light one with two backgrounds replaced. Widgets ask for their tokens through
 * of(), which prefers the installed theme manager and otherwise judges the palette's lightness.
 * The motion settings are two atomics read anew at each query, so a change counts from the next
 * duration asked for.
 */
#include "ui/kit/design_tokens.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <atomic>
#include <cmath>

#include "ui/kit/theme.h"

namespace verdanel {

namespace {

// fromRgba keeps the top byte as alpha; the QColor(QRgb) constructor ignores it, and the scrim and
// the soft shadows would come out opaque.
QColor argb(quint32 v) { return QColor::fromRgba(v); }

// Light and dark value of every colour, in the order of TolvaTokens::members().
constexpr quint32 kPalette[TolvaTokens::kColourCount][2] = {
    {0xFFF6F3E6, 0xFF0E1A1F},  // bg
    {0xFFECE7D2, 0xFF12222A},  // bgAlt
    {0xFFFFFDF7, 0xFF162B33},  // card
    {0xFFF4EFE2, 0xFF1A3139},  // panel
    {0xFFF0EADB, 0xFF1D353E},  // panelHigh
    {0xFFE4EED8, 0xFF1E3A33},  // selection
    {0xFFE5DCC6, 0xFF23404A},  // border
    {0xFFCFC2A2, 0xFF305463},  // borderStrong
    {0xFF1E2A22, 0xFFE6EEE4},  // ink
    {0xFF4F5A4C, 0xFF9DB0A8},  // inkMuted
    {0xFF61675B, 0xFF8FA298},  // inkFaint
    {0xFF2F6B3F, 0xFF7CC48A},  // accent
    {0xFFDDEBD3, 0xFF1E3A33},  // accentSoft
    {0xFF8A590A, 0xFFF2C35B},  // warn
    {0xFFFBEFCF, 0xFF33301F},  // warnSoft
    {0xFFA33E25, 0xFFEF8A70},  // danger
    {0xFFF6DFD6, 0xFF3A2622},  // dangerSoft
    {0xFF2A6C8A, 0xFF6FB7D4},  // info
    {0xFFD7EAF0, 0xFF173544},  // infoSoft
    {0xFF9E4068, 0xFFE79BBA},  // pink
    {0xFFF7DDE8, 0xFF3A2430},  // pinkSoft
    {0xFFD9CBA8, 0xFF081114},  // edge
    {0xFF1E2A22, 0xFFE6EEE4},  // today
    {0xFFFFFDF7, 0xFF0E1A1F},  // onToday
    {0xFFEAE4D3, 0xFF223D47},  // todaySoft
    {0xFFFFFDF7, 0xFF0E1A1F},  // onAccent
    {0xFF1F4629, 0xFF446C4C},  // accentEdge
    {0xFF1E2A22, 0xFF305463},  // inverseBg
    {0xFFFFFDF7, 0xFFE6EEE4},  // onInverse
    {0xFF0F1511, 0xFF081114},  // inverseEdge
    {0x591E2A22, 0x99050C0E},  // scrim
    {0xFF2F6B3F, 0xFF7CC48A},  // focus
    {0xFF857858, 0xFF628794},  // control
};

TolvaTokens makePalette(int column) {
    TolvaTokens t;
    const auto members = TolvaTokens::members();
    for (int i = 0; i < TolvaTokens::kColourCount; ++i) t.*members[size_t(i)] = argb(kPalette[i][column]);
    // Both lists start with a blur-free shadow in the edge colour.
    t.small = {{QPointF(0, 2), 0, t.edge}};
    // The edge colour must already be filled in by the loop above. The second shadow is the soft
    // one: alpha 0x29 is 41 of 255, about 16 %, in the light palette, and 0x80 is about 50 % black
    // in the dark one.
    t.raised = {{QPointF(0, 3), 0, t.edge}, {QPointF(0, 12), 24, argb(column == 0 ? 0x292F4234 : 0x80000000)}};
    return t;
}

// A value outside 0 to 3 reads the summer row instead of running past the end of a table. The rows
// are laid out winter, spring, summer, autumn, so the enum's values must keep that order.
int seasonIndex(Season s) {
    const int i = static_cast<int>(s);
    return (i >= 0 && i < 4) ? i : static_cast<int>(Season::summer);
}

std::atomic<bool> g_desktopReduced{false};
std::atomic<int> g_override{-1};  // -1 none, 0 off, 1 on

}  // namespace

const TolvaTokens& TolvaTokens::light() {
    static const TolvaTokens t = makePalette(0);
    return t;
}

const TolvaTokens& TolvaTokens::dark() {
    static const TolvaTokens t = makePalette(1);
    return t;
}

TolvaTokens TolvaTokens::forSeason(Season season, Brightness brightness) {
    if (brightness == Brightness::dark) return dark();
    static const std::array<std::array<quint32, 2>, 4> pairs{{
        {0xFFF3F1E8, 0xFFE8E5D7},  // winter
        {0xFFF8F2EE, 0xFFF1E6E0},  // spring
        {0xFFF6F3E6, 0xFFECE7D2},  // summer
        {0xFFF7F0E3, 0xFFEFE3CC},  // autumn
    }};
    const auto& p = pairs[seasonIndex(season)];
    // Only bg and bgAlt change with the season. Summer's pair equals the first two rows of the
    // base table, so the summer set compares equal to light().
    return light().copyWith(argb(p[0]), argb(p[1]));
}

TolvaTokens TolvaTokens::of(const QWidget* widget) {
    if (const ThemeManager* tm = ThemeManager::instance()) return tm->tokens();
    const QPalette pal = widget ? widget->palette() : QApplication::palette();
    // Lightness runs from 0 to 255: #F6F3E6 gives (246 + 230) / 2 = 238 and picks the light
    // palette, #0E1A1F gives about 22 and picks the dark one.
    return pal.color(QPalette::Window).lightness() < 128 ? dark() : light();
}

TolvaTokens TolvaTokens::copyWith(std::optional<QColor> newBg, std::optional<QColor> newBgAlt) const {
    TolvaTokens t = *this;
    if (newBg) t.bg = *newBg;
    if (newBgAlt) t.bgAlt = *newBgAlt;
    return t;
}

// The palette builder, colours() and lerp() walk this list. A colour left out of it would be
// neither filled nor blended, and a shorter list still compiles, ending in a null member pointer.
std::array<QColor TolvaTokens::*, TolvaTokens::kColourCount> TolvaTokens::members() {
    using T = TolvaTokens;
    return {&T::bg, &T::bgAlt, &T::card, &T::panel, &T::panelHigh, &T::selection, &T::border,
            &T::borderStrong, &T::ink, &T::inkMuted, &T::inkFaint, &T::accent, &T::accentSoft,
            &T::warn, &T::warnSoft, &T::danger, &T::dangerSoft, &T::info, &T::infoSoft, &T::pink,
            &T::pinkSoft, &T::edge, &T::today, &T::onToday, &T::todaySoft, &T::onAccent,
            &T::accentEdge, &T::inverseBg, &T::onInverse, &T::inverseEdge, &T::scrim, &T::focus,
            &T::control};
}

std::array<QColor, TolvaTokens::kColourCount> TolvaTokens::colours() const {
    std::array<QColor, kColourCount> out;
    const auto m = members();
    for (int i = 0; i < kColourCount; ++i) out[i] = this->*m[i];
    return out;
}

TolvaTokens TolvaTokens::lerp(const TolvaTokens* other, double t) const {
    if (!other) return *this;
    TolvaTokens r = *this;
    for (auto m : members()) r.*m = lerpColor(this->*m, other->*m, t);
    const bool takeOther = t >= 0.5;
    r.small = takeOther ? other->small : small;
    r.raised = takeOther ? other->raised : raised;
    return r;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    auto ch = [t](int x, int y) {
        // `t` may lie outside 0 to 1; the clamp keeps the channel valid. From 100 to 200, 0.25
        // gives 125, 1.5 gives 250, and 2 would give 300 and stops at 255.
        return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255);
    };
    const QColor ra = a.toRgb(), rb = b.toRgb();
    return QColor(ch(ra.red(), rb.red()), ch(ra.green(), rb.green()), ch(ra.blue(), rb.blue()),
                  ch(ra.alpha(), rb.alpha()));
}

std::chrono::milliseconds TolvaMotion::of(std::chrono::milliseconds duration) {
    return reduced() ? std::chrono::milliseconds(0) : duration;
}

bool TolvaMotion::reduced() {
    // Read once, so both tests below see the same value even if another thread changes it. An
    // override of false turns motion back on although the environment variable is 1.
    const int o = g_override.load();
    if (o >= 0) return o == 1;
    if (qEnvironmentVariableIntValue("VERDANEL_REDUCED_MOTION") == 1) return true;
    return g_desktopReduced.load();
}

void TolvaMotion::setDesktopReducedMotion(bool reduced) { g_desktopReduced.store(reduced); }

void TolvaMotion::setOverride(std::optional<bool> reduced) {
    g_override.store(reduced ? (*reduced ? 1 : 0) : -1);
}

std::array<QColor, 2> TolvaBrand::gardenSky(Season season, bool dark) {
    static const std::array<std::array<quint32, 4>, 4> skies{{
        {0xFFDCE8F1, 0xFFF4F8FB, 0xFF16202A, 0xFF11161B},  // winter
        {0xFFF6E3EC, 0xFFF6FAF4, 0xFF231B22, 0xFF141814},  // spring
        {0xFFFFEDC8, 0xFFF5FAF2, 0xFF242117, 0xFF151813},  // summer
        {0xFFF7E2CC, 0xFFFAF6F0, 0xFF271D16, 0xFF181511},  // autumn
    }};
    // A row holds the light pair, then the dark pair, top before bottom: autumn in the dark is
    // #271D16 over #181511.
    const auto& s = skies[seasonIndex(season)];
    return dark ? std::array<QColor, 2>{argb(s[2]), argb(s[3])}
                : std::array<QColor, 2>{argb(s[0]), argb(s[1])};
}

}  // namespace verdanel
