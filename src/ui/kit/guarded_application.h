#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace verdanel {

// The application object. An exception that an event handler lets escape (a click or a timer
// whose own read met an unreadable data file) reaches the failure handler here, at the one place
// where the event loop can still go on, instead of ending the process. What the handler does not
// take goes on as before.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    // Answers true when it dealt with the failure met while delivering an event to `receiver`.
    using FailureHandler = std::function<bool(QObject* receiver, const std::exception& error)>;

    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static void setFailureHandler(FailureHandler handler);
};

}  // namespace verdanel
