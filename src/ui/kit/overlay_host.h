#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/kit/app_scope.h"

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

    // The route, still open, moves to another holder (an entry that changes its form with the
    // window's width): `content` holds it from now on and `remove` takes it off screen on close.
    void rehome(QWidget* content, std::function<void(Route*)> remove);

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

// The answer of a dialog whose answer is written to the store: `submit` gives it while the dialog is
// still open and then closes the dialog, unless the store refused the write (AppScope::writeRefused),
// in which case the dialog stays with what was typed for another try. `dismissed` is the route's
// callback: a dialog closed without a submit that went through answers nothing, once.
template <class T>
class WrittenAnswer {
public:
    explicit WrittenAnswer(std::function<void(std::optional<T>)> done)
        : m_state(std::make_shared<State>(State{std::move(done), false})) {}
    void submit(QWidget* dialog, const T& value) const {
        QPointer<QWidget> guard(dialog);
        if (m_state->done) m_state->done(value);
        if (AppScope::writeRefused(guard)) return;
        m_state->answered = true;
        if (guard) closeRoute(guard);
    }
    RouteDone dismissed() const {
        return [state = m_state](RouteResult) {
            if (!state->answered && state->done) state->done(std::nullopt);
        };
    }

private:
    struct State {
        std::function<void(std::optional<T>)> done;
        bool answered;
    };
    std::shared_ptr<State> m_state;
};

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
// Keyboard focus stays inside the top entry, and goes back to what held it before once the entry
// closes.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    // The host of `widget`'s window, created on first use.
    static OverlayHost* of(const QWidget* widget);

    ~OverlayHost() override;

    // Shows `content` as the new top entry; `done` gets what the entry closes with.
    Route* push(QWidget* content, const OverlayOptions& options, RouteDone done);
    // Shows `content` as the new top entry of a route that is open elsewhere and keeps its
    // callback (it left its old holder through `release` there).
    void adopt(Route* route, QWidget* content, const OverlayOptions& options);
    // Takes an open route's entry off screen without closing the route; its content goes.
    void release(Route* route);
    // Shows an open route's entry in another form where it stands in the stack: `content` takes
    // the place of its content (which goes) with `options`.
    void reform(Route* route, QWidget* content, const OverlayOptions& options);

    int depth() const { return int(m_entries.size()); }
    Route* top() const;
    // The content of the top entry (null when none is open).
    QWidget* topContent() const;
    // The barrier and options of an open route (null / defaults when it is not open here).
    QWidget* barrierOf(const Route* route) const;
    OverlayOptions optionsOf(const Route* route) const;
    // Whether Esc and a click on the barrier close an open route from now on (a dialog at work
    // refuses both until it is done).
    void setDismissible(const Route* route, bool dismissible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);
    struct Entry {
        QPointer<Route> route;
        QPointer<QWidget> barrier;
        QPointer<QWidget> content;
        OverlayOptions options;
        // What held the focus when the entry opened; it has it back when the entry closes.
        QPointer<QWidget> opener;
    };
    void remove(Route* route);
    void addEntry(Route* route, QWidget* content, const OverlayOptions& options);
    void relayout();
    void place(const Entry& e);
    void onFocusChanged(QWidget* old, QWidget* now);
    const Entry* entryOf(const Route* route) const;

    QPointer<QWidget> m_window;
    QList<Entry> m_entries;
    bool m_placeAfterRefresh = false;  // the window changed size: placed again after the refresh
};

}  // namespace verdanel
