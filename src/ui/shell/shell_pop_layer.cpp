/*
 * Announces rewards with a sound, a toast and short particle effects. Each gain signal of the
 * controller goes to a handler that shows the toast and, unless motion is reduced, adds timed
 * particles and starts the frame timer. The particles are plain records in window coordinates with
 * start and end times; FxCanvas works out their positions from the clock at each paint, while tick
 * removes the finished ones and turns landed shells into sparks. Once the lists are empty, the
 * timer stops and the canvas goes. The toast has its own hide timer and motion, independent of the
 * frames.
 */
#include "ui/shell/shell_pop_layer.h"

#include <QAccessible>
#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/achievements.h"
#include "garden/model/obras.h"
#include "records/clock.h"
#include "services/reward_sound.h"
#include "state/app_controller.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/keys.h"
#include "ui/kit/transition.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

constexpr IconGlyph kAchievementGlyph{0xE67F};
constexpr IconGlyph kObraGlyph{0xEE07};
// Where shells fly when no shell counter is on screen, and the toast's distance from the edges.
constexpr QPointF kFallbackTarget(52, 28);
constexpr int kToastMargin = 12;
// The safe area's top: a desktop window has no notch or status bar.
constexpr double kSafeTop = 0;

// Fast at first, then settling: halfway through the time, 0.875 of the way is done.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }
// Slow at both ends. The halves meet at 0.5, and a quarter of the time covers just 0.0625 of the
// way.
double easeInOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }

// Share of the span that has passed, held at 0 before the start and 1 after the end. A span of
// 1000 to 1540 gives 0.5 at 1270. The divisor is at least 1, so an empty span does not divide by
// zero.
double progress(qint64 now, qint64 start, qint64 end) {
    return std::clamp(double(now - start) / double(std::max<qint64>(end - start, 1)), 0.0, 1.0);
}

QColor effectColour(const TolvaTokens& t, int index) {
    switch (index % 4) {
    case 0: return t.warn;
    case 1: return t.accent;
    case 2: return t.info;
    default: return t.danger;
    }
}

// Whole pixels to leave around the card for its shadow, rounded up and measured on the light
// theme's shadow whichever theme is painted. place adds this room and paintEvent takes it off
// again; both must use the same value or the card shifts within its widget.
QMargins shadowRoom() {
    const QMarginsF m = shadowExtent(TolvaTokens::light().raised);
    return QMargins(int(std::ceil(m.left())), int(std::ceil(m.top())), int(std::ceil(m.right())),
                    int(std::ceil(m.bottom())));
}

// The toast: a card with a 20 px icon, the text and an optional subtitle, as narrow as its content,
// painted with its raised shadows around it. Its progress runs from 0 (hidden: transparent and
// 0.4 of its height higher) to 1 (shown).
class ToastBox : public QWidget {
public:
    explicit ToastBox(QWidget* parent) : QWidget(parent) {
        m_motion.setCurve(QEasingCurve::Linear);  // the box eases its own slide
        setObjectName(keys::shellPop());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // The size depends on the text, so new content needs a new geometry as well as a repaint. The
    // accessible name joins both lines, as in "text. subtitle".
    void setContent(const ShellPopLayer::Toast& toast) {
        m_toast = toast;
        QString name = toast.text;
        if (toast.subtitle && !toast.subtitle->isEmpty()) name += QStringLiteral(". ") + *toast.subtitle;
        setAccessibleName(name);
        place();
        update();
    }
    void setProgress(double p) {
        // The pending callback is dropped before the jump, so the jump cannot set it off.
        m_then = {};
        m_motion.jumpTo(p);
    }
    double progress() const { return m_progress; }
    // Moves the progress to `target` over `ms` (at once under reduced motion); `then` runs when it
    // arrives, unless another move or setProgress comes first.
    void moveTo(double target, int ms, std::function<void()> then = {}) {
        // Stored before the motion starts, because under reduced motion the arrival can come
        // within the call below.
        m_then = std::move(then);
        // Already resting at the target, there is no distance to animate, so the value is set
        // directly.
        if (target == m_motion.target() && !m_motion.running()) m_motion.jumpTo(target);
        else m_motion.animateTo(target, ms);
    }

    // The card's size for the current content, within `maxWidth`.
    QSizeF boxSize(double maxWidth) const {
        const TextOptions one{Qt::AlignLeft | Qt::AlignTop, 1, false};
        const QSizeF text = measureText(m_toast.text, textStyle(), -1, one);
        QSizeF sub;
        if (hasSubtitle()) sub = measureText(*m_toast.subtitle, subStyle(), -1, one);
        // Padding, icon, gap, the wider of the two lines, padding: lines of 100 and 140 give 52 +
        // 140 = 192. The cap comes last, and paintEvent gives the text whatever width is left.
        const double w = 12 + 20 + 8 + std::max(text.width(), sub.width()) + 12;
        const double h = std::max(20.0, text.height() + sub.height()) + 16;
        return {std::min(std::ceil(w), maxWidth), std::ceil(h)};
    }

    void place() {
        QWidget* layer = parentWidget();
        if (!layer) return;
        const QMargins room = shadowRoom();
        const QSizeF box = boxSize(std::max(0, layer->width() - 2 * kToastMargin));
        // The slide lifts the card above its resting place. For a card 40 high it is 16 at
        // progress 0, which puts the top at 12 - 16 = -4, and 0 at progress 1, with the top at 12.
        const double slide = 0.4 * box.height() * (1 - easeOutCubic(m_progress));
        const int x = int(std::round((layer->width() - box.width()) / 2.0));
        const int y = int(std::round(kSafeTop + kToastMargin - slide));
        // Shifted by the shadow room so that the card, rather than the larger widget, is centred
        // and 12 from the top.
        setGeometry(x - room.left(), y - room.top(), int(box.width()) + room.left() + room.right(),
                    int(box.height()) + room.top() + room.bottom());
    }

protected:
    // The toast stays centred on the layer it is on when the window changes width.
    bool event(QEvent* e) override {
        // The box changes parent each time it joins or leaves the effects layer, so it watches the
        // new parent from here. Filters left on earlier parents do no harm, as eventFilter
        // compares with the current one.
        if (e->type() == QEvent::ParentChange && parentWidget()) {
            parentWidget()->installEventFilter(this);
            place();
        }
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parent() && e->type() == QEvent::Resize) place();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (m_progress <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_progress);
        const TolvaTokens t = TolvaTokens::of(this);
        const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
        paintShadows(p, box, 16, t.raised);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel border line on pixel centres, inside the card's
        // edge.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(path, t.card);
        p.setPen(QPen(m_toast.achievement ? t.warn : m_toast.obra ? t.accent : t.border, 1));
        p.drawPath(path);

        const QRectF icon(box.left() + 12, box.center().y() - 10, 20, 20);
        if (m_toast.achievement) TolvaIcons::paint(p, icon, kAchievementGlyph, 20, t.warn);
        else if (m_toast.obra) TolvaIcons::paint(p, icon, kObraGlyph, 20, t.accent);
        else paintResource(p, icon, Resource::shell, t);

        const TextOptions one{Qt::AlignLeft | Qt::AlignTop, 1, false};
        const TextStyle text = textStyle().withColor(t.ink);
        const TextStyle sub = subStyle().withColor(t.inkMuted);
        const double textH = measureText(m_toast.text, text, -1, one).height();
        const double subH = hasSubtitle() ? measureText(*m_toast.subtitle, sub, -1, one).height() : 0;
        const double left = icon.right() + 8;
        // On a very narrow layer the remaining width could fall below zero; the text then gets
        // none.
        const double width = std::max(0.0, box.right() - 12 - left);
        const double top = box.center().y() - (textH + subH) / 2;
        drawText(p, QRectF(left, top, width, textH), m_toast.text, text, one);
        if (hasSubtitle()) drawText(p, QRectF(left, top + textH, width, subH), *m_toast.subtitle, sub, one);
    }

private:
    bool hasSubtitle() const { return m_toast.subtitle && !m_toast.subtitle->isEmpty(); }
    static TextStyle textStyle() { return activeTheme().text.bodyMedium.withSize(14).withWeight(600); }
    static TextStyle subStyle() { return activeTheme().text.bodySmall.withSize(12); }

    ShellPopLayer::Toast m_toast;
    double m_progress = 0;
    std::function<void()> m_then;
    // Runs as the motion's value changes. It is declared after the members it writes, so they
    // exist before it does and outlive it.
    Transition<double> m_motion{0.0, [this] {
        m_progress = m_motion.value();
        place();
        update();
        if (m_motion.running() || !m_then) return;
        // Moved out and cleared before the call, because the callback may come back here: the one
        // from hideToast calls setProgress, which writes m_then and moves this same motion.
        const std::function<void()> then = std::move(m_then);
        m_then = {};
        then();
    }};
};

// The painter of every live effect, over the whole effects layer.
class FxCanvas : public QWidget {
public:
    FxCanvas(ShellPopLayer* owner, QWidget* layer) : QWidget(layer), m_owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(layer->rect());
        layer->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Particle positions are painted without conversion, so the canvas has to keep covering
        // its layer from the top left corner when the layer is resized.
        if (watched == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (!m_owner) return;
        QPainter p(this);
        const TolvaTokens t = TolvaTokens::of(this);
        const qint64 now = m_owner->nowMs();
        // Sparks and confetti are pixel squares: no smoothing.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        for (const auto& s : m_owner->sparks()) {
            // A spark slows down while it fades evenly: halfway through its life it has gone 0.875
            // of its travel and is half transparent.
            const double k = progress(now, s.startMs, s.endMs);
            const QPointF c = s.origin + s.travel * easeOutCubic(k);
            p.setOpacity(1 - k);
            p.fillRect(QRectF(c.x() - s.size / 2.0, c.y() - s.size / 2.0, s.size, s.size), effectColour(t, 0));
        }
        for (const auto& c : m_owner->confetti()) {
            // Pieces wait out their own random delay unseen, so the burst does not appear all at
            // once.
            if (now < c.startMs) continue;
            const double k = progress(now, c.startMs, c.endMs);
            const double s = (now - c.startMs) / 1000.0;
            const double x = c.origin.x() + c.vx * s + 10 * std::sin(8 * s + c.phase);
            // Speeds are in pixels per second, and the squared term makes the fall accelerate:
            // with vy at 100, a piece is 100 + 140 = 240 lower after one second. Sideways it also
            // sways by up to 10 pixels.
            const double y = c.origin.y() + c.vy * s + 140 * s * s;
            // The changing height makes the square look as if it tumbles; the minimum of 2 keeps
            // it visible when seen edge on.
            const double h = std::clamp(std::abs(std::cos(11 * s + c.phase)) * c.size, 2.0, double(c.size));
            // Opaque for the first 0.72 of its life, then fading to nothing over the remaining
            // 0.28: at 0.86 it is half transparent.
            p.setOpacity(k <= 0.72 ? 1.0 : (1 - k) / 0.28);
            p.fillRect(QRectF(x - c.size / 2.0, y - h / 2, c.size, h), effectColour(t, c.colour));
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& f : m_owner->flyingShells()) {
            if (now < f.startMs) continue;
            const double k = progress(now, f.startMs, f.endMs);
            const QPointF c = f.positionAt(easeInOutCubic(k));
            // The shell grows from 0.65 to 1.15 in the first fifth, holds, then shrinks to 0.8 in
            // the last fifth. At 20 pixels that is 13, 23 and 16, with no jump where the pieces
            // meet.
            const double scale = k < 0.2 ? 0.65 + 0.5 * (k / 0.2) : k <= 0.8 ? 1.15 : 1.15 - 0.35 * ((k - 0.8) / 0.2);
            p.setOpacity(k <= 0.9 ? 1.0 : (1 - k) / 0.1);
            const double side = 20 * scale;
            paintResource(p, QRectF(c.x() - side / 2, c.y() - side / 2, side, side), Resource::shell, t);
        }
    }

private:
    QPointer<ShellPopLayer> m_owner;
};

}  // namespace

// A reason without an entry in the table shows the bare amount: 12 with "cosecha" reads "+12 ·
// cosecha", and with an unknown reason "+12".
QString shellPopLabel(int amount, const QString& reason) {
    static const QHash<QString, QString> suffixes = {
        {QStringLiteral("desatascar"), QStringLiteral("lista más ligera")},
        {QStringLiteral("orden"), QStringLiteral("semana en orden")},
        {QStringLiteral("cosecha"), QStringLiteral("cosecha")},
        {QStringLiteral("bienvenida"), QStringLiteral("bienvenida")},
        {QStringLiteral("habito"), QStringLiteral("hábito")},
        {QStringLiteral("logro"), QStringLiteral("logro")},
    };
    const QString base = QStringLiteral("+") + QString::number(amount);
    const auto it = suffixes.find(reason);
    return it == suffixes.end() ? base : base + QStringLiteral(" · ") + *it;
}

// A quadratic Bézier curve: 0 gives the start and 1 the end. At 0.5 the point is a quarter start,
// half control and a quarter end, so the path bends towards the control point without touching it.
QPointF ShellPopLayer::FlyingShell::positionAt(double t) const {
    const double u = 1 - t;
    return u * u * start + 2 * u * t * control + t * t * end;
}

ShellPopLayer::ShellPopLayer(AppController* controller, QWidget* child, QWidget* parent, ShellPopEnv env)
    : QWidget(parent), m_controller(controller), m_child(child), m_env(std::move(env)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    m_hideTimer = m_env.timers ? m_env.timers() : makeQtOneShotTimer();
    m_frame = new QTimer(this);
    m_frame->setInterval(kFrameMs);
    connect(m_frame, &QTimer::timeout, this, &ShellPopLayer::tick);
    // Without a controller the layer still hosts its child, but no gains reach it.
    if (controller) {
        connect(controller, &AppController::shellGains, this, &ShellPopLayer::onShellGain);
        connect(controller, &AppController::achievementGains, this, &ShellPopLayer::onAchievementGain);
        connect(controller, &AppController::obraReadyGains, this, &ShellPopLayer::onObraReady);
    }
    // Every press anywhere in the application, let through untouched: the next flights start there.
    qApp->installEventFilter(this);
}

// The canvas and a toast on show are children of the effects layer, so destroying this widget
// would not take them along; they are deleted by hand. The application object may already be gone
// at exit, hence the test.
ShellPopLayer::~ShellPopLayer() {
    if (qApp) qApp->removeEventFilter(this);
    m_hideTimer->cancel();
    delete m_canvas;
    delete m_toastBox;
}

// A toast waiting to be hidden is carried over to the new timer with its full display time, not
// with what was left of it.
void ShellPopLayer::setTimers(const OneShotTimerFactory& timers) {
    const bool pending = m_hideTimer->pending();
    m_hideTimer->cancel();
    m_env.timers = timers;
    m_hideTimer = timers ? timers() : makeQtOneShotTimer();
    if (!pending) return;
    QPointer<ShellPopLayer> self(this);
    m_hideTimer->start(m_toast.hideAfterMs, [self] {
        if (self) self->hideToast();
    });
}

bool ShellPopLayer::eventFilter(QObject* watched, QEvent* event) {
    // The application filter also sees events for objects that are not widgets, which the cast
    // below could not take. Presses in other windows are ignored and leave the last point as it
    // was.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (window() && w->window() == window()) {
            // Window coordinates: a global position can be negative on a desktop of several screens.
            const auto* e = static_cast<QMouseEvent*>(event);
            m_lastPress = w->mapTo(window(), e->position());
        }
    }
    return false;
}

qint64 ShellPopLayer::nowMs() const {
    const Clock& clock = m_env.clock ? *m_env.clock : Clock::real();
    return clock.nowUtc().toMSecsSinceEpoch();
}

bool ShellPopLayer::reduced() const { return m_env.reducedMotion ? m_env.reducedMotion() : TolvaMotion::reduced(); }

double ShellPopLayer::rnd() const {
    const double r = m_env.random ? m_env.random() : QRandomGenerator::global()->generateDouble();
    // Keeps the result below 1 even if the supplied source returns exactly 1, since callers count
    // on a half-open range.
    return std::clamp(r, 0.0, std::nextafter(1.0, 0.0));
}

// Gives 0 to below - 1, so rndInt(90) ends at 89; the minimum covers a product that rounds up to
// below itself. below must be at least 1.
int ShellPopLayer::rndInt(int below) const { return std::min(below - 1, int(std::floor(rnd() * below))); }

bool ShellPopLayer::frameClockRunning() const { return m_frame->isActive(); }

QWidget* ShellPopLayer::toastWidget() const { return m_toastBox; }

// There is one toast, not a queue: a new reward replaces the text on show and starts the display
// time again.
void ShellPopLayer::showToast(const QString& text, std::optional<QString> subtitle, bool achievement, bool obra) {
    m_hideTimer->cancel();
    m_toast.text = text;
    m_toast.subtitle = std::move(subtitle);
    m_toast.achievement = achievement;
    m_toast.obra = obra;
    m_toast.visible = true;
    m_toast.hideAfterMs = achievement || obra ? kLongToastMs : kShortToastMs;

    EffectsLayer* layer = EffectsLayer::of(this);
    // The box is made once and reused. After each hiding it is parked under this widget, so it has
    // to be put back on the layer here.
    if (!m_toastBox) m_toastBox = new ToastBox(this);
    auto* box = static_cast<ToastBox*>(m_toastBox.data());
    if (box->parentWidget() != layer) layer->add(box);
    box->setContent(m_toast);
    // This also discards the callback of a hide still under way, which would otherwise take the
    // box off the layer.
    box->moveTo(1.0, kToastMotionMs);
    box->show();
    box->raise();
    // Qt 6.4 has no announcement call: an alert event makes screen readers read the toast.
    QAccessibleEvent alert(box, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);

    QPointer<ShellPopLayer> self(this);
    m_hideTimer->start(m_toast.hideAfterMs, [self] {
        if (self) self->hideToast();
    });
}

void ShellPopLayer::hideToast() {
    // Cleared at once although the box is still sliding out; the callback below reads it to tell
    // whether a newer toast has taken over.
    m_toast.visible = false;
    auto* box = static_cast<ToastBox*>(m_toastBox.data());
    if (!box) return;
    // Hidden, the toast leaves the effects layer, which then hides itself when nothing else lives.
    QPointer<ShellPopLayer> self(this);
    box->moveTo(0.0, kToastMotionMs, [box, self] {
        if (!self || self->m_toast.visible) return;
        box->setProgress(0);
        box->hide();
        box->setParent(self);
    });
}

void ShellPopLayer::onShellGain(const ShellGain& gain) {
    // Large amounts and these two reasons get the festive sound and, further down, confetti. Sound
    // and toast come before the reduced motion test, so they remain when the particles are left
    // out.
    const bool big = gain.amount >= 10 || gain.reason == QLatin1String("cosecha") || gain.reason == QLatin1String("orden");
    const bool still = reduced();
    if (big) RewardSound::celebrate(still);
    else RewardSound::shell(still);
    showToast(shellPopLabel(gain.amount, gain.reason), std::nullopt, false, false);
    if (still) return;

    const QWidget* win = window();
    const QPointF target = ResourceAnchorRegistry::shellTargetCenter(win).value_or(kFallbackTarget + QPointF(0, kSafeTop));
    // The last press is kept, so a gain that follows no new press starts from the old point.
    // Before the first press, a window of 1000 by 800 gives (500, 440).
    const QPointF origin = m_lastPress.value_or(QPointF(0.5 * win->width(), 0.55 * win->height()));
    // The number of shells follows the amount within limits: 3 gives 3, 25 gives 5, and 0 still
    // gives 1.
    const int n = std::clamp(gain.amount, 1, 5);
    const qint64 now = nowMs();
    spawnSparks(origin, now, 5);
    for (int i = 0; i < n; ++i) {
        FlyingShell f;
        const double dx = (rnd() - 0.5) * 14;
        const double dy = (rnd() - 0.5) * 14;
        f.start = origin + QPointF(dx, dy);
        // The control point lies 45% of the way to the target, up to 35 to either side and 55 to
        // 110 higher, which makes the shells arc. From (500, 440) to (52, 28) it is near x 298,
        // with y between about 145 and 200.
        const double cx = 0.55 * origin.x() + 0.45 * target.x() + (rnd() - 0.5) * 70;
        const double cy = 0.55 * origin.y() + 0.45 * target.y() - 55 - rnd() * 55;
        f.control = QPointF(cx, cy);
        f.end = target;
        // Shells leave 65 ms apart and fly for 540 to 629 ms, so five of them have landed within
        // 260 + 629 = 889 ms.
        f.startMs = now + 65 * i;
        f.endMs = f.startMs + 540 + rndInt(90);
        m_shells.append(f);
    }
    if (big) spawnConfetti(now, 24);
    startFxLoop();
}

void ShellPopLayer::onAchievementGain(const QString& code) {
    const bool still = reduced();
    RewardSound::celebrate(still);
    // A code without a definition still gets its toast, with the code itself as the name and no
    // second line.
    const auto def = achievementDefByCode(code);
    showToast(QStringLiteral("Logro: ") + (def ? def->title : code),
         def ? std::optional<QString>(def->description) : std::nullopt, true, false);
    if (still) return;
    spawnConfetti(nowMs(), 36);
    startFxLoop();
}

void ShellPopLayer::onObraReady(const ObraReady& work) {
    // The name of the kind stands in when the catalogue has no entry of that kind and level
    // outside the animals.
    QString title = obraName(work.kind);
    for (const Obra& o : obraCatalogue())
        if (!o.animal && o.kind == work.kind && o.level == work.level) {
            title = o.title();
            break;
        }
    const bool still = reduced();
    RewardSound::celebrate(still);
    showToast(QStringLiteral("¡%1 terminada!").arg(title), QStringLiteral("Ya luce en tu isla"), false, true);
    if (still) return;
    spawnConfetti(nowMs(), 36);
    startFxLoop();
}

void ShellPopLayer::spawnSparks(QPointF at, qint64 now, int count) {
    for (int i = 0; i < count; ++i) {
        Spark s;
        // Directions are spread evenly round the circle, then turned by less than half a radian.
        // With 5 sparks they are 72 degrees apart and turn by under 29, so they keep their order.
        const double angle = double(i) / count * 2 * std::numbers::pi + rnd() * 0.5;
        const double distance = 28 + rnd() * 34;
        s.origin = at;
        s.travel = QPointF(std::cos(angle), std::sin(angle)) * distance;
        s.startMs = now;
        s.endMs = now + 380 + rndInt(140);
        s.size = rnd() < 0.5 ? 3 : 4;
        m_sparks.append(s);
    }
}

void ShellPopLayer::spawnConfetti(qint64 now, int count) {
    const QWidget* win = window();
    const double w = win->width();
    // The burst covers 72% of the window's width up to a limit: 360 in a window 500 wide, 460 in
    // one of 1000.
    const double spread = std::min(0.72 * w, 460.0);
    for (int i = 0; i < count; ++i) {
        Confetti c;
        const double x = (rnd() - 0.5) * spread + w / 2;
        const double y = kSafeTop + 16 + rnd() * 24;
        c.origin = QPointF(x, y);
        c.vx = (rnd() - 0.5) * 140;
        c.vy = 60 + rnd() * 140;
        c.startMs = now + rndInt(180);
        // The end counts from now, not from the piece's own delayed start, so a late piece lives
        // shorter, though still at least 1150 - 179 = 971 ms.
        c.endMs = now + 1150 + rndInt(450);
        c.colour = i % 4;
        c.size = 4 + rndInt(3);
        c.phase = rnd() * 2 * std::numbers::pi;
        m_confetti.append(c);
    }
}

// Made on demand, because tick discards the canvas whenever the effects run out.
QWidget* ShellPopLayer::canvas() {
    EffectsLayer* layer = EffectsLayer::of(this);
    if (!m_canvas) {
        m_canvas = new FxCanvas(this, layer);
        layer->add(m_canvas);
    }
    return m_canvas;
}

void ShellPopLayer::startFxLoop() {
    // Has to come first: canvas() makes sure m_canvas exists, and the next line reads its parent.
    canvas()->update();
    // The toast stays above the flights.
    if (m_toastBox && m_toastBox->parentWidget() == m_canvas->parentWidget()) m_toastBox->raise();
    // Starting a running QTimer again would restart its interval, so a gain during the effects
    // leaves it alone.
    if (!m_frame->isActive()) m_frame->start();
}

void ShellPopLayer::repaintFx() {
    if (m_canvas) m_canvas->update();
}

void ShellPopLayer::tick() {
    const qint64 now = nowMs();
    QList<QPointF> landed;
    // Backwards, so that removing a shell does not shift those still to be checked.
    for (qsizetype i = m_shells.size() - 1; i >= 0; --i) {
        if (m_shells[i].endMs > now) continue;
        landed.append(m_shells[i].end);
        m_shells.removeAt(i);
    }
    if (!landed.isEmpty()) {
        // Several shells landing in one frame give one pulse of the counter but a burst of sparks
        // each. The sparks are added before the emptiness test below, so the last landing keeps
        // the timer running until they fade.
        ResourceAnchorRegistry::pulseShell();
        for (const QPointF& at : landed) spawnSparks(at, now, 6);
    }
    m_sparks.removeIf([now](const Spark& s) { return s.endMs <= now; });
    m_confetti.removeIf([now](const Confetti& c) { return c.endMs <= now; });
    if (m_shells.isEmpty() && m_sparks.isEmpty() && m_confetti.isEmpty()) {
        m_frame->stop();
        // Nothing left to paint: the canvas leaves the effects layer.
        if (m_canvas) {
            // Hidden immediately and deleted once control is back in the event loop. Clearing the
            // pointer makes the next effect create a new canvas instead of using the one about to
            // go.
            m_canvas->hide();
            m_canvas->deleteLater();
            m_canvas = nullptr;
        }
        return;
    }
    repaintFx();
}

}  // namespace verdanel
