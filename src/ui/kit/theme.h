#pragma once

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QStringList>

#include "ui/kit/canto_border.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_type.h"

class QApplication;

namespace verdanel {

// The text roles screens draw with.
struct TextTheme {
    TextStyle headlineMedium, headlineSmall, titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall;
};

// The complete theme of one brightness and season.
struct Theme {
    Brightness brightness = Brightness::light;
    Season season = Season::summer;
    TolvaTokens tokens;
    QPalette palette;
    QFont font;  // "Figtree" then the system and emoji fallbacks, 14 px
    TextTheme text;
    QColor focusColor;  // accent at 25 %
    QColor hoverColor;  // panelHigh
    int tooltipDelayMs = 450;
    int snackbarWidth = 440;
};

Theme buildTheme(Brightness brightness, Season season);

// State of a control, for the state-dependent shapes and outlines.
struct ControlState {
    bool enabled = true;
    bool pressed = false;
    bool hovered = false;
    bool focused = false;
};

// Filled and outlined buttons: radius 10, no outline, the band transparent while disabled,
// 1 px deep while pressed, otherwise 3.
CantoBorder cantoShape(const QColor& edgeColor, const ControlState& state);
// A 2 px `focus` side while focused, otherwise `base`.
BorderSide focusSide(const TolvaTokens& tokens, const ControlState& state, BorderSide base = {});
// The band colour of destructive buttons: danger 45 % of the way towards inverseEdge.
QColor destructiveEdge(const TolvaTokens& tokens);

// What a colour is used for, where two of a theme's tokens share its value (the light `card` is
// also `onAccent`): a text or glyph takes the ink roles first, a fill the surfaces.
enum class InkUse { text, fill };

// The same colour in the theme `to`: `color` read as one of the colours of `from` (a token or a
// label colour; its own alpha kept over an opaque token) gives that colour of `to`; any other
// colour comes back as it is.
QColor retheme(const QColor& color, const Theme& from, const Theme& to, InkUse use = InkUse::text);
// `color`, taken in whatever theme it was made, in the installed theme: a widget that keeps a
// colour it was given draws it through this, so a change of theme reaches it at its next paint.
QColor followTheme(const QColor& color, InkUse use = InkUse::text);

// Holds the application's current theme (brightness and season), installs its palette,
// font and KitStyle on the application, and says when it changes. On a change, every widget's own
// palette (a label given a token's ink, say) takes the same tokens of the new theme, before
// `changed` lets the rest refresh.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    explicit ThemeManager(QObject* parent = nullptr);
    ~ThemeManager() override;

    // The installed manager, or null when none is installed.
    static ThemeManager* instance();

    // Makes this the installed manager and applies the theme to `app` (palette, font, style).
    void install();

    Brightness brightness() const { return m_theme.brightness; }
    Season season() const { return m_theme.season; }
    const Theme& theme() const { return m_theme; }
    const TolvaTokens& tokens() const { return m_theme.tokens; }

    void setBrightness(Brightness brightness);
    void setSeason(Season season);
    void set(Brightness brightness, Season season);

    // Counts the changes of theme: a widget made under an earlier count carries an older look.
    int generation() const { return m_generation; }
    // The installed manager's count (0 without one).
    static int currentGeneration();

signals:
    void changed();

private:
    void apply(const Theme* previous = nullptr);
    Theme m_theme;
    bool m_installed = false;
    int m_generation = 0;
};

}  // namespace verdanel
