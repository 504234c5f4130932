/*
 * Shows the island in a widget and turns pointer, wheel, pinch and keyboard input into zooming,
 * hover labels and callbacks. New inputs go through build, which replaces the scene only when its
 * key changes, and end in layoutPass, which computes one frame and hands it to the canvas, the
 * invisible buttons and the labels. A ticker advances the scene clock, which repaints the canvas
 * alone, while a minute timer follows the daylight. Changes of zoom or hover also end in
 * layoutPass, so drawing and child widgets share the same frame.
 */
#include "garden/scene/diorama_garden.h"

#include "records/clock.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/tolva_type.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

namespace verdanel {

using namespace diorama;

// ---- ticker

FrameTicker::FrameTicker(QObject* parent) : DioramaTicker(parent) {
    // Qt's default coarse timer may drift by about 5 percent; the precise type aims for
    // millisecond accuracy at this short interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(16);
    // Nanoseconds divided by 1000 give the microseconds that onTick expects.
    connect(&m_timer, &QTimer::timeout, this, [this] { emit tick(m_elapsed.nsecsElapsed() / 1000); });
}

// Restarting the elapsed timer makes each run count from zero, which runTicker relies on when it
// takes a new clock base.
void FrameTicker::start() {
    m_elapsed.start();
    m_timer.start();
}

void FrameTicker::stop() { m_timer.stop(); }

// ---- tags

namespace {

constexpr double kTagFont = 12;

QFont tagFont() { return makeFont({kFigtreeFamily}, kTagFont, 700); }

// The frame canvas: the only part repainted on every tick.
class DioramaCanvas : public QWidget {
public:
    DioramaCanvas(SceneClock* clock, QWidget* parent) : QWidget(parent), m_clock(clock) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt does not erase the background before painting here, so the painter has to cover the
        // whole canvas.
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(clock, &SceneClock::changed, this, [this] { update(); });
    }
    void setPainter(DioramaPainter painter) {
        // The comparison needs the old painter, so it comes before emplace destroys it. The first
        // painter always causes a repaint.
        const bool repaint = !m_painter || painter.shouldRepaint(*m_painter);
        m_painter.emplace(std::move(painter));
        if (repaint) update();
    }
    const DioramaPainter* painter() const { return m_painter ? &*m_painter : nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_painter || !m_painter->spec().scene) return;
        QPainter p(this);
        PainterSink sink(p);
        m_painter->paint(sink, QSizeF(size()), m_clock->value());
    }

private:
    SceneClock* m_clock;
    std::optional<DioramaPainter> m_painter;
};

// A button that shows nothing and lets the pointer through: the island's things for the
// keyboard and assistive technology.
class IslandButton : public QAbstractButton {
public:
    explicit IslandButton(QWidget* parent) : QAbstractButton(parent) {
        // The mouse passes through to the garden, which does its own hit testing, while Tab can
        // still focus the button and a key press triggers it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (action) action();
        });
    }
    // Replaced on every layout pass, so a button can be reused for another plant or animal.
    std::function<void()> action;

protected:
    void paintEvent(QPaintEvent*) override {}
};

QString capitalised(const QString& kind) { return kind.isEmpty() ? kind : kind.left(1).toUpper() + kind.mid(1); }

}  // namespace

PlantTag::PlantTag(const QString& key, QWidget* parent) : QWidget(parent) {
    setObjectName(key);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Layout passes set the text again and again; an unchanged one costs neither a new layout nor a
// repaint.
void PlantTag::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize PlantTag::sizeHint() const {
    const QFontMetricsF fm(tagFont());
    // 8 px at the sides, 2 above and below, 3 more below for the shadow.
    return {int(std::ceil(fm.horizontalAdvance(m_text))) + 16, int(std::ceil(fm.height())) + 4 + 3};
}

void PlantTag::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The face leaves the bottom 3 pixels free. The shadow is the same shape moved down by 3, so
    // only its lower edge shows.
    const QRectF face(0, 0, width(), height() - 3);
    QPainterPath shadow;
    shadow.addRoundedRect(face.translated(0, 3), 6, 6);
    p.fillPath(shadow, t.inverseEdge);
    QPainterPath shape;
    shape.addRoundedRect(face, 6, 6);
    p.fillPath(shape, t.inverseBg);
    p.setFont(tagFont());
    p.setPen(t.onInverse);
    const QRectF text = face.adjusted(8, 2, -8, -2);
    p.drawText(text, Qt::AlignCenter, QFontMetricsF(tagFont()).elidedText(m_text, Qt::ElideRight, text.width()));
}

// ---- the view

DioramaGarden::DioramaGarden(QWidget* parent, const Clock* clock)
    : QWidget(parent), m_time(clock ? clock : &Clock::real()), m_reduced([] { return TolvaMotion::reduced(); }) {
    setObjectName(keys::gardenIslandScene());
    // Without tracking, Qt sends moves only while a button is held, and hovering would never be
    // noticed.
    setMouseTracking(true);
    m_canvas = new DioramaCanvas(&m_clock, this);
    m_lightTimer.setInterval(60 * 1000);
    connect(&m_lightTimer, &QTimer::timeout, this, &DioramaGarden::checkLight);
    m_lightTimer.start();
    m_tapTimer.setSingleShot(true);
    connect(&m_tapTimer, &QTimer::timeout, this, &DioramaGarden::firePendingTap);
}

// The timers and the ticker stop before the scene is disposed, so none of them can call into it
// afterwards.
DioramaGarden::~DioramaGarden() {
    m_lightTimer.stop();
    m_tapTimer.stop();
    if (m_ticker) m_ticker->stop();
    if (m_scene) m_scene->dispose();
}

void DioramaGarden::setCallbacks(DioramaCallbacks callbacks) {
    m_cb = std::move(callbacks);
    // Dropping the key makes the layout pass ask the new callback for the hover text instead of
    // reusing the old tag.
    m_hoverBoxKey.reset();
    if (m_scene) layoutPass();
}

void DioramaGarden::setClock(const Clock* clock) { m_time = clock ? clock : &Clock::real(); }

// Assigning the new ticker destroys the previous one and its connection with it. With a scene
// present, build then starts the new ticker if the view is animated and not hidden.
void DioramaGarden::setTicker(std::unique_ptr<DioramaTicker> ticker) {
    if (m_ticker) m_ticker->stop();
    m_ticker = std::move(ticker);
    connect(m_ticker.get(), &DioramaTicker::tick, this, &DioramaGarden::onTick);
    if (m_scene) build();
}

void DioramaGarden::setReducedMotion(std::function<bool()> reduced) { m_reduced = std::move(reduced); }

void DioramaGarden::setInputs(const GardenSceneInputs& inputs) {
    m_in = inputs;
    m_hoverBoxKey.reset();
    build();
}

void DioramaGarden::build() {
    const QString key = diorama::sceneKey(m_in);
    // An equal key keeps the scene, so a change outside the key, such as the hovered thing, needs
    // only a layout pass. The painter on the canvas was given the old scene's pointer, so
    // layoutPass has to follow before the next paint.
    if (!m_scene || key != m_sceneKey) {
        auto fresh = Scene::build(m_in);
        if (m_scene) m_scene->dispose();
        m_scene = std::move(fresh);
        m_sceneKey = key;
    }
    m_lightMood = dioramaLightNow(m_in.daylight, *m_time);
    // Still wins over motionAlways, and motionAlways wins over the reduced motion setting.
    m_animate = m_in.still ? false : (m_in.motionAlways ? true : !(m_reduced && m_reduced()));
    runTicker(m_animate && !m_hidden);
    // A still view is a mere picture: the pointer goes to whatever lies behind it, and pinches are
    // no longer claimed.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_in.still);
    if (m_in.still)
        ungrabGesture(Qt::PinchGesture);
    else
        grabGesture(Qt::PinchGesture);
    layoutPass();
}

void DioramaGarden::runTicker(bool run) {
    if (run) {
        if (!m_ticker) {
            m_ticker = std::make_unique<FrameTicker>();
            connect(m_ticker.get(), &DioramaTicker::tick, this, &DioramaGarden::onTick);
        }
        // build comes here on each change of inputs. A running ticker is left alone, so that its
        // elapsed time and the clock base stay a matching pair.
        if (!m_ticker->isActive()) {
            // A new run counts from zero; the scene goes on from where it stood.
            m_lastTickMs = 0;
            m_clockBase = m_clock.value();
            m_ticker->start();
        }
    } else if (m_ticker && m_ticker->isActive()) {
        m_ticker->stop();
    }
}

void DioramaGarden::hideEvent(QHideEvent* e) {
    // Nothing to animate while hidden (a page left in the background).
    m_hidden = true;
    runTicker(false);
    QWidget::hideEvent(e);
}

void DioramaGarden::showEvent(QShowEvent* e) {
    m_hidden = false;
    // m_animate keeps what build decided while the view was hidden, so showing it does not start a
    // view meant to stand still.
    runTicker(m_animate);
    QWidget::showEvent(e);
}

void DioramaGarden::onTick(qint64 elapsedUs) {
    const qint64 ms = elapsedUs / 1000;
    // Thins the ticks to fewer than 20 scene updates a second. With ticks every 16 ms, those at
    // 16, 32 and 48 are dropped, 64 passes, and the next to pass is 128.
    if (ms - m_lastTickMs < 50) return;
    m_lastTickMs = ms;
    // The time is base plus elapsed, not a sum of steps, so dropped or late ticks lose nothing: a
    // base of 12.4 s at 64 ms gives 12.464 s.
    m_clock.set(m_clockBase + double(ms) / 1000.0);
}

void DioramaGarden::checkLight() {
    if (!m_scene) return;
    // The hover label may count time ("faltan 3 h 20 min"): it is asked for again.
    const bool relabel = m_hoverBox != nullptr;
    if (relabel) m_hoverBoxKey.reset();
    // build ends in a layout pass of its own, so the label needs a separate one only when the
    // light has not changed.
    if (dioramaLightNow(m_in.daylight, *m_time) != m_lightMood)
        build();
    else if (relabel)
        layoutPass();
}

double DioramaGarden::dpr() const {
    const double d = devicePixelRatioF();
    return d > 0 ? d : 1;
}

// Made afresh for each use, because the size, insets, pixel ratio and scene can change between two
// events.
FrameContext DioramaGarden::context() const {
    return {QSizeF(size()), m_scene ? &m_scene->layout() : nullptr, QMarginsF(m_in.insets), dpr()};
}

Frame DioramaGarden::frame() const {
    if (!m_scene) return {};
    return m_zoom.frame(context());
}

const DioramaPainter* DioramaGarden::framePainter() const { return static_cast<DioramaCanvas*>(m_canvas)->painter(); }

QWidget* DioramaGarden::canvas() const { return m_canvas; }

// The flags tell which callbacks exist. The clock value and m_animate are the ones that also place
// the animal buttons, so hit testing works with the same moment of the scene.
HitOptions DioramaGarden::hitOptions() const {
    return {bool(m_cb.onTapPlant), bool(m_cb.onTapObra), bool(m_cb.onTapBottle), m_clock.value(), m_animate};
}

// Brings everything on screen in line with the current zoom, size, selection and hover without
// rebuilding the scene. The frame is computed once and shared, so the canvas, buttons and labels
// cannot disagree.
void DioramaGarden::layoutPass() {
    if (!m_scene) return;
    const Frame f = frame();
    m_canvas->setGeometry(rect());
    static_cast<DioramaCanvas*>(m_canvas)->setPainter(DioramaPainter(
        {m_scene.get(), m_lightMood.value_or(DioramaLight::dia), f, m_in.selectedId, m_in.still ? std::nullopt : m_hover.key,
         m_in.ambience.season, m_animate}));
    placeButtons(f);
    placeLabels(f);
    if (m_hover.hovering && !m_in.still)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    const qsizetype n = m_in.plants.size();
    setAccessibleName(QStringLiteral("Isla del Jardín con %1 %2").arg(n).arg(n == 1 ? QStringLiteral("planta") : QStringLiteral("plantas")));
}

// Buttons are kept between passes and only added or removed at the end of each list, so keyboard
// focus survives a pan or a zoom. A still view or an empty frame asks for zero buttons, which
// deletes them all.
void DioramaGarden::placeButtons(const Frame& f) {
    const auto& plants = m_scene->layout().plants;
    const auto& animals = m_scene->art().animals;
    const size_t plantCount = m_in.still || f.empty() ? 0 : plants.size();
    const size_t animalCount = m_in.still || f.empty() || !m_cb.onTapObra ? 0 : animals.size();
    auto resize = [this](std::vector<QAbstractButton*>& buttons, size_t n) {
        while (buttons.size() > n) {
            delete buttons.back();
            buttons.pop_back();
        }
        while (buttons.size() < n) {
            buttons.push_back(new IslandButton(this));
            buttons.back()->show();
        }
    };
    resize(m_plantButtons, plantCount);
    resize(m_animalButtons, animalCount);
    // The actions hold a guarded pointer, which turns null if the view is destroyed.
    QPointer<DioramaGarden> self(this);
    for (size_t i = 0; i < plantCount; ++i) {
        const island::DioramaPlant& placed = plants[i];
        const double g = placed.growth;
        // Size in scene units from the growth: a full growth of 1 gives 50 by 65, a growth of 0
        // gives 12.5 by 10.
        const double w = (30 * g + 10) * 1.25, h = (44 * g + 8) * 1.25;
        auto* b = static_cast<IslandButton*>(m_plantButtons[i]);
        b->setObjectName(keys::gardenIslandPlant(placed.plant.id));
        b->setAccessibleName(placed.plant.name + QStringLiteral(", ") + placed.plant.stageLabel());
        // The plant's point is the middle of its foot: the box starts half a width to the left and
        // a full height above, and reaches 5 units below.
        b->setGeometry(QRectF(f.toScreen(QPointF(placed.x - w / 2, placed.y - h)), QSizeF(w * f.scale, (h + 5) * f.scale))
                           .toAlignedRect());
        // The action keeps a copy, because the reference points into a scene that a later build
        // may replace.
        const GardenPlant plant = placed.plant;
        b->action = [self, plant] {
            if (self && self->m_cb.onTapPlant) self->m_cb.onTapPlant(plant);
        };
    }
    for (size_t i = 0; i < animalCount; ++i) {
        const island::AnimalSpot& spot = animals[i];
        const AnimalPose pose = AnimalPose::of(spot, m_animate, m_clock.value());
        auto* b = static_cast<IslandButton*>(m_animalButtons[i]);
        b->setObjectName(keys::gardenIslandAnimal(int(i)));
        b->setAccessibleName(capitalised(spot.kind));
        b->setGeometry(
            QRectF(f.toScreen(QPointF(pose.left, pose.top - 1)), QSizeF(pose.width * f.scale, 8 * f.scale)).toAlignedRect());
        const QString kind = spot.kind;
        b->action = [self, kind] {
            if (self && self->m_cb.onTapObra) self->m_cb.onTapObra(kind);
        };
    }
}

void DioramaGarden::placeLabels(const Frame& f) {
    // The selected tree's label.
    const island::DioramaPlant* selected =
        !m_in.still && !f.empty() && m_in.label && m_in.selectedId ? m_scene->layout().plantOf(*m_in.selectedId) : nullptr;
    if (selected) {
        if (!m_label) {
            m_label = new PlantTag(keys::gardenLabel(), this);
            m_label->show();
        }
        m_label->setText(*m_in.label);
        const double g = selected->growth, h = (44 * g + 8) * 1.25;
        // Uses the same height as the plant's button, so the label's lower edge sits 12 units
        // above that box: at growth 1, 77 units above the foot.
        const QPointF s = f.toScreen(QPointF(selected->x, selected->y - h - 12));
        const QSize hint = m_label->sizeHint();
        // A longer text is cut at 240 pixels in all, and the tag then elides it.
        const int w = std::min(hint.width(), 240);
        m_label->setGeometry(int(std::round(s.x() - w / 2.0)), int(std::round(s.y())) - hint.height(), w, hint.height());
        m_label->raise();
    } else {
        delete m_label;
        m_label = nullptr;
    }
    // The label that follows the pointer.
    std::optional<QString> text;
    const bool shows = !m_in.still && m_cb.onHoverLabel && showsHoverLabel(m_hover, m_in.selectedId);
    if (shows && m_hoverBoxKey == m_hover.labelKey) {
        // Built already for this key (possibly to nothing): only moved.
        if (m_hoverTag) text = m_hoverTag->text();
    } else if (shows) {
        text = m_cb.onHoverLabel(*m_hover.labelKey);
        // The tag is a child of the box and is deleted with it, so its pointer is only cleared.
        delete m_hoverBox;
        m_hoverBox = nullptr;
        m_hoverTag = nullptr;
        m_hoverBoxKey = m_hover.labelKey;
        if (text) {
            m_hoverBox = new QWidget(this);
            m_hoverBox->setObjectName(keys::gardenHoverBox());
            m_hoverBox->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_hoverTag = new PlantTag(keys::gardenHoverLabel(), m_hoverBox);
            m_hoverTag->setText(*text);
            m_hoverBox->show();
        }
    }
    if (!shows || !text) {
        delete m_hoverBox;
        m_hoverBox = nullptr;
        m_hoverTag = nullptr;
        // While the pointer stays on something without a text, the key is kept and the callback is
        // not asked again at each move. Once the hover ends the key goes, so coming back asks
        // afresh.
        if (!shows) m_hoverBoxKey.reset();
        return;
    }
    const QSize hint = m_hoverTag->sizeHint();
    const int w = std::min(hint.width(), 240);
    const QPointF at = m_hover.position;
    m_hoverBox->setGeometry(int(std::round(at.x() - 120)), int(std::round(at.y() - 18)) - hint.height(), 240, hint.height());
    // The box is always 240 wide and centred on the pointer, with the tag centred inside: a tag of
    // 100 starts at 70.
    m_hoverTag->setGeometry((240 - w) / 2, 0, w, hint.height());
    m_hoverBox->raise();
}

std::optional<Hit> DioramaGarden::_hitAt(QPointF position) const {
    if (!m_scene || m_in.still) return std::nullopt;
    return hitAt(position, frame(), *m_scene, hitOptions());
}

void DioramaGarden::_tap(QPointF position) {
    const std::optional<Hit> hit = _hitAt(position);
    if (!hit) return;
    switch (hit->kind) {
    case Hit::bottle:
        if (m_cb.onTapBottle) m_cb.onTapBottle(hit->index);
        break;
    case Hit::plant:
        if (m_cb.onTapPlant) m_cb.onTapPlant(hit->plantValue);
        break;
    case Hit::obra:
    case Hit::animal:
        if (m_cb.onTapObra) m_cb.onTapObra(hit->name);
        break;
    }
}

void DioramaGarden::firePendingTap() {
    m_tapTimer.stop();
    // The callback may replace this view's inputs; the tap is resolved first.
    _tap(m_tapAt);
}

void DioramaGarden::hoverAt(QPointF position) {
    if (!m_scene || m_in.still) return;
    // A move that leaves the hover state as it was returns nothing and costs no layout pass.
    if (const auto next = hoverAfterMove(m_hover, _hitAt(position), position, bool(m_cb.onHoverLabel))) {
        m_hover = *next;
        layoutPass();
    }
}

void DioramaGarden::resizeEvent(QResizeEvent*) { layoutPass(); }

void DioramaGarden::mousePressEvent(QMouseEvent* e) {
    if (m_in.still || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    m_pressAt = e->position();
    m_lastDrag = e->position();
    m_dragging = false;
}

void DioramaGarden::mouseMoveEvent(QMouseEvent* e) {
    if (m_in.still) return;
    const QPointF at = e->position();
    if (m_pressAt && (e->buttons() & Qt::LeftButton)) {
        // Small jitters during a click stay below the platform's drag distance, so they still
        // count as a tap.
        if (!m_dragging && (at - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_zoom.scaleStart();
        }
        if (m_dragging) {
            // m_lastDrag is still the press point at the first pan, so the distance covered before
            // the threshold is included and the island does not lag behind the pointer.
            const QPointF delta = at - m_lastDrag;
            m_lastDrag = at;
            if (m_zoom.panBy(delta, context())) layoutPass();
        }
        return;
    }
    hoverAt(at);
}

void DioramaGarden::mouseReleaseEvent(QMouseEvent* e) {
    if (m_in.still || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // A tap needs a press that began here, never became a drag and was not the second one of a
    // double click.
    const bool tap = m_pressAt && !m_dragging && !m_swallowRelease;
    m_pressAt.reset();
    m_dragging = false;
    m_swallowRelease = false;
    if (!tap) return;
    m_tapAt = e->position();
    // The tap waits for the double-click interval, so that a double click can zoom without also
    // opening what lies under the pointer.
    m_tapTimer.start(QApplication::doubleClickInterval());
}

void DioramaGarden::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_in.still || e->button() != Qt::LeftButton) return;
    // The second tap going down: the pending single tap is dropped.
    m_tapTimer.stop();
    // Qt sends this event in place of the second press, and its release still follows; the flag
    // keeps that release from starting another tap.
    m_swallowRelease = true;
    if (m_scene && m_zoom.doubleTap(e->position(), context())) layoutPass();
}

void DioramaGarden::wheelEvent(QWheelEvent* e) {
    if (m_in.still || !m_scene) return QWidget::wheelEvent(e);
    const int steps = m_wheel.add(e->angleDelta());
    bool changed = false;
    // The zoom call stands before the "or": the other way round, the first successful step would
    // short-circuit the remaining ones.
    for (int i = 0; i < std::abs(steps); ++i) changed = m_zoom._zoomBy(steps > 0 ? 1 : -1, e->position(), context()) || changed;
    if (changed) layoutPass();
    // Accepted even when no whole step came out, so a parent does not scroll while the wheel is
    // turned over the island.
    e->accept();
}

void DioramaGarden::leaveEvent(QEvent* e) {
    if (const auto next = hoverAfterLeave(m_hover)) {
        m_hover = *next;
        layoutPass();
    }
    QWidget::leaveEvent(e);
}

bool DioramaGarden::event(QEvent* e) {
    // Another screen may have another device pixel ratio: frame again.
    if (e->type() == QEvent::ScreenChangeInternal && m_scene) layoutPass();
    if (!m_in.still && m_scene && e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        const QPointF at = g->position();
        if (g->gestureType() == Qt::BeginNativeGesture) {
            m_pinch = 1;
            m_zoom.scaleStart();
        } else if (g->gestureType() == Qt::ZoomNativeGesture) {
            // Native events carry only the change since the last one, while scaleUpdate takes the
            // total since the start: two changes of 0.1 multiply to 1.21.
            m_pinch *= 1 + g->value();
            if (m_zoom.scaleUpdate(m_pinch, 2, at, {}, context())) layoutPass();
        }
        return true;
    }
    if (!m_in.still && m_scene && e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted) m_zoom.scaleStart();
            // Qt gives the pinch centre in global coordinates, so the focal point is mapped to
            // this widget; the movement is a difference and needs no mapping. At the start there
            // is no earlier centre of this pinch to measure from, so the movement passed is zero.
            const QPointF focal = mapFromGlobal(pinch->centerPoint());
            const QPointF moved = pinch->centerPoint() - pinch->lastCenterPoint();
            if (m_zoom.scaleUpdate(pinch->totalScaleFactor(), 2, focal, pinch->state() == Qt::GestureStarted ? QPointF() : moved,
                                   context()))
                layoutPass();
            ge->accept(pinch);
            return true;
        }
    }
    return QWidget::event(e);
}


}  // namespace verdanel
