#pragma once

// A shown, active window under a controller's scope whose one child is a navigator, the root page
// made by the test once the navigator exists.

#include "support/wait.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/navigator.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

namespace verdanel::test {

struct NavigatorWindow {
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
};

inline NavigatorWindow openNavigatorWindow(AppController* controller, QSize size,
                                           const std::function<QWidget*()>& makeRoot) {
    NavigatorWindow out;
    out.window = std::make_unique<QWidget>();
    new AppScope(controller, out.window.get());
    auto* layout = new QVBoxLayout(out.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    out.nav = new Navigator(nullptr, out.window.get());
    layout->addWidget(out.nav);
    out.nav->setRoot(makeRoot());
    out.window->resize(size);
    out.window->show();
    QApplication::setActiveWindow(out.window.get());
    flushEvents();
    return out;
}

}  // namespace verdanel::test
