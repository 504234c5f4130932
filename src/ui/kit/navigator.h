#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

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
    // Closes the top pushed page with `result`; false when only the root is left.
    bool pop(RouteResult result = std::nullopt);

    bool canPop() const { return !m_routes.isEmpty(); }
    int depth() const { return int(m_routes.size()); }
    QWidget* currentPage() const;

signals:
    void pagesChanged();

private:
    void remove(Route* route);

    QStackedLayout* m_stack;
    QPointer<QWidget> m_root;
    QList<QPointer<Route>> m_routes;
};

}  // namespace verdanel
