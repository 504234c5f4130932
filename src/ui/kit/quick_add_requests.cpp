/*
 * Counts requests in one shared object, raising the total before announcing it to listeners.
 */
#include "ui/kit/quick_add_requests.h"

namespace verdanel {

QuickAddRequests& QuickAddRequests::instance() {
    static QuickAddRequests requests;
    return requests;
}

void QuickAddRequests::request() {
    ++m_count;
    emit changed(m_count);
}

}  // namespace verdanel
