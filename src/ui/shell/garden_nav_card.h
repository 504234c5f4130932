#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <functional>
#include <utility>

#include "core/seasons.h"
#include "garden/model/garden_screen.h"
#include "records/task_list.h"
#include "ui/kit/transition.h"

class QDate;

namespace verdanel {

class AppController;
class DioramaGarden;

// The one-line summary of the island under its name, from every project (harvested included).
QString navGardenSummary(const QList<TaskList>& projects);

// The season chip's text and fill colours for the season and the theme's brightness.
struct SeasonChipColours {
    QColor text, chip;
};
SeasonChipColours seasonChipColours(Season season, bool dark);

// Today's season in the signed-in user's hemisphere (by their time zone, "Europe/Madrid" when
// there is none).
Season navSeason(const AppController& controller, const QDate& today);

// Asks for a new island name ("Renombrar tu isla", starting from the custom name or the shown one)
// and stores it; a dismissal changes nothing. The island card and the garden's header share it.
void renameIsland(QWidget* context);

// The still island of the card from the user's lists: every project as a tree, the works and
// animals, no bottles or scaffolds, in the present light.
GardenSceneInputs navIslandInputs(AppController* controller, const QList<TaskList>& lists);

// The island card at the top of the navigation panel: the still island with the season's chip,
// and a band with the island's name and summary. A tap opens the garden; a secondary click offers
// to rename the island. Under the name, the island's resource counters (when the garden has filled
// their slot).
class GardenNavCard : public QAbstractButton {
    Q_OBJECT
public:
    // `showMenu` opens the card's menu at a global point and calls back with the choice.
    using MenuHook = std::function<void(QWidget* context, QPoint at, std::function<void(const QString&)> chosen)>;

    explicit GardenNavCard(int height = 168, QWidget* parent = nullptr);
    void setSelected(bool selected);
    // A new height is reached over 180 ms (at once under reduced motion); `cardHeight` is the end.
    // It is the height with the counters on one line: each further line of them adds its own.
    void setCardHeight(int height);
    int cardHeight() const { return int(m_size.target()); }
    bool isSelected() const { return m_selected; }
    void setMenuHook(MenuHook hook) { m_menu = std::move(hook); }
    // Asks for the new name (what the menu's "Renombrar isla" does).
    void rename();

    QString islandName() const { return m_name; }
    QString summary() const { return m_summary; }
    Season season() const { return m_season; }
    QWidget* chip() const { return m_chip; }
    DioramaGarden* island() const { return m_island; }
    QWidget* scoreRow() const { return m_score; }

    QSize sizeHint() const override { return {240, height()}; }
    // The border painted now (border changes take 180 ms).
    QColor border() const { return m_border.value(); }

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    QRectF bandRect() const;
    QRectF islandRect() const;
    // The band under the island: its name line and the counters, as many lines as they wrap to.
    double bandHeight() const;
    int countersHeight() const;
    // The card's height for its width: the height set plus the counters' further lines.
    void fitHeight();

    Transition<double> m_size;
    bool m_selected = false;
    bool m_hovered = false;
    QString m_name, m_summary;
    Season m_season = Season::summer;
    QWidget* m_chip = nullptr;
    QWidget* m_band = nullptr;
    QWidget* m_score = nullptr;
    DioramaGarden* m_island = nullptr;
    MenuHook m_menu;
    Transition<QColor> m_border{[this] { update(); }};
    Transition<double> m_borderWidth{[this] { update(); }};
};

}  // namespace verdanel
