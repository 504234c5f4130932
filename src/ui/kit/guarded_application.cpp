#include "ui/kit/guarded_application.h"

namespace verdanel {

namespace {
GuardedApplication::FailureHandler& failureHandler() {
    static GuardedApplication::FailureHandler handler;
    return handler;
}
}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        const FailureHandler& handler = failureHandler();
        if (handler && handler(receiver, error)) return false;
        throw;
    }
}

void GuardedApplication::setFailureHandler(FailureHandler handler) { failureHandler() = std::move(handler); }

}  // namespace verdanel
