#pragma once

#include <QObject>

namespace verdanel {

// `quickAddFocusRequests`: the application-wide counter of quick-add requests. The shortcut, the
// command palette and the narrow shell add 1; the task page on screen follows `changed` and
// focuses its composer (or opens the quick-add sheet). A counter rather than a plain signal so a
// page that appears later can tell a request it has not answered yet.
class QuickAddRequests : public QObject {
    Q_OBJECT
public:
    static QuickAddRequests& instance();
    int count() const { return m_count; }
    void request();

signals:
    void changed(int count);

private:
    int m_count = 0;
};

}  // namespace verdanel
