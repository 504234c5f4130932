#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "garden/model/garden_screen.h"
#include "garden/scene/diorama_garden.h"
#include "ui/shell/home_slots.h"

namespace verdanel {

class ProjectsPanel;
class GardenSheet;
class GardenHeader;
class GardenPlantCard;

// The island's place in the garden: the live island, its taps going to the screen.
class GardenIslandSlot : public QWidget {
    Q_OBJECT
public:
    explicit GardenIslandSlot(QWidget* parent = nullptr);
    void setInputs(const GardenSceneInputs& inputs);
    const GardenSceneInputs& inputs() const { return m_view->inputs(); }
    DioramaGarden* diorama() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    DioramaGarden* m_view = nullptr;
};

// The garden screen: the island fills the page; the header, the selected project's card and the
// projects panel (beside the island from 760 wide, a draggable sheet below that) float over it.
// Without projects an invitation to plant the first one takes the panel's place.
class GardenView : public QWidget {
    Q_OBJECT
    // The chosen tree, which the page built for the other shell starts with.
    Q_PROPERTY(QVariant carriedState READ carriedState)
public:
    explicit GardenView(const SectionPageArgs& args, QWidget* parent = nullptr);

    // The filter lives as long as the process: leaving the garden and coming back keeps it.
    static GardenFilter& filter();
    void setFilter(const GardenFilter& filter);
    // Opens "Filtrar el jardín" under `anchor`.
    void editFilter(QWidget* anchor);

    const GardenScreenModel& model() const { return m_model; }
    std::optional<QString> selectedId() const { return m_selectedId; }
    QVariant carriedState() const { return m_selectedId ? QVariant(*m_selectedId) : QVariant(); }
    // The island's taps: the first on a tree selects it, the second opens it; a bottle opens its
    // task; a work or an animal opens the market while shells are on.
    void tapPlant(const QString& id);
    void tapBottle(int index);
    bool tapObraEnabled() const { return m_model.shellsOn; }
    void tapObra(const QString& kind);
    // The name tag of the thing under the pointer on the island.
    std::optional<QString> hoverLabel(const QString& key) const;
    GardenIslandSlot* island() const { return m_island; }
    ProjectsPanel* panel() const { return m_panel; }
    // The sheet's height as a part of the page's (narrow with projects).
    double sheetFraction() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void rebuildModel();
    void apply();
    void place();
    void open(const QString& id);
    void setHover(const std::optional<TaskList>& project);
    void ensurePanel(bool sheet);

    SectionPageArgs m_args;
    GardenScreenInputs m_inputs;
    GardenScreenModel m_model;
    std::optional<QString> m_selectedId;
    std::optional<QString> m_hoverId;
    QString m_islandName;
    GardenIslandSlot* m_island = nullptr;
    QWidget* m_header = nullptr;
    GardenHeader* m_headerRow = nullptr;
    GardenPlantCard* m_card = nullptr;
    QWidget* m_glass = nullptr;  // the wide panel's surface
    GardenSheet* m_sheet = nullptr;
    ProjectsPanel* m_panel = nullptr;
    QWidget* m_empty = nullptr;
};

// Fills the home screen's garden page and its "Nuevo proyecto" flow.
void fillGardenSlots(HomeSlots& table);

}  // namespace verdanel
