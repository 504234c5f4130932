#pragma once

// The task list page of a view in its own window, shown and refreshed once: where the page and
// view-mode benchmarks start.

#include "records/view_ref.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/tasks/task_list_page.h"

#include <QApplication>
#include <QSize>
#include <QWidget>
#include <memory>

namespace verdanel::bench {

// Makes `window` (`size`, the controller's scope) with the page of `ref` filling it.
inline TaskListPage* showListPage(AppController* controller, const ViewRef& ref, QSize size,
                                  std::unique_ptr<QWidget>& window) {
    window = std::make_unique<QWidget>();
    new AppScope(controller, window.get());
    window->resize(size);
    TaskPageArgs args;
    args.ref = ref;
    args.onOpenTask = [](const QString&) {};
    args.onOpenView = [](const ViewRef&) {};
    auto* page = new TaskListPage(args, window.get());
    page->setGeometry(window->rect());
    window->show();
    QApplication::processEvents();
    page->refresh();
    QApplication::processEvents();
    return page;
}

}  // namespace verdanel::bench
