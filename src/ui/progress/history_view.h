#pragma once

#include "records/view_ref.h"
#include "ui/progress/history_digest.h"

#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <functional>

class QBoxLayout;
class QLineEdit;

namespace verdanel {

class AppController;
class DioramaSwitch;
class HistorySummaryCard;
class KeyedColumn;
class KitButton;
class PeriodNavigator;
struct ProgressPageSlots;

// The "Historial" tab: what got done in the page's period, grouped by day, week or month, with
// its kind switch, its search, its summary card and the copy as text. Its state (kind, search,
// folded groups) lives as long as the tab; a new period empties the folded set only.
class HistoryView : public QScrollArea {
    Q_OBJECT
public:
    HistoryView(std::function<void(const QString& taskId)> onOpenTask, std::function<void(const ViewRef&)> onOpenView,
                const ProgressPeriod& period, PeriodNavigator* navigator, QWidget* parent = nullptr);

    void setPeriod(const ProgressPeriod& period);
    ProgressPeriod period() const { return m_period; }
    const HistoryDigest& digest() const { return m_digest; }
    void refresh();

    // What one drawing reads from the store for the period.
    static HistoryInputs read(AppController& c, const ProgressPeriod& period);

protected:
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void openSearch(bool open);
    void arrangeHeader();
    void copy();
    bool wide() const;

    std::function<void(const QString&)> m_onOpenTask;
    std::function<void(const ViewRef&)> m_onOpenView;
    ProgressPeriod m_period;
    QPointer<PeriodNavigator> m_navigator;

    HistoryKind m_kind = HistoryKind::all;
    QString m_search;
    bool m_searchOpen = false;
    QSet<QDate> m_toggled;
    HistoryDigest m_digest;
    bool m_wide = true;

    QWidget* m_content;
    QWidget* m_header;
    QBoxLayout* m_headerLayout;
    DioramaSwitch* m_kindSwitch;
    KitButton* m_searchOpenButton;
    QWidget* m_searchBox;
    QLineEdit* m_searchField;
    HistorySummaryCard* m_summary;
    KeyedColumn* m_rows;
};

// Fills the progress page's "Historial" slot with HistoryView.
void fillHistorySlot(ProgressPageSlots& table);

}  // namespace verdanel
