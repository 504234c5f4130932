#pragma once

#include "records/view_ref.h"
#include "ui/progress/achievements_model.h"
#include "ui/kit/tolva_type.h"
#include "ui/progress/progress_page_slots.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace verdanel {

class AchievementBadge;
class DioramaSwitch;
class ElidedLine;
class PixelProgress;
class PixelTile;
class ResourceIcon;
class TolvaCard;
class WrapLabel;

// A short text on a pixel chip's box, repainted in place when its text or colours change.
class ChipText : public QWidget {
    Q_OBJECT
public:
    explicit ChipText(QWidget* parent = nullptr);
    void set(const QString& text, const TextStyle& style, const QColor& box);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    TextStyle m_style;
    QColor m_box;
};

// One achievement: its badge, title, chip, description, the unlock line or the bar, and the
// shell reward. A tap (or Enter) calls `onTap`.
class AchievementCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit AchievementCard(QWidget* parent = nullptr);
    void setModel(const AchievementCardModel& model);
    const AchievementCardModel& model() const { return m_model; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    AchievementCardModel m_model;
    QWidget* m_body;
    AchievementBadge* m_badge;
    ElidedLine* m_title;
    ChipText* m_chip;
    WrapLabel* m_description;
    ElidedLine* m_done;
    PixelProgress* m_bar;
    QColor m_barColor;
    QHBoxLayout* m_bottom;
    QWidget* m_reward;
    QLabel* m_rewardCount;
};

// The "Logros" tab: the showcase header, the filter and the achievements by category. The filter
// lives as long as the tab (the page makes a new tab each time it is chosen).
class ProgressAchievementsTab : public QScrollArea {
    Q_OBJECT
public:
    explicit ProgressAchievementsTab(std::function<void(const ViewRef&)> onOpenView, QWidget* parent = nullptr);
    AchFilter filter() const { return m_filter; }
    void setFilter(AchFilter filter);
    const AchievementsModel& model() const { return m_model; }
    void refresh();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void arrangeFilter();
    void place();
    bool wideWindow() const;

    std::function<void(const ViewRef&)> m_onOpenView;
    AchFilter m_filter = AchFilter::all;
    AchievementsModel m_model;
    std::optional<bool> m_wide;
    QPointer<QWidget> m_window;

    QWidget* m_content;
    TolvaCard* m_header;
    QWidget* m_headerBody;
    QHBoxLayout* m_headerRow;
    PixelTile* m_tile = nullptr;
    std::optional<std::pair<bool, QRgb>> m_tileLook;
    ElidedLine* m_showcaseLabel;
    ChipText* m_showcaseTitle;
    QLabel* m_count;
    QVBoxLayout* m_headerColumn;
    PixelProgress* m_bar = nullptr;
    QColor m_barColor;
    DioramaSwitch* m_switch = nullptr;
    QHash<int, ElidedLine*> m_sectionLabels;  // by category
    QHash<QString, AchievementCard*> m_cards;
};

// Puts the tab in the progress page's "Logros" slot.
void fillAchievementsSlot(ProgressPageSlots& table);

}  // namespace verdanel
