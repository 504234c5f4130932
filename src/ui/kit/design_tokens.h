#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <chrono>
#include <optional>

#include "core/seasons.h"

class QWidget;

namespace verdanel {

enum class Brightness { light, dark };

// One box shadow; spread is always 0.
struct TolvaShadow {
    QPointF offset;
    double blur = 0;
    QColor color;
    bool operator==(const TolvaShadow&) const = default;
};

// The colour set every screen draws with: 33 colours and two shadow lists.
struct TolvaTokens {
    QColor bg, bgAlt, card, panel, panelHigh, selection, border, borderStrong;
    QColor ink, inkMuted, inkFaint, accent, accentSoft, warn, warnSoft, danger, dangerSoft;
    QColor info, infoSoft, pink, pinkSoft, edge, today, onToday, todaySoft, onAccent, accentEdge;
    QColor inverseBg, onInverse, inverseEdge, scrim, focus, control;
    QList<TolvaShadow> small;
    QList<TolvaShadow> raised;

    static constexpr int kColourCount = 33;

    static const TolvaTokens& light();  // the base light palette (summer backgrounds)
    static const TolvaTokens& dark();

    // The dark palette for a dark brightness; the light one with the season's backgrounds.
    static TolvaTokens forSeason(Season season, Brightness brightness);

    // The tokens of the theme a widget is drawn with: the installed ThemeManager's tokens,
    // else the dark or base light palette chosen by the widget's (or application's) palette.
    static TolvaTokens of(const QWidget* widget = nullptr);

    TolvaTokens copyWith(std::optional<QColor> bg = std::nullopt,
                         std::optional<QColor> bgAlt = std::nullopt) const;

    // Colours interpolate channel by channel; shadow lists switch whole at t >= 0.5.
    // A null `other` returns the receiver unchanged.
    TolvaTokens lerp(const TolvaTokens* other, double t) const;

    // The colours in declaration order (for loops and comparisons).
    std::array<QColor, kColourCount> colours() const;
    static std::array<QColor TolvaTokens::*, kColourCount> members();

    bool operator==(const TolvaTokens&) const = default;
};

// Channel-by-channel linear interpolation of two colours (alpha included).
QColor lerpColor(const QColor& a, const QColor& b, double t);

// Durations that respect reduced motion: zero while the desktop or an override asks for it.
class TolvaMotion {
public:
    static std::chrono::milliseconds of(std::chrono::milliseconds duration);
    static int ofMs(int ms) { return int(of(std::chrono::milliseconds(ms)).count()); }
    static bool reduced();

    // What the desktop says (fed by the platform layer, e.g. from the settings portal).
    static void setDesktopReducedMotion(bool reduced);
    // Wins over the desktop and the environment (VERDANEL_REDUCED_MOTION=1) when set.
    static void setOverride(std::optional<bool> reduced);
};

// The garden sky behind island pictures: top and bottom of a vertical gradient.
struct TolvaBrand {
    static std::array<QColor, 2> gardenSky(Season season, bool dark);
};

}  // namespace verdanel
