/*
 * Builds the application's theme from a brightness and a season, applies it, and carries colours
 * from one look to another. ThemeManager holds the current Theme; a change builds a new one, sets
 * the application's style, palette, fonts and tooltips, translates the palettes that widgets set
 * for themselves, repaints, and then emits changed. The translation treats a look as a row of
 * colour slots: it finds the slot a colour came from and takes the same slot of the other look.
 * retheme does this between two given themes, while followTheme works out which look a colour came
 * from and caches the answers.
 */
#include "ui/kit/theme.h"
#include "ui/kit/keyboard_focus.h"

#include <QApplication>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "ui/kit/controls.h"
#include "ui/kit/kit_style.h"

#include <QHash>
#include <array>

namespace verdanel {

namespace {

// The pointer clears itself when the manager is destroyed, so instance() then returns null and not
// a dangling address.
QPointer<ThemeManager> g_installed;

TextStyle baseStyle(const QFont& font, double size, int weight, const QColor& color,
                    std::optional<double> lineHeight = {}, bool tabular = false) {
    TextStyle s;
    s.font = font;
    // Fractions of a pixel are cut off, so a size of 12.5 would become 12.
    s.font.setPixelSize(int(size));
    s.font.setWeight(QFont::Weight(weight));
    s.color = color;
    s.lineHeight = lineHeight;
    s.tabularFigures = tabular;
    return s;
}

QPalette paletteFor(const TolvaTokens& t) {
    QPalette p;
    auto both = [&p](QPalette::ColorRole role, const QColor& c) {
        p.setColor(QPalette::Active, role, c);
        p.setColor(QPalette::Inactive, role, c);
        p.setColor(QPalette::Disabled, role, c);
    };
    both(QPalette::Window, t.bg);
    both(QPalette::WindowText, t.ink);
    both(QPalette::Base, t.panel);
    both(QPalette::AlternateBase, t.bgAlt);
    both(QPalette::Text, t.ink);
    both(QPalette::Button, t.card);
    both(QPalette::ButtonText, t.ink);
    both(QPalette::BrightText, t.onAccent);
    both(QPalette::Highlight, t.accent);
    both(QPalette::HighlightedText, t.onAccent);
    both(QPalette::ToolTipBase, t.inverseBg);
    both(QPalette::ToolTipText, t.onInverse);
    both(QPalette::PlaceholderText, t.inkFaint);
    both(QPalette::Link, t.accent);
    both(QPalette::LinkVisited, t.accent);
    both(QPalette::Light, t.card);
    both(QPalette::Midlight, t.panelHigh);
    both(QPalette::Mid, t.border);
    both(QPalette::Dark, t.borderStrong);
    both(QPalette::Shadow, t.edge);
    // These overrides must come after the calls to both, which fill the disabled group as well and
    // would otherwise undo them.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.inkFaint);
    p.setColor(QPalette::Disabled, QPalette::Highlight, t.panel);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, t.inkFaint);
    return p;
}

// The colours one look is drawn with: its tokens in declaration order, then its label colours.
constexpr int kLabelSlots = 8;
// The token slots come first and the label slots follow them, so a slot number means the same role
// in each look. The translation depends on this.
constexpr int kSlots = TolvaTokens::kColourCount + kLabelSlots;
using LookColours = std::array<QColor, kSlots>;

LookColours lookColours(const Theme& theme) {
    LookColours out;
    const auto tokens = theme.tokens.colours();
    for (int i = 0; i < TolvaTokens::kColourCount; ++i) out[size_t(i)] = tokens[size_t(i)];
    const auto labels = labelPalette(theme.brightness);
    for (int i = 0; i < kLabelSlots; ++i) out[size_t(TolvaTokens::kColourCount + i)] = labels[size_t(i)];
    return out;
}

// Which of a look's colours to take when several share a value: a text takes `onAccent` (and
// `onToday`) before the surfaces it shares its value with; the inverse roles of snackbars and
// tooltips come last.
int slotRank(int slot, InkUse use) {
    using T = TolvaTokens;
    const auto members = T::members();
    // Label slots lie past the token members and match none of them, so their rank is simply their
    // index. The lookup relies on members() having the order of colours().
    const auto is = [&](QColor T::*m) { return slot < T::kColourCount && members[size_t(slot)] == m; };
    // The lowest rank wins, so by default the role declared first takes a shared value.
    int rank = slot;
    if (use == InkUse::text && is(&T::onAccent)) rank = -2;
    if (use == InkUse::text && is(&T::onToday)) rank = -1;
    if (is(&T::inverseBg) || is(&T::onInverse) || is(&T::inverseEdge)) rank += 100;
    return rank;
}

// The slot of `color` among `look`'s colours: its exact value, else its colour under another alpha
// over an opaque one; -1 when it is none of them.
int slotOf(const QColor& color, const LookColours& look, InkUse use, bool* exact = nullptr) {
    // An invalid colour belongs to no slot, so callers leave it as it is.
    if (!color.isValid()) return -1;
    int best = -1;
    bool bestExact = false;
    const QRgb rgb = color.rgb();  // opaque
    for (int i = 0; i < kSlots; ++i) {
        const QColor& c = look[size_t(i)];
        const bool same = c == color;
        // Alpha is ignored only against opaque slots: the accent at a quarter opacity matches the
        // accent slot as a tint, provided the accent itself is opaque.
        const bool tinted = !same && c.alpha() == 255 && c.rgb() == rgb;
        if (!same && !tinted) continue;
        // An exact value beats a tint; among equals, the rank of the use.
        if (best < 0 || (same && !bestExact) || (same == bestExact && slotRank(i, use) < slotRank(best, use))) {
            best = i;
            bestExact = same;
        }
    }
    // The flag tells takeSlot how to treat alpha; it means nothing when the result is -1.
    if (exact) *exact = bestExact;
    return best;
}

QColor takeSlot(const QColor& color, int slot, bool exact, const LookColours& to) {
    QColor out = to[size_t(slot)];
    // A tint keeps its own alpha over the new colour, so a wash at alpha 64 stays at 64. An exact
    // match takes the new slot whole, alpha included.
    if (!exact) out.setAlpha(color.alpha());
    return out;
}

// Every look a colour can have been made in: dark, and light in each season, with their colours.
struct Look {
    Theme theme;
    LookColours colours;
};
const QList<Look>& allLooks() {
    // The list is built once and never changed, so references to its entries stay valid and
    // callers may compare looks by address.
    static const QList<Look> looks = [] {
        QList<Look> out;
        const auto add = [&out](Brightness b, Season s) {
            Theme t = buildTheme(b, s);
            out.append({t, lookColours(t)});
        };
        // Dark has a single entry, built with summer, and lookOf returns it for dark in whatever
        // season. It also comes first, which decides ties in followTheme's search.
        add(Brightness::dark, Season::summer);
        for (Season s : {Season::spring, Season::summer, Season::autumn, Season::winter}) add(Brightness::light, s);
        return out;
    }();
    return looks;
}

const Look& lookOf(const Theme& theme) {
    for (const Look& look : allLooks())
        if (look.theme.brightness == theme.brightness &&
            (theme.brightness == Brightness::dark || look.theme.season == theme.season))
            return look;
    return allLooks().first();
}

bool isForeground(QPalette::ColorRole role) {
    switch (role) {
        case QPalette::WindowText:
        case QPalette::Text:
        case QPalette::ButtonText:
        case QPalette::BrightText:
        case QPalette::HighlightedText:
        case QPalette::ToolTipText:
        case QPalette::PlaceholderText:
        case QPalette::Link:
        case QPalette::LinkVisited:
            return true;
        default:
            return false;
    }
}

// A widget's own palette in the new theme, then its children's (whose inherited colours have
// followed by then).
void rethemePalettes(QWidget* w, const Theme& from, const Theme& to) {
    // Only widgets with a palette of their own are translated; the others inherit theirs from the
    // parent or the application.
    if (w->testAttribute(Qt::WA_SetPalette)) {
        QPalette p = w->palette();
        bool changed = false;
        for (int g = 0; g < int(QPalette::NColorGroups); ++g) {
            const auto group = QPalette::ColorGroup(g);
            for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
                const auto role = QPalette::ColorRole(r);
                // Roles the widget did not set itself are skipped, since writing them would pin an
                // inherited colour and stop it from following later changes.
                if (!p.isBrushSet(group, role)) continue;
                QBrush brush = p.brush(group, role);
                // Gradients, textures and empty brushes have no single colour to translate.
                if (brush.style() != Qt::SolidPattern) continue;
                const QColor next =
                    retheme(brush.color(), from, to, isForeground(role) ? InkUse::text : InkUse::fill);
                if (next == brush.color()) continue;
                brush.setColor(next);
                p.setBrush(group, role, brush);
                changed = true;
            }
        }
        // Setting a palette sends change events through the widget's children, so an unchanged one
        // is not set again.
        if (changed) w->setPalette(p);
    }
    for (QObject* child : w->children())
        if (child->isWidgetType()) rethemePalettes(static_cast<QWidget*>(child), from, to);
}

}  // namespace

QColor retheme(const QColor& color, const Theme& from, const Theme& to, InkUse use) {
    const Look& a = lookOf(from);
    const Look& b = lookOf(to);
    // Both themes can resolve to one look, as when the season changes in the dark, and then
    // nothing needs translating.
    if (&a == &b) return color;
    bool exact = false;
    const int slot = slotOf(color, a.colours, use, &exact);
    return slot < 0 ? color : takeSlot(color, slot, exact, b.colours);
}

QColor followTheme(const QColor& color, InkUse use) {
    if (!color.isValid()) return color;
    // With no manager installed, a default-constructed Theme decides the present look.
    const Look& now = ThemeManager::instance() ? lookOf(ThemeManager::instance()->theme()) : lookOf(Theme{});
    // Painting asks often and for few colours: the answers of the present look are kept.
    thread_local const Look* cachedLook = nullptr;
    // There is one cache per use, because a value shared by several roles may resolve to a
    // different slot for text than for fills.
    thread_local QHash<quint64, QColor> caches[2];
    // The answers hold for one present look only, so a switch empties both caches.
    if (cachedLook != &now) {
        for (auto& c : caches) c.clear();
        cachedLook = &now;
    }
    QHash<quint64, QColor>& cache = caches[use == InkUse::fill ? 1 : 0];
    // The key includes alpha, so tints of one colour have separate entries.
    const quint64 key = quint64(color.rgba64());
    if (const auto it = cache.constFind(key); it != cache.cend()) return *it;
    QColor out = color;
    // A colour of the present look stays as it is; one of another look takes its place here.
    if (slotOf(color, now.colours, use) < 0) {
        // The first look that knows the colour wins, even if a later one holds an exact match
        // where this one has only a tint.
        for (const Look& look : allLooks()) {
            if (&look == &now) continue;
            bool exact = false;
            const int slot = slotOf(color, look.colours, use, &exact);
            if (slot < 0) continue;
            out = takeSlot(color, slot, exact, now.colours);
            break;
        }
    }
    // This bounds the memory when many different colours are asked for; dropped answers are simply
    // worked out again.
    if (cache.size() > 4096) cache.clear();
    cache.insert(key, out);
    return out;
}

// Everything in the theme derives from the tokens of this season and brightness, so equal
// arguments describe the same look.
Theme buildTheme(Brightness brightness, Season season) {
    Theme th;
    th.brightness = brightness;
    th.season = season;
    th.tokens = TolvaTokens::forSeason(season, brightness);
    const TolvaTokens& t = th.tokens;
    th.palette = paletteFor(t);
    th.font = makeFont({kFigtreeFamily, QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Emoji"),
                        QStringLiteral("Noto Color Emoji"), QStringLiteral("Apple Color Emoji")},
                       14, 400);
    th.focusColor = t.accent;
    th.focusColor.setAlphaF(0.25);
    th.hoverColor = t.panelHigh;

    TextTheme& x = th.text;
    x.headlineMedium = TolvaType::titleStyle(t.ink, 28);
    x.headlineSmall = TolvaType::titleStyle(t.ink, 24);
    x.titleLarge = TolvaType::titleStyle(t.ink, 20);
    x.titleMedium = TolvaType::titleStyle(t.ink, 16, 600);
    x.titleSmall = baseStyle(th.font, 14, 600, t.ink);
    x.bodyLarge = baseStyle(th.font, 16, 400, t.ink, 1.45);
    x.bodyMedium = baseStyle(th.font, 14, 400, t.ink, 1.45);
    x.bodySmall = baseStyle(th.font, 12, 400, t.inkMuted, 1.45);
    x.labelLarge = baseStyle(th.font, 14, 600, t.ink);
    // The two small label styles ask for tabular figures, which are equally wide, so changing
    // numbers do not shift the text around them.
    x.labelMedium = baseStyle(th.font, 12, 600, t.ink, {}, true);
    x.labelSmall = baseStyle(th.font, 12, 600, t.ink, {}, true);
    return th;
}

CantoBorder cantoShape(const QColor& edgeColor, const ControlState& state) {
    CantoBorder b;
    b.radius = 10;
    // A disabled control gets a transparent edge but keeps its depth, which depends on pressed
    // alone.
    b.edgeColor = state.enabled ? edgeColor : QColor(0, 0, 0, 0);
    b.depth = state.pressed ? 1 : 3;
    return b;
}

BorderSide focusSide(const TolvaTokens& tokens, const ControlState& state, BorderSide base) {
    // Focus replaces the base side entirely, both its width and its colour.
    if (state.focused) return {2, tokens.focus};
    return base;
}

QColor destructiveEdge(const TolvaTokens& tokens) { return lerpColor(tokens.danger, tokens.inverseEdge, 0.45); }

// The manager starts with light summer but leaves the application untouched until install.
ThemeManager::ThemeManager(QObject* parent) : QObject(parent), m_theme(buildTheme(Brightness::light, Season::summer)) {}

ThemeManager::~ThemeManager() = default;

ThemeManager* ThemeManager::instance() { return g_installed.data(); }

int ThemeManager::currentGeneration() { return g_installed ? g_installed->m_generation : 0; }

void ThemeManager::install() {
    g_installed = this;
    // Both this flag and g_installed must be set before apply, which returns at once without them.
    m_installed = true;
    apply();
    KeyboardFocus::install();
}

void ThemeManager::setBrightness(Brightness b) { set(b, m_theme.season); }

void ThemeManager::setSeason(Season s) { set(m_theme.brightness, s); }

void ThemeManager::set(Brightness b, Season s) {
    // Setting the look already in place does nothing: no repaint, no new generation, no signal.
    if (b == m_theme.brightness && s == m_theme.season) return;
    // The old theme is copied before it is replaced, because translating the widgets' palettes
    // needs both.
    const Theme previous = m_theme;
    m_theme = buildTheme(b, s);
    ++m_generation;
    apply(&previous);
    // The signal comes last, so listeners already see the new theme, generation and application
    // palette. It is sent even if this manager is not the installed one, in which case apply
    // changed nothing.
    emit changed();
}

void ThemeManager::apply(const Theme* previous) {
    if (!m_installed || g_installed != this) return;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The style is created once and kept across theme changes; QApplication takes ownership of it.
    if (!qobject_cast<KitStyle*>(QApplication::style())) QApplication::setStyle(new KitStyle);
    // The application's palette goes first, so inherited colours are already new when the widgets'
    // own palettes are translated below.
    QApplication::setPalette(m_theme.palette);
    QApplication::setFont(m_theme.font);
    QFont tip = m_theme.font;
    tip.setPixelSize(12);
    tip.setWeight(QFont::DemiBold);
    QToolTip::setFont(tip);
    QToolTip::setPalette(m_theme.palette);
    // On install there is no previous theme to translate from, so palettes set by widgets stay as
    // they are.
    if (previous)
        for (QWidget* top : QApplication::topLevelWidgets()) rethemePalettes(top, *previous, m_theme);
    // Repainting reaches widgets whose palette did not change but which look up theme colours
    // while painting.
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

}  // namespace verdanel
