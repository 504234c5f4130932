#pragma once

// A signed-in test whose pages open in a shown window: a navigator under the controller's scope,
// with a root page the test places its own pages in.

#include "support/signed_in_test.h"
#include "support/ui_driver.h"
#include "support/wait.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/navigator.h"
#include "ui/navigator_window.h"
#include "ui/tasks/task_list_slots.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

namespace verdanel::test {

class SignedInPageTest : public SignedInTest {
protected:
    // After signIn. `fillRoot` may add widgets of its own to the root page before it is set.
    void openWindow(QSize size, const std::function<void(QVBoxLayout*)>& fillRoot = {}) {
        NavigatorWindow opened = openNavigatorWindow(controller.get(), size, [&] {
            root = new QWidget;
            auto* rootLayout = new QVBoxLayout(root);
            rootLayout->setContentsMargins(0, 0, 0, 0);
            if (fillRoot) fillRoot(rootLayout);
            return root;
        });
        window = std::move(opened.window);
        nav = opened.nav;
    }
    // From the test's destructor: the page slots it filled emptied, the window and any menu
    // closed, then signed off.
    void closeWindow() {
        taskListSlots() = {};
        window.reset();
        dismissMenus();
        signOff();
    }

    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QWidget* root = nullptr;
};

}  // namespace verdanel::test
