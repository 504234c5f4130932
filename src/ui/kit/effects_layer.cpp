/*
 * Finds or creates one overlay widget per window and keeps it sized to the window and above its
 * siblings. Items arrive through play() or add(), and both call itemsChanged(), which shows and
 * raises the layer. When a child goes away, event() calls it again, and the layer hides once none
 * is left. An event filter on the window and its child widgets feeds keepOnTop(), which raises the
 * layer again whenever a sibling is added, shown or restacked.
 */
#include "ui/kit/effects_layer.h"

#include <QChildEvent>
#include <QPainter>
#include <QTimer>

#include "ui/kit/keys.h"
#include "ui/kit/transition.h"

namespace verdanel {

namespace {

// Dynamic property marking the items that follow the layer's size. Widgets given to add() don't
// have it set here, so a resize leaves their geometry alone.
const char* const kFillsLayer = "verdanel_fills_layer";

// One painted effect: covers the layer, repaints on every tick and deletes itself at the end.
class EffectItem : public QWidget {
public:
    EffectItem(int durationMs, EffectsLayer::PaintFn paint, QWidget* layer)
        : QWidget(layer), m_paint(std::move(paint)), m_duration(std::max(0, durationMs)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setProperty(kFillsLayer, true);
        setGeometry(layer->rect());
        m_t.setCurve(QEasingCurve::Linear);  // the paint function applies its own curves
    }
    void start() { m_t.animateTo(1.0, m_duration); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_paint) return;
        QPainter p(this);
        m_paint(p, m_t.value());
    }

private:
    EffectsLayer::PaintFn m_paint;
    int m_duration;
    // Runs on each change of the animation. At the end hide() clears the item at once, while
    // deleteLater() keeps the object alive until this callback, which belongs to its own member,
    // has returned.
    Transition<double> m_t{0.0, [this] {
        if (m_t.running()) return update();
        hide();
        deleteLater();
    }};
};

}  // namespace

EffectsLayer* EffectsLayer::find(const QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    if (auto* self = qobject_cast<EffectsLayer*>(window)) return self;
    // Direct children are enough, because of() creates the layer as a child of the window itself.
    for (QObject* child : window->children())
        if (auto* layer = qobject_cast<EffectsLayer*>(child)) return layer;
    return nullptr;
}

EffectsLayer* EffectsLayer::of(const QWidget* widget) {
    if (!widget) return nullptr;
    if (EffectsLayer* layer = find(widget)) return layer;
    return new EffectsLayer(widget->window());
}

EffectsLayer::EffectsLayer(QWidget* window) : QWidget(window), m_window(window) {
    setObjectName(keys::effectsLayer());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps Qt from showing the empty layer along with the window's other
    // children.
    hide();
    setGeometry(window->rect());
    window->installEventFilter(this);
    for (QObject* sibling : window->children())
        if (sibling != this) watch(sibling);
}

void EffectsLayer::watch(QObject* sibling) {
    // Whatever raises itself later (an overlay entry, the snackbar) must not end up above us.
    if (sibling->isWidgetType()) sibling->installEventFilter(this);
}

QWidget* EffectsLayer::play(int durationMs, PaintFn paint) {
    auto* item = new EffectItem(durationMs, std::move(paint), this);
    // Comes after the item exists, since itemsChanged() counts the children to decide whether the
    // layer is shown.
    itemsChanged();
    item->show();
    item->start();
    return item;
}

void EffectsLayer::add(QWidget* item) {
    if (!item) return;
    item->setParent(this);
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    item->setFocusPolicy(Qt::NoFocus);
    itemsChanged();
    item->show();
    item->raise();
}

int EffectsLayer::itemCount() const { return int(findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()); }

QPoint EffectsLayer::mapFromWidget(const QWidget* widget, const QPoint& pos) const {
    return mapFromWidget(widget, QPointF(pos)).toPoint();
}

QPointF EffectsLayer::mapFromWidget(const QWidget* widget, const QPointF& pos) const {
    if (!widget) return pos;
    if (widget->window() == m_window) return mapFrom(m_window, widget->mapTo(m_window, pos));
    // A widget in another window has no common ancestor to map through, so the position goes by
    // way of the screen.
    return mapFromGlobal(widget->mapToGlobal(pos));
}

void EffectsLayer::itemsChanged() {
    if (!m_window) return;
    if (itemCount() == 0) {
        hide();
        return;
    }
    setGeometry(m_window->rect());
    if (!isVisible()) show();
    raise();
}

// Any number of triggers before the timer fires give one raise. A hidden layer needs none, as
// itemsChanged() raises it when it is next shown.
void EffectsLayer::keepOnTop() {
    if (m_raisePending || !isVisible()) return;
    m_raisePending = true;
    // After the current work: the sibling that triggered this may still be setting itself up.
    QTimer::singleShot(0, this, [this] {
        m_raisePending = false;
        if (isVisible()) raise();
    });
}

bool EffectsLayer::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // A removed item is already out of the children list; an added one is set up by the
        // caller, who calls itemsChanged itself.
        if (e->type() == QEvent::ChildRemoved) itemsChanged();
        break;
    case QEvent::Resize:
        for (QWidget* item : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (item->property(kFillsLayer).toBool()) item->setGeometry(rect());
        break;
    default: break;
    }
    return QWidget::event(e);
}

bool EffectsLayer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_window) {
        switch (e->type()) {
        case QEvent::Resize: setGeometry(m_window->rect()); break;
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(e)->child(); child && child != this) {
                watch(child);
                keepOnTop();
            }
            break;
        default: break;
        }
        return false;
    }
    if (e->type() == QEvent::ZOrderChange || e->type() == QEvent::Show) keepOnTop();
    // The filter only observes; returning false lets the event reach its widget.
    return false;
}

}  // namespace verdanel
