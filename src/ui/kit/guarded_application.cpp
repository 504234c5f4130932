/*
 * Wraps Qt's event delivery so that an escaped std::exception goes first to the watcher, then to
 * the failure handler, both shared process-wide; other thrown types pass straight through.
 */
#include "ui/kit/guarded_application.h"

namespace verdanel {

namespace {
// Built on first use, so it can be set before the application object exists.
GuardedApplication::FailureHandler& failureHandler() {
    static GuardedApplication::FailureHandler handler;
    return handler;
}
GuardedApplication::Watcher& watcher() {
    static GuardedApplication::Watcher w;
    return w;
}
}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (const Watcher& w = watcher()) w(receiver, error);
        const FailureHandler& handler = failureHandler();
        // With no handler, or one answering false, the bare throw below passes on the same
        // exception object, its derived type intact.
        if (handler && handler(receiver, error)) return false;
        throw;
    }
}

void GuardedApplication::setFailureHandler(FailureHandler handler) { failureHandler() = std::move(handler); }

void GuardedApplication::setWatcher(Watcher w) { watcher() = std::move(w); }

}  // namespace verdanel
