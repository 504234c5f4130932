#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/kit/overlay_host.h"

class QStackedLayout;

namespace verdanel {

// A stack of full-size pages over a root page. Pushed pages are routes: they close with a
// result (`Route::of(page)->close(value)`, `closeRoute`, or `pop`), which goes to the
// callback given to `push`; the page below shows again.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* root = nullptr, QWidget* parent = nullptr);
    ~Navigator() override;

    // The nearest navigator above `widget`, or null.
    static Navigator* of(const QWidget* widget);

    void setRoot(QWidget* root);
    Route* push(QWidget* page, RouteDone done = {});
    // Pushes `page` for a route open elsewhere, which keeps its callback (it left its old holder
    // first); `release` takes a pushed page off without closing its route.
    void adopt(Route* route, QWidget* page);
    void release(Route* route);
    // Closes the top pushed page with `result`; false when only the root is left.
    bool pop(RouteResult result = std::nullopt);
    // A Back button, gesture or key: pops the top pushed page unless a veto registered inside it
    // refuses (a refusing veto does what refusing means for its page, e.g. clears a selection).
    // False when nothing was popped.
    bool maybePop();
    // Registers `refuses` for `widget` for as long as it lives; asked by maybePop while `widget`
    // is in the top page. Returning true keeps the page. An empty function removes the veto.
    static void setPopVeto(QWidget* widget, std::function<bool()> refuses);

    bool canPop() const { return !m_routes.isEmpty(); }
    int depth() const { return int(m_routes.size()); }
    QWidget* currentPage() const;

signals:
    void pagesChanged();

protected:
    // Escape and the mouse's back button, when nothing inside the page took them, go back a page.
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void remove(Route* route);
    void addPage(Route* route, QWidget* page);

    QStackedLayout* m_stack;
    QPointer<QWidget> m_root;
    QList<QPointer<Route>> m_routes;
};

}  // namespace verdanel
