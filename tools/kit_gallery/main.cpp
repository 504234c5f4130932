// kit_gallery <output folder>: one PNG per brightness and season (kit-light-winter.png, ...)
// showing the kit's type, tokens, buttons, stock widgets, cards, icons, logo and sky.
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdio>

#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/logo.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

using namespace verdanel;

namespace {

const char* const kTokenNames[] = {
    "bg", "bgAlt", "card", "panel", "panelHigh", "selection", "border", "borderStrong", "ink", "inkMuted",
    "inkFaint", "accent", "accentSoft", "warn", "warnSoft", "danger", "dangerSoft", "info", "infoSoft", "pink",
    "pinkSoft", "edge", "today", "onToday", "todaySoft", "onAccent", "accentEdge", "inverseBg", "onInverse",
    "inverseEdge", "scrim", "focus", "control"};

// A widget that paints with a function (for the parts drawn straight from the kit's helpers).
class Painted : public QWidget {
public:
    Painted(QSize size, std::function<void(QPainter&, const QRect&)> paint) : m_paint(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

QWidget* typeSample(const Theme& th) {
    const TolvaTokens& t = th.tokens;
    struct Row {
        QString text;
        TextStyle style;
    };
    const QList<Row> rows = {
        {"Titular 28 · Mi día", th.text.headlineMedium},
        {"Titular 24 · Planeado", th.text.headlineSmall},
        {"Título 20 · Importante", th.text.titleLarge},
        {"Título 16 · Todas las tareas", th.text.titleMedium},
        {"Cuerpo 14: ñandú, acción, pingüino — línea 1,45", th.text.bodyMedium},
        {"Cuerpo pequeño en inkMuted", th.text.bodySmall},
        {"ETIQUETA DE SECCIÓN", TolvaType::label(t.inkFaint, true)},
        {"Cifras 1/7 · 10/10 · 2024", TolvaType::figure(t.ink, 20, true, th.font)},
        {"PIXEL 0123456789 conchas", TolvaType::pixel(t.accent, 18, true)},
        {"Emoji 🌱🐚🍂❄️", TolvaType::emoji(22)},
    };
    return new Painted(QSize(520, 330), [rows](QPainter& p, const QRect& r) {
        double y = r.top();
        for (const Row& row : rows) {
            const QSizeF s = measureText(row.text, row.style, r.width());
            drawText(p, QRectF(r.left(), y, r.width(), s.height()), row.text, row.style);
            y += s.height() + 4;
        }
    });
}

QWidget* swatches(const TolvaTokens& t) {
    const auto colours = t.colours();
    return new Painted(QSize(520, 9 * 34), [colours](QPainter& p, const QRect&) {
        TextStyle name = TolvaType::label(QColor(0x80, 0x80, 0x80));
        for (int i = 0; i < int(colours.size()); ++i) {
            const QRectF cell((i % 4) * 130, (i / 4) * 34, 124, 30);
            p.setPen(QColor(0x80, 0x80, 0x80, 0x60));
            p.setBrush(colours[size_t(i)]);
            p.drawRoundedRect(QRectF(cell.left(), cell.top(), 28, 28), 6, 6);
            drawText(p, cell.adjusted(34, 0, 0, 0), QString::fromLatin1(kTokenNames[i]), name,
                     {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
        }
    });
}

QWidget* buttonStates(const TolvaTokens& t) {
    const ButtonVariant variants[] = {ButtonVariant::filled, ButtonVariant::tonal, ButtonVariant::outlined,
                                      ButtonVariant::text, ButtonVariant::destructive};
    const char* const names[] = {"Rellena", "Tonal", "Contorno", "Texto", "Borrar"};
    const ControlState states[] = {{}, {.hovered = true}, {.pressed = true}, {.focused = true}, {.enabled = false}};
    return new Painted(QSize(520, 5 * 48), [=](QPainter& p, const QRect&) {
        for (int v = 0; v < 5; ++v)
            for (int s = 0; s < 5; ++s) {
                const ButtonLook look = buttonLook(variants[v], t, states[s]);
                const QRectF face(s * 104, v * 48, 96, 36);
                paintButtonPanel(p, face, look, states[s].hovered);
                drawText(p, face, QString::fromLatin1(names[v]), look.text,
                         {Qt::AlignCenter, 1, false});
            }
    });
}

QWidget* liveWidgets() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    auto* filled = new KitButton(ButtonVariant::filled, QStringLiteral("Añadir tarea"));
    filled->setGlyph(IconGlyph{0xE3D7});
    grid->addWidget(filled, 0, 0);
    grid->addWidget(new KitButton(ButtonVariant::outlined, QStringLiteral("Cancelar")), 0, 1);
    auto* icon = new KitButton(ButtonVariant::icon);
    icon->setGlyph(glyph::kClose);
    grid->addWidget(icon, 0, 2);
    grid->addWidget(new QPushButton(QStringLiteral("Botón de Qt")), 1, 0);
    auto* def = new QPushButton(QStringLiteral("Predeterminado"));
    def->setDefault(true);
    grid->addWidget(def, 1, 1);
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(QStringLiteral("Escribe una tarea…"));
    grid->addWidget(edit, 2, 0, 1, 2);
    auto* disabled = new QLineEdit(QStringLiteral("Desactivado"));
    disabled->setEnabled(false);
    grid->addWidget(disabled, 3, 0, 1, 2);
    auto* bar = new QScrollBar(Qt::Vertical);
    bar->setRange(0, 100);
    bar->setPageStep(30);
    bar->setValue(40);
    bar->setFixedHeight(120);
    grid->addWidget(bar, 0, 3, 4, 1);
    return w;
}

QWidget* menuSample() {
    auto* menu = new QMenu;
    menu->addAction(TolvaIcons::icon({0xE3B5}), QStringLiteral("Editar"));
    menu->addAction(TolvaIcons::icon({0xE4A7}), QStringLiteral("Mover a…"));
    menu->addSeparator();
    auto* off = menu->addAction(QStringLiteral("Archivar (no disponible)"));
    off->setEnabled(false);
    menu->addAction(TolvaIcons::icon({0xE4F7}), QStringLiteral("Cerrar"));
    menu->setActiveAction(menu->actions().first());
    menu->ensurePolished();
    menu->adjustSize();
    const QPixmap pm = menu->grab();
    delete menu;
    return new Painted(pm.deviceIndependentSize().toSize(), [pm](QPainter& p, const QRect&) { p.drawPixmap(0, 0, pm); });
}

QWidget* cards() {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(24, 8, 24, 48);  // room for the raised shadow
    h->setSpacing(32);
    for (bool raised : {false, true}) {
        auto* label = new QLabel(raised ? QStringLiteral("Tarjeta elevada") : QStringLiteral("Tarjeta"));
        auto* card = new TolvaCard(label, QMargins(16, 12, 16, 12), 16, raised);
        card->setFixedSize(200, 80);
        h->addWidget(card);
    }
    return row;
}

QWidget* icons(const TolvaTokens& t) {
    QList<char32_t> glyphs = TolvaIcons::layeredGlyphs();
    glyphs << glyph::kClose.codePoint;
    const int columns = 18;
    const int rows = int((glyphs.size() + columns - 1) / columns);
    return new Painted(QSize(columns * 28, rows * 28), [glyphs, t](QPainter& p, const QRect&) {
        for (int i = 0; i < glyphs.size(); ++i)
            TolvaIcons::paint(p, QRectF((i % 18) * 28, (i / 18) * 28, 28, 28), {glyphs[i]}, 22,
                              i % 3 == 0 ? t.accent : t.inkMuted);
    });
}

QWidget* skyAndLogo(Season season, bool dark) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    const auto sky = TolvaBrand::gardenSky(season, dark);
    h->addWidget(new Painted(QSize(160, 72), [sky](QPainter& p, const QRect& r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, sky[0]);
        g.setColorAt(1, sky[1]);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, 12, 12);
    }));
    h->addWidget(new TolvaLogo(72));
    h->addWidget(new TolvaLogo(18));
    h->addStretch();
    return row;
}

QImage renderGallery(ThemeManager& tm, Brightness b, Season s) {
    tm.set(b, s);
    const Theme& th = tm.theme();
    QWidget page;
    page.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    v->addWidget(typeSample(th));
    v->addWidget(swatches(th.tokens));
    v->addWidget(buttonStates(th.tokens));
    v->addWidget(liveWidgets());
    v->addWidget(menuSample());
    v->addWidget(cards());
    v->addWidget(icons(th.tokens));
    v->addWidget(skyAndLogo(s, b == Brightness::dark));
    page.adjustSize();
    page.show();
    QApplication::processEvents();
    return page.grab().toImage();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: kit_gallery <carpeta de salida>\n");
        return 2;
    }
    registerBundledFonts();
    ThemeManager tm;
    tm.install();
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kit_gallery: no se puede crear %s\n", argv[1]);
        return 1;
    }
    const std::pair<Season, const char*> seasons[] = {
        {Season::winter, "winter"}, {Season::spring, "spring"}, {Season::summer, "summer"}, {Season::autumn, "autumn"}};
    for (auto [b, bname] : {std::pair{Brightness::light, "light"}, std::pair{Brightness::dark, "dark"}})
        for (auto [s, sname] : seasons) {
            const QString file = out.filePath(QStringLiteral("kit-%1-%2.png").arg(bname, sname));
            if (!renderGallery(tm, b, s).save(file)) {
                std::fprintf(stderr, "kit_gallery: no se pudo escribir %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
        }
    return 0;
}
