#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>


namespace verdanel {

// The window's effects layer: one widget per window, above everything else in it (the page,
// the OverlayHost's dialogs and sheets, the snackbar), transparent for the mouse and never
// focused. Bursts, flying rewards and drag previews are short-lived items on it. The layer is
// hidden while it holds no item, so it costs nothing between effects.
//
//   EffectsLayer* layer = EffectsLayer::of(widget);
//   layer->play(750, [origin](QPainter& p, double t) { ... });  // painted, removes itself
//   layer->add(preview);                                         // a widget, removed when deleted
class EffectsLayer : public QWidget {
    Q_OBJECT
public:
    // The layer of `widget`'s window, created on first use; null for a null widget.
    static EffectsLayer* of(const QWidget* widget);
    // The layer of `widget`'s window when it already exists, else null.
    static EffectsLayer* find(const QWidget* widget);

    using PaintFn = std::function<void(QPainter&, double t)>;

    // A transient painted item covering the whole layer: `paint` runs with t going linearly
    // from 0 to 1 over `durationMs`, then the item removes itself. Several may run at once.
    // Returns the item (a widget of the layer; it is deleted when it ends).
    QWidget* play(int durationMs, PaintFn paint);

    // Puts `item` on the layer (reparented, mouse-transparent) at its current geometry in
    // layer coordinates (the window's). It stays until the caller deletes it.
    void add(QWidget* item);

    // Items currently on the layer.
    int itemCount() const;

    // `pos` in `widget`'s coordinates, in the layer's.
    QPoint mapFromWidget(const QWidget* widget, const QPoint& pos) const;
    QPointF mapFromWidget(const QWidget* widget, const QPointF& pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    explicit EffectsLayer(QWidget* window);
    void watch(QObject* sibling);
    void itemsChanged();
    void keepOnTop();

    QPointer<QWidget> m_window;
    bool m_raisePending = false;
};

}  // namespace verdanel
