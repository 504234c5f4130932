#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace verdanel {

// The application object: the last resort for an exception that an event handler lets escape (a
// handler whose own read met an unreadable data file without its own boundary). It reaches the
// failure handler here, where the event loop can still go on, instead of ending the process; by
// then it has unwound through Qt's event dispatch, which leaks what those frames held, so handlers
// stop their failures themselves (AppController::guardReads) and nothing counts on this one. What
// the handler does not take goes on as before.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    // Answers true when it dealt with the failure met while delivering an event to `receiver`.
    using FailureHandler = std::function<bool(QObject* receiver, const std::exception& error)>;

    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static void setFailureHandler(FailureHandler handler);
    // Told of every failure that reaches this net, before the handler: tests watch with it that
    // their handlers' failures never get this far.
    using Watcher = std::function<void(QObject* receiver, const std::exception& error)>;
    static void setWatcher(Watcher watcher);
};

}  // namespace verdanel
