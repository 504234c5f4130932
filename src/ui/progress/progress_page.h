#pragma once

#include "core/progress.h"
#include "records/view_ref.h"
#include "ui/shell/home_slots.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace verdanel {

class DioramaSwitch;
class KitButton;
class PeriodNavigator;

enum class ProgressTab { resumen = 0, habitos = 1, timeline = 2, logros = 3 };

// The "Evolución" screen: one period and one tab. Only the selected tab exists: leaving a tab
// destroys it (its filters start again when it comes back); a new period refreshes the shown tab
// in place. The page owns the one period navigator and lends it to the period tabs.
class ProgressPage : public QWidget {
    Q_OBJECT
    // Its tab and period, which the page built for the other shell starts from.
    Q_PROPERTY(QVariant carriedState READ carriedState)
public:
    ProgressPage(std::function<void(const QString& taskId)> onOpenTask, std::function<void(const ViewRef&)> onOpenView,
                 QWidget* leading = nullptr, QWidget* parent = nullptr, const QVariant& carried = {});
    explicit ProgressPage(const SectionPageArgs& args, QWidget* parent = nullptr);

    ProgressPeriod period() const { return m_period; }
    ProgressTab tab() const { return m_tab; }
    void setPeriod(const ProgressPeriod& period);
    void setTab(ProgressTab tab);
    QWidget* tabWidget() const { return m_tabWidget; }
    PeriodNavigator* navigator() const { return m_navigator; }
    bool isWide() const { return m_wide; }
    QVariant carriedState() const;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refresh();
    void arrangeHeader();
    void place();
    void buildTab();
    void takeNavigatorBack();

    std::function<void(const QString&)> m_onOpenTask;
    std::function<void(const ViewRef&)> m_onOpenView;
    QPointer<QWidget> m_leading;
    ProgressPeriod m_period;
    ProgressTab m_tab = ProgressTab::resumen;
    bool m_wide = true;
    bool m_arranged = false;

    QWidget* m_header;
    QHBoxLayout* m_titleRow;
    QVBoxLayout* m_headerColumn;
    QLabel* m_title;
    DioramaSwitch* m_tabs = nullptr;
    KitButton* m_island;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    PeriodNavigator* m_navigator;
    QPointer<QWidget> m_tabWidget;
};

}  // namespace verdanel
