#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "garden/model/island_panel.h"
#include "records/task.h"
#include "records/task_list.h"
#include "ui/kit/press_hold.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/transition.h"

class QVBoxLayout;
class QHBoxLayout;

namespace verdanel {

class KitButton;
class ProjectTreeTile;
class CardTip;

// The floating surface of the garden's panels and cards: the card colour, a 1 px border at 70 %
// and the deepest raised shadow; `topOnly` rounds only the top corners (the sheet).
class GlassPanel : public QWidget {
public:
    explicit GlassPanel(QWidget* parent, bool topOnly = false);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_topOnly;
    QVBoxLayout* m_column;
};

// One resource counter of the score row: the resource's icon and its number, painted at a scale
// (the header shrinks its chips to fit). The shell counter is the reward overlay's target: it
// registers itself while it lives and pulses when shells land, unless motion is reduced.
class ScoreItem : public QWidget {
    Q_OBJECT
public:
    ScoreItem(Resource resource, qint64 number, bool padded, QWidget* parent = nullptr);
    ~ScoreItem() override;
    Resource resource() const { return m_resource; }
    qint64 number() const { return m_number; }
    void setNumber(qint64 number);
    void setScale(double scale);
    // The pulse's scale now (1 at rest).
    double pulseScale() const { return m_pulse; }
    bool pulsing() const;
    QSize sizeHint() const override;
    void setOnTap(std::function<void()> onTap);
    // A press held for the desktop's hold time; its release is then no tap.
    void setOnHold(std::function<void()> onHold);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void pulse();

    Resource m_resource;
    qint64 m_number;
    bool m_padded;
    double m_scale = 1;
    void pulseFrame();
    double m_pulse = 1;
    Transition<double> m_pulseTime{1.0, [this] { pulseFrame(); }};  // linear 0..1 over the pulse
    std::function<void()> m_onTap;
    std::function<void()> m_onHold;
    PressHold m_hold{[this] {
        if (m_onHold) m_onHold();
    }};
};

// The row of resource counters: shells (unless shells are off on this device), harvested trees
// and tidy weeks, each with its resource card as tooltip. With `onTap`, the shell counter is
// pressable and calls it. The counters wrap onto more lines when the width runs out (4 px apart
// with `onTap`, 12 px without, lines 4 px apart, each counter centred in its line); the row's
// height follows its width.
class GardenScoreRow : public QWidget {
    Q_OBJECT
public:
    // With `reads` the row reads the island itself whenever the controller notifies; otherwise
    // its owner hands it the score.
    explicit GardenScoreRow(std::function<void()> onTap = {}, bool reads = true, QWidget* parent = nullptr);
    void setScore(const GardenScore& score);
    void setScale(double scale);
    // All the counters on one line.
    QSize sizeHint() const override;
    // The widest counter.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void refresh();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // Where each counter stands at `width`, from the top of the first line; `height` gets the
    // height of all the lines.
    QList<QRect> arrange(int width, int* height) const;
    void place();

    std::function<void()> m_onTap;
    GardenScore m_score;
    QList<ScoreItem*> m_items;
    double m_scale = 1;
};

// The header floating over the garden's sky: the island's name (press to rename), the summary,
// the plant button, and the chips of resources, market and collection.
class GardenHeader : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QWidget* leading = nullptr;
        std::function<void()> onRename;
        std::function<void(IslandTab)> onIsland;
        std::function<void()> onPlant;
        std::function<void()> onSearch;
    };
    GardenHeader(const Args& args, QWidget* parent);
    // `score` has no shells while shells are off on this device.
    void set(const QString& islandName, const QString& summary, bool wide, int discovered, const GardenScore& score);
    // The scale the chips are drawn at to fit (1 when they fit).
    double chipScale() const { return m_chipScale; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

public:
    // Whether the header has a leading button to show: one hidden on purpose (the page carried
    // into the narrow shell, which has no sidebar to open) takes no room.
    static bool leadingShown(const QWidget* leading) {
        return leading && !(leading->isHidden() && leading->testAttribute(Qt::WA_WState_ExplicitShowHide));
    }

private:
    bool leadingShown() const { return leadingShown(m_args.leading); }
    void place();
    int topHeight() const;
    double chipScaleFor(int width) const;

    Args m_args;
    bool m_wide = true;
    bool m_shellsOn = true;
    QWidget* m_name;
    QWidget* m_summary;
    KitButton* m_search = nullptr;
    KitButton* m_plant;
    QWidget* m_resources;
    GardenScoreRow* m_score;
    QWidget* m_market;
    QWidget* m_collection;
    double m_chipScale = 1;
};

// The selected project's card: its tree and stage, the next task to do (with its check for
// editors), the thirst line, "Cosechar" for a ready project that the user may edit, and
// "Abrir proyecto".
class GardenPlantCard : public GlassPanel {
    Q_OBJECT
public:
    GardenPlantCard(std::function<void()> onOpen, std::function<void()> onClose, QWidget* parent);
    void set(const TaskList& project, bool south);
    const PlantCardModel& model() const { return m_model; }

private:
    void rebuild();

    std::function<void()> m_onOpen, m_onClose;
    TaskList m_project;
    QDateTime m_now;  // UTC: when the card was read
    bool m_south = false;
    PlantCardModel m_model;
    QWidget* m_body = nullptr;
};

}  // namespace verdanel
