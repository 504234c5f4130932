#include "ui/kit/theme.h"

#include <QApplication>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "ui/kit/kit_style.h"

namespace verdanel {

namespace {

QPointer<ThemeManager> g_installed;

TextStyle baseStyle(const QFont& font, double size, int weight, const QColor& color,
                    std::optional<double> lineHeight = {}, bool tabular = false) {
    TextStyle s;
    s.font = font;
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
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.inkFaint);
    p.setColor(QPalette::Disabled, QPalette::Highlight, t.panel);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, t.inkFaint);
    return p;
}

}  // namespace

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
    x.labelMedium = baseStyle(th.font, 12, 600, t.ink, {}, true);
    x.labelSmall = baseStyle(th.font, 12, 600, t.ink, {}, true);
    return th;
}

CantoBorder cantoShape(const QColor& edgeColor, const ControlState& state) {
    CantoBorder b;
    b.radius = 10;
    b.edgeColor = state.enabled ? edgeColor : QColor(0, 0, 0, 0);
    b.depth = state.pressed ? 1 : 3;
    return b;
}

BorderSide focusSide(const TolvaTokens& tokens, const ControlState& state, BorderSide base) {
    if (state.focused) return {2, tokens.focus};
    return base;
}

QColor destructiveEdge(const TolvaTokens& tokens) { return lerpColor(tokens.danger, tokens.inverseEdge, 0.45); }

ThemeManager::ThemeManager(QObject* parent) : QObject(parent), m_theme(buildTheme(Brightness::light, Season::summer)) {}

ThemeManager::~ThemeManager() = default;

ThemeManager* ThemeManager::instance() { return g_installed.data(); }

void ThemeManager::install() {
    g_installed = this;
    m_installed = true;
    apply();
}

void ThemeManager::setBrightness(Brightness b) { set(b, m_theme.season); }

void ThemeManager::setSeason(Season s) { set(m_theme.brightness, s); }

void ThemeManager::set(Brightness b, Season s) {
    if (b == m_theme.brightness && s == m_theme.season) return;
    m_theme = buildTheme(b, s);
    apply();
    emit changed();
}

void ThemeManager::apply() {
    if (!m_installed || g_installed != this) return;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (!qobject_cast<KitStyle*>(QApplication::style())) QApplication::setStyle(new KitStyle);
    QApplication::setPalette(m_theme.palette);
    QApplication::setFont(m_theme.font);
    QFont tip = m_theme.font;
    tip.setPixelSize(12);
    tip.setWeight(QFont::DemiBold);
    QToolTip::setFont(tip);
    QToolTip::setPalette(m_theme.palette);
    for (QWidget* w : QApplication::allWidgets()) w->update();
}

}  // namespace verdanel
