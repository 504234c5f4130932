#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

namespace verdanel {

// What a route closes with: a value, or nothing (dismissed, cancelled, window gone).
using RouteResult = std::optional<QVariant>;
using RouteDone = std::function<void(RouteResult)>;

// One open modal entry or pushed page. It completes its callback exactly once, after its
// widgets have been taken off screen. Dialog contents close themselves through
// `Route::of(this)->close(value)` (or `closeRoute`).
class Route : public QObject {
    Q_OBJECT
public:
    Route(QWidget* content, std::function<void(Route*)> remove, RouteDone done, QObject* parent);

    // The route holding `widget` (its own or its nearest ancestor's), or null.
    static Route* of(const QWidget* widget);

    void close(RouteResult result = std::nullopt);
    bool isClosed() const { return m_closed; }
    QWidget* content() const { return m_content; }

    // For the owner going away: completes with nothing on a later turn, touching no widget.
    void abandon();

private:
    QPointer<QWidget> m_content;
    std::function<void(Route*)> m_remove;
    RouteDone m_done;
    bool m_closed = false;
};

// Closes the route that holds `context` with `result`; does nothing when there is none.
void closeRoute(const QWidget* context, RouteResult result = std::nullopt);

// Converts a typed callback into a route callback: a value of another type reads as nothing.
template <class T>
RouteDone resultAs(std::function<void(std::optional<T>)> done) {
    return [done = std::move(done)](RouteResult r) {
        if (!done) return;
        if (r && r->canConvert<T>()) done(r->value<T>());
        else done(std::nullopt);
    };
}

enum class OverlayPlacement {
    center,       // centred in the window, inside `inset`
    bottomSheet,  // along the bottom edge, at most 640 wide and 90 % of the height
    anchored,     // 6 below the `anchor` box (host coordinates), or above it; inside the window
    fill,         // the whole window (a full-screen page when no navigator is at hand)
    topCenter,    // centred horizontally at the top of the window, inside `inset`
};

struct OverlayOptions {
    QColor barrier;           // invalid or transparent: a barrier that still catches clicks
    bool dismissible = true;  // a barrier click and Esc close with nothing
    OverlayPlacement placement = OverlayPlacement::center;
    QRect anchor;  // for `anchored`: the box of the control that opened the entry
    QMargins inset{32, 32, 32, 32};
    // The content's size for a window size; when absent its size hint, bounded by the window.
    std::function<QSize(QSize)> size;
    // Takes focus when the entry opens; otherwise the content itself (so no button does).
    QPointer<QWidget> initialFocus;
    // Placed again whenever the content's size hint changes (contents that grow and shrink
    // while open); otherwise only when the window resizes.
    bool followContent = false;
};

// The in-window modal stack: every dialog, sheet and anchored panel of a window is an entry
// here, above the page. Each entry has a barrier (scrim colour or transparent) that blocks
// the page; a click on the top barrier or Esc dismisses the top entry when it allows it.
// Keyboard focus stays inside the top entry.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    // The host of `widget`'s window, created on first use.
    static OverlayHost* of(const QWidget* widget);

    ~OverlayHost() override;

    // Shows `content` as the new top entry; `done` gets what the entry closes with.
    Route* push(QWidget* content, const OverlayOptions& options, RouteDone done);

    int depth() const { return int(m_entries.size()); }
    Route* top() const;
    // The barrier and options of an open route (null / defaults when it is not open here).
    QWidget* barrierOf(const Route* route) const;
    OverlayOptions optionsOf(const Route* route) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);
    struct Entry {
        QPointer<Route> route;
        QPointer<QWidget> barrier;
        QPointer<QWidget> content;
        OverlayOptions options;
    };
    void remove(Route* route);
    void relayout();
    void place(const Entry& e);
    void onFocusChanged(QWidget* old, QWidget* now);
    const Entry* entryOf(const Route* route) const;

    QPointer<QWidget> m_window;
    QList<Entry> m_entries;
};

}  // namespace verdanel
