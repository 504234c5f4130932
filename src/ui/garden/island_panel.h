#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "garden/model/island_panel.h"

class QScrollArea;
class QVBoxLayout;

namespace verdanel {

class Route;

// Where shells are spent: the market (works, animals and the sailboat's expedition), the tree
// collection and the rules of how shells are earned, one tab per opening. It keeps only the
// market's group and selection; everything it shows is read again whenever the controller
// notifies.
class IslandPanel : public QWidget {
    Q_OBJECT
public:
    IslandPanel(IslandTab tab, std::optional<QString> focus, bool inSheet, QWidget* parent = nullptr);

    // The tab shown: the collection while shells are off.
    IslandTab tab() const { return m_shown; }
    const MarketState& state() const { return m_state; }
    const std::optional<QString>& focus() const { return m_focus; }
    void setState(const MarketState& state);
    bool inSheet() const { return m_inSheet; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The height the panel wants at `width` (title and content, nothing scrolled away).
    int naturalHeight(int width) const;

private:
    void refresh();
    void rebuild();
    QWidget* titleRow();
    QWidget* wallet();
    QWidget* groups();
    QWidget* market();
    QWidget* expedition();
    QWidget* collection();
    QWidget* rules();
    void scrollToFocus();

    IslandTab m_tab;
    IslandTab m_shown;
    std::optional<QString> m_focus;
    bool m_inSheet;
    MarketState m_state;
    bool m_shellsOn = true;
    Isla m_isla = Isla({}, {}, {}, {});
    GardenAmbience m_ambience;
    QVBoxLayout* m_fixed = nullptr;
    QWidget* m_fixedBox = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_focusCard;
    bool m_scrolledOnce = false;
    int m_scrollTries = 0;
};

// Opens the island panel on `tab`, scrolled to `focus`'s card when given: a 640-wide dialog from
// 760 wide (as high as the window less 64, at most 700), a draggable bottom sheet below that.
// `done` runs once when it is closed. The window's width crossing 760 while it is open takes the
// panel into the other form, on the same tab and with the same choice in the market.
Route* showIslandPanel(QWidget* context, IslandTab tab, std::optional<QString> focus = std::nullopt,
                       std::function<void()> done = {});

}  // namespace verdanel
