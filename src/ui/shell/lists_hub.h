#pragma once

#include <QSet>
#include <QWidget>
#include <functional>

#include "records/view_ref.h"
#include "ui/shell/lists_hub_model.h"

class QScrollArea;
class QVBoxLayout;

namespace verdanel {

class AppController;

// What the lists hub is given: it opens nothing by itself.
struct ListsHubArgs {
    std::function<void(const ViewRef&)> onOpen;
    std::function<void()> onCreate;
    std::function<void()> onSettings;
    // Only while the user has an inbox: opens it ready for typing. Without it, no floating button.
    std::function<void()> onQuickCapture;
};

// The narrow shell's first tab: the header row (search, create, settings with the sync state),
// the tiles of the top entries, one section per area and the unfiled lists. It refreshes from
// the controller's notices; the collapsed areas are kept only while the hub lives.
class MobileListsHub : public QWidget {
    Q_OBJECT
public:
    explicit MobileListsHub(ListsHubArgs args, QWidget* parent = nullptr);

    const HubModel& model() const { return m_model; }
    const QSet<QString>& collapsed() const { return m_collapsed; }
    void toggleArea(const QString& areaId);

    // The long press of buttons, in ms.
    static constexpr int kLongPressMs = 500;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    HubInputs readInputs(AppController& c) const;
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildTiles();
    QWidget* buildTile(const HubTile& tile);
    QWidget* buildSection(const HubSection& section);
    void tileLongPress(const HubTile& tile, QWidget* tileWidget);
    void placeFab();

    ListsHubArgs m_args;
    QSet<QString> m_collapsed;
    HubModel m_model;
    QString m_signature;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QWidget* m_fab = nullptr;
};

}  // namespace verdanel
