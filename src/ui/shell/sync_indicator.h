#pragma once

#include <QAbstractButton>
#include <QString>
#include <optional>

#include "records/sync_status.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// What the sync indicator shows: nothing while sync is healthy (or there is no engine); a
// warning while offline and an error glyph after a failed sync.
struct SyncIndicatorView {
    bool shown = false;
    IconGlyph icon;
    bool danger = false;  // danger colour; warn otherwise
    QString text;         // tooltip and accessibility label
};

SyncIndicatorView syncIndicatorView(std::optional<SyncStatus> status, const std::optional<QString>& message,
                                    int pending);

// The sync-state glyph of the shell. It reads the controller's sync engine at every refresh and
// takes no space while nothing is shown; a tap asks the engine for one sync run now.
class SyncIndicator : public QAbstractButton {
    Q_OBJECT
public:
    explicit SyncIndicator(QWidget* parent = nullptr);
    const SyncIndicatorView& view() const { return m_view; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    SyncIndicatorView m_view;
};

}  // namespace verdanel
