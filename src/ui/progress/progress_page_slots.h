#pragma once

#include "core/progress.h"
#include "records/view_ref.h"

#include <QWidget>
#include <functional>

namespace verdanel {

class PeriodNavigator;

// The tabs of the progress page that are built on their own. An empty slot shows a plain page
// saying that tab is not built yet. A period tab places `navigator` at the top of its scrolling
// content and hands it back to the page (reparents it) only by being destroyed; the page then
// takes it again. Tests fill slots with fakes and reset the table.
struct ProgressPageSlots {
    std::function<QWidget*(const ProgressPeriod& period, std::function<void(const ViewRef&)> onOpenView,
                           PeriodNavigator* navigator, QWidget* parent)>
        habitsTab;
    std::function<QWidget*(std::function<void(const QString& taskId)> onOpenTask,
                           std::function<void(const ViewRef&)> onOpenView, const ProgressPeriod& period,
                           PeriodNavigator* navigator, QWidget* parent)>
        historyView;
    std::function<QWidget*(std::function<void(const ViewRef&)> onOpenView, QWidget* parent)> achievementsTab;
};

// A slot tab that follows a new period in place, keeping its own state; the page builds any
// other slot tab again for a new period.
class ProgressPeriodTab {
public:
    virtual ~ProgressPeriodTab() = default;
    virtual void setPeriod(const ProgressPeriod& period) = 0;
};

// The application's one table.
ProgressPageSlots& progressPageSlots();

}  // namespace verdanel
