#pragma once

#include "core/achievements.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/pixel_art.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace verdanel {

// An achievement drawn as a square pixel tile: the 12 x 12 picture of its art in the theme's
// colours, on a tile framed in its tier's colour; greyed and faded on a neutral tile while locked.

// The picture of an art: 12 rows of 12 characters, "." (and any character its colours lack)
// transparent.
const PixelBitmap& achievementBitmap(AchievementArt art);

// The colours of an art's characters, taken from `tokens`.
PixelPalette achievementColors(AchievementArt art, const TolvaTokens& tokens);

// The frame of an achieved badge: gold for tier 3, silver for 2, bronze for any other.
QColor tierColor(int tier, const TolvaTokens& tokens);

// Pixels per picture pixel on a tile of `size`: floor((size - 12) / 12), within 1..8.
int achievementBadgeScale(double size);

// Paints the badge of `def` as a `size` x `size` tile with its top-left corner at `topLeft`.
void paintAchievementBadge(QPainter& p, QPointF topLeft, double size, const AchievementDef& def, bool unlocked,
                           const TolvaTokens& tokens);

// The badge as a widget of `size` x `size`, in the current theme's colours.
class AchievementBadge : public QWidget {
    Q_OBJECT
public:
    AchievementBadge(AchievementDef def, bool unlocked, double size, QWidget* parent = nullptr);
    void set(const AchievementDef& def, bool unlocked);
    const AchievementDef& def() const { return m_def; }
    bool isUnlocked() const { return m_unlocked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    AchievementDef m_def;
    bool m_unlocked;
    double m_size;
};

}  // namespace verdanel
