/*
 * Builds the navigation panel's island card and the helpers that turn the controller's state into
 * its summary, season and scene. refresh() reads the controller, caches the name, summary and
 * season, feeds the island and the chip, and then places the children through resizeEvent;
 * paintEvent draws the sky, the band, the texts and the border from those cached values. The
 * card's height is an animated base plus what wrapped counters add to the band, so fitHeight() has
 * to run whenever the base, the width or the counters' size changes. The band's geometry is shared
 * by layout and painting through bandHeight(), which keeps the two aligned.
 */
#include "ui/shell/garden_nav_card.h"

#include <cmath>

#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "garden/scene/diorama_garden.h"
#include "state/app_controller.h"
#include "state/garden_readers.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_widgets.h"

namespace verdanel {

// A growing project takes precedence over the island's total, and harvested ones count towards
// neither number. Two growing and one harvested give "2 creciendo"; three that are neither growing
// nor harvested give "3 en la isla"; harvested ones alone give the invitation to plant the next.
QString navGardenSummary(const QList<TaskList>& projects) {
    if (projects.isEmpty()) return QStringLiteral("Planta tu primer proyecto");
    int growing = 0, onIsland = 0;
    for (const TaskList& p : projects) {
        if (p.stage() == ProjectStatus::growing) ++growing;
        if (p.stage() != ProjectStatus::harvested) ++onIsland;
    }
    if (growing > 0) return QStringLiteral("%1 creciendo").arg(growing);
    if (onIsland == 0) return QStringLiteral("Planta el siguiente proyecto");
    return QStringLiteral("%1 en la isla").arg(onIsland);
}

SeasonChipColours seasonChipColours(Season season, bool dark) {
    switch (season) {
    case Season::winter: return dark ? SeasonChipColours{QColor(0x8EC3DD), QColor(0x173544)}
                                     : SeasonChipColours{QColor(0x2B6886), QColor(0xDCE8EE)};
    case Season::spring: return dark ? SeasonChipColours{QColor(0xE79BBA), QColor(0x3A2430)}
                                     : SeasonChipColours{QColor(0x9E4068), QColor(0xF7DDE8)};
    case Season::summer: return dark ? SeasonChipColours{QColor(0x9CCB6A), QColor(0x23331B)}
                                     : SeasonChipColours{QColor(0x44701E), QColor(0xE3EDCB)};
    case Season::autumn: return dark ? SeasonChipColours{QColor(0xE6A06A), QColor(0x3A2A1C)}
                                     : SeasonChipColours{QColor(0x9C4E1C), QColor(0xF5DEC8)};
    }
    // Reached when no case matches; both colours are then default-constructed, which in Qt means
    // invalid.
    return {};
}

// The zone only chooses the hemisphere: `today` is used as given and is not converted to that
// zone.
Season navSeason(const AppController& controller, const QDate& today) {
    const QString zone = controller.user() ? controller.user()->timezone : QStringLiteral("Europe/Madrid");
    SeasonOptions options;
    options.south = isSouthernHemisphere(zone);
    return seasonOf(today, options);
}

namespace {

// The theme manager decides when there is one; without it, the widget's own tokens are compared
// with the dark set.
bool isDark(const QWidget* w) {
    if (ThemeManager* m = ThemeManager::instance()) return m->brightness() == Brightness::dark;
    return TolvaTokens::of(w) == TolvaTokens::dark();
}

QList<TaskList> projectsOf(const QList<TaskList>& lists) {
    QList<TaskList> out;
    for (const TaskList& list : lists)
        if (list.isProject()) out.append(list);
    return out;
}

// The season's name in pixel type on a chip.
class SeasonLabel : public QWidget {
public:
    explicit SeasonLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void set(const QString& text, const QColor& colour) {
        m_text = text;
        m_colour = colour;
        // The size hint depends on the text, so a layout has to ask for it again as well as the
        // label being repainted.
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    // Measures with the font and the single-line rule that paintEvent uses, so the two must change
    // together. Rounding up and adding a pixel keeps a fractional width from being cut: 40.2
    // becomes 42.
    QSize sizeHint() const override {
        const QSizeF s = measureText(m_text, TolvaType::pixel(m_colour, 11), -1, {.maxLines = 1, .wrap = false});
        return {int(std::ceil(s.width())) + 1, int(std::ceil(s.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawText(p, QRectF(rect()), m_text, TolvaType::pixel(m_colour, 11),
                 {.align = Qt::AlignCenter, .maxLines = 1, .wrap = false});
    }

private:
    QString m_text;
    QColor m_colour;
};

}  // namespace

GardenNavCard::GardenNavCard(int height, QWidget* parent)
    : QAbstractButton(parent), m_size(double(height), [this] { fitHeight(); }) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The still island, under the chip.
    m_island = new DioramaGarden(this);
    auto* label = new SeasonLabel(nullptr);
    // A placeholder: it carries no `chipColour` property, so the refresh() below finds a different
    // colour and replaces it with a chip in the season's own.
    auto* chip = new PixelChip(Qt::transparent, label, this);
    chip->setObjectName(keys::seasonChip());
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chip = chip;
    m_band = new QWidget(this);
    m_band->setObjectName(keys::islandBand());
    m_band->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The slot is read once, here. If it is empty now, `m_score` stays null for the card's whole
    // life and the band keeps its basic height.
    if (const auto& make = homeSlots().gardenScoreRow) {
        m_score = make(this);
        // Unlike the chip and the band, the row receives the mouse itself instead of letting it
        // through to the card.
        m_score->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    AppScope::of(this, [this] { refresh(); });
    refresh();
    fitHeight();
}

void GardenNavCard::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void GardenNavCard::setCardHeight(int height) { m_size.animateTo(double(height), 180); }

// Reads everything afresh rather than tracking what changed. Without a controller the card falls
// back to a plain name and the summary for no projects, and the season keeps its previous value.
void GardenNavCard::refresh() {
    auto* c = AppScope::read<AppController>(this);
    QList<TaskList> lists;
    if (c) {
        lists = c->lists();
        m_name = c->islandName();
        m_summary = navGardenSummary(projectsOf(lists));
        m_season = navSeason(*c, c->clock().today());
    } else {
        m_name = QStringLiteral("Isla");
        m_summary = navGardenSummary({});
    }
    // The island's light follows the controller's clock, like the garden's own island.
    m_island->setClock(c ? &c->clock() : nullptr);
    m_island->setInputs(navIslandInputs(c, lists));
    // The name and summary are painted by hand, so assistive technology can only get them from
    // here.
    setAccessibleName(m_name + QStringLiteral(". ") + m_summary);
    const SeasonChipColours colours = seasonChipColours(m_season, isDark(this));
    auto* chip = static_cast<PixelChip*>(m_chip);
    // The chip's colour is fixed at construction: rebuild it when the season or brightness moves.
    auto* label = chip->findChild<QWidget*>();
    const QString text = seasonLabel(m_season).toUpper();
    if (chip->property("chipColour").value<QColor>() != colours.chip) {
        auto* fresh = new PixelChip(colours.chip, new SeasonLabel(nullptr), this);
        fresh->setObjectName(keys::seasonChip());
        fresh->setAttribute(Qt::WA_TransparentForMouseEvents);
        fresh->setProperty("chipColour", colours.chip);
        chip->deleteLater();
        // deleteLater() keeps the old chip alive until the event loop runs, so it gives up its
        // object name and a lookup by name finds only the new one.
        chip->setObjectName(QString());
        m_chip = fresh;
        label = fresh->findChild<QWidget*>();
        // Qt keeps a child hidden when it is added to a parent that is already visible, until it
        // is shown explicitly.
        fresh->show();
    }
    if (auto* l = dynamic_cast<SeasonLabel*>(label)) l->set(text, colours.text);
    m_chip->setProperty("chipText", text);
    m_chip->setProperty("textColour", colours.text);
    m_chip->adjustSize();
    // Called directly because a new or wider chip must be placed again even when the card's own
    // size has not changed.
    resizeEvent(nullptr);
    update();
}

// Without a signed-in user the scene has only its still flag and the ambience for Europe/Madrid,
// so no plants or extras are set.
GardenSceneInputs navIslandInputs(AppController* controller, const QList<TaskList>& lists) {
    GardenSceneInputs in;
    in.still = true;
    if (!controller || !controller->user()) {
        in.ambience = GardenAmbience::now(QStringLiteral("Europe/Madrid"));
        return in;
    }
    AppController& c = *controller;
    in.ambience = gardenAmbience(c);
    in.daylight = c.daylight();
    in.plants = gardenPlants(projectsOf(lists), gardenSouth(c), dates::Now{c.clock().nowUtc()});
    in.extras = gardenExtras(gardenIsland(c, lists), in.ambience, 0, false);
    return in;
}

namespace {
// The band: 6 above the name line (18), 4 to the counters (20 or a little more) and 6 below, for
// one line of counters; the counters' further lines add to it.
constexpr double kBand = 56;
}  // namespace

// Wrapping depends on the width, so this must be the width that resizeEvent gives the row: 2 for
// the card's side insets and 22 for the row's margins. A card 240 wide leaves 216. The lower bound
// keeps a very narrow card from asking with a negative width.
int GardenNavCard::countersHeight() const {
    if (!m_score) return 0;
    const int w = std::max(0, width() - 2 - 22);
    return m_score->hasHeightForWidth() ? m_score->heightForWidth(w) : m_score->sizeHint().height();
}

// Counters 20 high need 6 + 18 + 4 + 20 + 6 = 54 and stay within the basic 56; at 44 high they
// need 78 and the band grows.
double GardenNavCard::bandHeight() const {
    if (!m_score) return kBand;
    return std::max(kBand, 6.0 + 18 + 4 + countersHeight() + 6);
}

// Only the band's excess over `kBand` is added to the animated height, so a base of 168 with a
// band of 78 gives 190. Skipping the call when both limits already match matters because
// resizeEvent comes back here.
void GardenNavCard::fitHeight() {
    const int h = int(std::lround(m_size.value() + bandHeight() - kBand));
    if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
}

bool GardenNavCard::event(QEvent* e) {
    // The counters' row asks again for its size when its numbers change (a wider number may
    // wrap a counter onto a new line).
    if (e->type() == QEvent::LayoutRequest) fitHeight();
    return QAbstractButton::event(e);
}

// Ends 2 px above the widget's bottom, where the painted card ends: a height of 168 with a band of
// 56 puts it from 110 to 166.
QRectF GardenNavCard::bandRect() const {
    const double band = bandHeight();
    return QRectF(1, height() - 2 - band, width() - 2, band);
}

// What the card has left above the band, from 1 to 110 in the same example. The height stops at
// zero when the band is taller than the card.
QRectF GardenNavCard::islandRect() const {
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    return QRectF(card.left(), card.top(), card.width(), std::max(0.0, card.height() - bandHeight()));
}

// The argument must stay unused, since refresh() passes null.
void GardenNavCard::resizeEvent(QResizeEvent*) {
    fitHeight();  // a new width may wrap the counters differently
    if (m_island) {
        const QRect area = islandRect().toAlignedRect();
        m_island->setGeometry(area);
        // Rounded like the card at the top.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -2), 10, 10);
        QPainterPath clip;
        clip.addRect(islandRect());
        // A mask is in the island's own coordinates, hence the shift by its top-left corner.
        // Intersecting the card's shape with the island's rect rounds the top corners and leaves a
        // straight edge against the band.
        m_island->setMask(QRegion(shape.intersected(clip).translated(-area.topLeft()).toFillPolygon().toPolygon()));
    }
    if (m_chip) {
        // Sized before it is moved, because its right edge is held 8 px from the card's and the
        // position depends on its width.
        m_chip->adjustSize();
        m_chip->move(width() - 8 - m_chip->width(), 8);
    }
    if (m_band) m_band->setGeometry(bandRect().toRect());
    if (m_score) {
        const QRectF band = bandRect();
        // The 28 px skip the upper gap, the name line and the gap under it, the same terms as in
        // bandHeight().
        m_score->setGeometry(int(band.left() + 11), int(band.top() + 6 + 18 + 4), int(band.width() - 22),
                             countersHeight());
        m_score->raise();
    }
}

void GardenNavCard::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    paintShadows(p, card, 10, t.small);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    const auto sky = TolvaBrand::gardenSky(m_season, isDark(this));
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0, sky[0]);
    g.setColorAt(1, sky[1]);
    p.fillPath(shape, g);
    // The band: card colour below a 1 px border line.
    p.save();
    // The clip gives the band the card's rounded bottom corners, which a plain rect would cover.
    p.setClipPath(shape);
    const double bandH = bandHeight();
    const QRectF band(card.left(), card.bottom() - bandH, card.width(), bandH);
    p.fillRect(band, t.card);
    p.fillRect(QRectF(band.left(), band.top(), band.width(), 1), t.border);
    p.restore();
    const double x = band.left() + 12;
    const double w = band.width() - 24;
    const QFont nameFont = makeFont({kFigtreeFamily}, 14, 600);
    // The name gets at most 60% of the line so that a long one cannot push the summary out. On a
    // card 240 wide the line is 214, the name stops at 128.4 and the summary keeps at least 77.6.
    const double nameW = std::min(w * 0.6, std::ceil(QFontMetricsF(nameFont).horizontalAdvance(m_name)));
    drawNavText(p, QRectF(x, band.top() + 6, nameW, 18), m_name, 14, 600, m_selected ? t.accent : t.ink);
    drawNavText(p, QRectF(x + nameW + 8, band.top() + 7, w - nameW - 8, 18), m_summary, 12, 400, t.inkMuted);
    p.setBrush(Qt::NoBrush);
    // Each paint hands the transitions the value wanted now and draws with the one they return, so
    // setSelected() and the hover handlers only need to set a flag and call update(). Selection
    // outranks hover for the colour.
    p.setPen(QPen(m_border.follow(m_selected ? t.accent : m_hovered ? t.borderStrong : t.border, 180),
                  m_borderWidth.follow(m_selected ? 1.5 : 1.0, 180)));
    p.drawRoundedRect(card, 10, 10);
}

void GardenNavCard::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}
void GardenNavCard::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// QAbstractButton ignores presses of other buttons than the left, which would send this one on to
// the parent; accepting it makes the card receive the release too.
void GardenNavCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        e->accept();  // the release opens the card's own menu
        return;
    }
    QAbstractButton::mousePressEvent(e);
}

void GardenNavCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && rect().contains(e->position().toPoint())) {
        if (!m_menu) return;
        // The choice arrives through a callback, by which time the card may be gone, so it is held
        // weakly.
        QPointer<GardenNavCard> self(this);
        m_menu(this, e->globalPosition().toPoint(), [self](const QString& value) {
            if (self && value == QLatin1String("rename")) self->rename();
        });
        return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void renameIsland(QWidget* context) {
    auto* c = AppScope::read<AppController>(context);
    if (!c) return;
    // The prompt answers through a callback, so the controller is held weakly as well. An absent
    // text is dropped, but an empty one is still passed on to the controller.
    QPointer<AppController> controller(c);
    PromptOptions options;
    options.label = QStringLiteral("Nombre de la isla");
    options.initial = c->customIslandName().value_or(c->islandName());
    promptText(
        context, QStringLiteral("Renombrar tu isla"),
        [controller](std::optional<QString> text) {
            if (controller && text) controller->setIslandName(*text);
        },
        options);
}

void GardenNavCard::rename() { renameIsland(this); }

}  // namespace verdanel
