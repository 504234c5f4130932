/*
 * Shows a GardenView in a navigator window on the task fixture's controller and collects in
 * `opened` what the page asks to open. The filter is static and outlives a page, so each test
 * starts and ends with an empty one. A test calls open() before key(), which searches the current
 * window; a second open() replaces both the window and `view`.
 */
#pragma once

// A signed-in garden page in a shown window, for the garden's UI tests.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/garden/garden_view.h"
#include "ui/kit/keys.h"
#include "ui/navigator_window.h"
#include "ui/shell/home_slots.h"

#include <QVBoxLayout>

namespace verdanel::test {

class GardenPageTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        GardenView::filter() = GardenFilter{};
    }
    void TearDown() override {
        dismissMenus();
        window.reset();
        // Slots set by a test can capture it, so they are emptied before it goes.
        homeSlots() = {};
        GardenView::filter() = GardenFilter{};
        flushEvents();
    }

    // The page at `size`; with `withSearch` its search callback is set.
    GardenView* open(QSize size, bool withSearch = false) {
        SectionPageArgs args;
        args.onOpenView = [this](const ViewRef& ref) { opened.append(ref); };
        if (withSearch) args.onSearch = [] {};
        NavigatorWindow w = openNavigatorWindow(ctl, size, [&] {
            auto* root = new QWidget;
            auto* layout = new QVBoxLayout(root);
            layout->setContentsMargins(0, 0, 0, 0);
            view = new GardenView(args, root);
            layout->addWidget(view);
            return root;
        });
        window = std::move(w.window);
        flushEvents();
        return view;
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }

    std::unique_ptr<QWidget> window;
    // Owned by the window's root widget: valid only until the window is reset.
    GardenView* view = nullptr;
    QList<ViewRef> opened;
};

}  // namespace verdanel::test
