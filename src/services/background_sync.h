#pragma once

#include "records/clock.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace verdanel {

class NotificationFacility;
class SessionStore;

// What one run of the background sync works with.
struct BackgroundSyncSetup {
    SessionStore* sessions = nullptr;
    QString databasePath;  // the application's database file
    NotificationFacility* facility = nullptr;
    const Clock* clock = &Clock::real();
};

// One run of the headless background task, beside a running application or without one:
// with a saved session and an existing database file, opens a second connection to the file,
// pulls the server's changes since the stored revision (nothing is pushed: waiting mutations
// stay for the application) and applies them as the session's user, reschedules the reminders
// and announces new activity of others; then closes the client and the connection. Without a
// session or a database it does nothing. Failures are printed ("backgroundSync: ..."); the
// answer to the scheduler is true in every case.
QCoro::Task<bool> runBackgroundSync(BackgroundSyncSetup setup);

// The task handler with this computer's forms: the secure storage and the notifications of the
// platform, the database "verdanel.db" in `appDataDir`.
QCoro::Task<bool> backgroundSyncTask(QString appDataDir);

}  // namespace verdanel
