// AppController: incoming links, reminder taps and the invitation waiting for a sign-in.
// The controller receives both streams from start-up on; acting on invitation links and on taps
// (opening a task or habit, completing, snoozing, accepting an invitation) joins this file with the
// link operations.
#include "state/app_controller.h"

namespace verdanel {

void AppController::_onLink(const QString& uri) {
    Q_UNUSED(uri);
}

void AppController::_onReminderAction(const ReminderAction& action) {
    Q_UNUSED(action);
}

QCoro::Task<> AppController::_acceptPendingInvite() {
    co_return;
}

}  // namespace verdanel
