/*
 * Draws a round avatar that works as a button and opens the avatar editor. Three layers make it
 * up: the button paints nothing itself, a UserAvatar child shows the picture, and a cover child
 * above it paints the scrim and the badge from the button's hover state. Both children let the
 * mouse through, so hover and clicks reach the button. A hover change repaints the cover alone,
 * while a changed profile replaces the avatar child beneath it.
 */
#include "ui/shell/editable_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/avatars.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/shadows.h"
#include "ui/kit/tolva_icons.h"
#include "ui/shell/home_slots.h"

namespace verdanel {

namespace {

// Paints the scrim and the badge over the avatar, which is a child of its own underneath.
class AvatarCover : public QWidget {
public:
    explicit AvatarCover(EditableAvatar* owner) : QWidget(owner), m_owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        const double r = m_owner->radius();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (m_owner->isHovered()) {
            p.setBrush(t.scrim);
            p.drawEllipse(QRectF(2, 2, 2 * r, 2 * r));
        }
        if (!m_owner->badgeShown()) return;
        const QRectF badge = m_owner->badgeRect();
        paintShadows(p, badge, badge.width() / 2, t.small);
        p.setBrush(t.card);
        p.setPen(QPen(t.border, 1));
        // A stroke is centred on its path, so the half-pixel inset keeps the 1 px border inside
        // the badge's rect.
        p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
        TolvaIcons::paint(p, badge, glyph::kCamera, 0.42 * r, t.inkMuted);
    }

private:
    EditableAvatar* m_owner;
};

}  // namespace

EditableAvatar::EditableAvatar(double radius, bool badgeOnHoverOnly, QWidget* parent)
    : QAbstractButton(parent), m_radius(radius), m_badgeOnHoverOnly(badgeOnHoverOnly) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(QStringLiteral("Cambiar foto")));
    setAccessibleName(QStringLiteral("Cambiar foto"));
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    m_cover = new AvatarCover(this);
    m_cover->setGeometry(rect());
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The slot is looked up at each click, so it may be filled after this button is built;
        // while it is empty a click does nothing.
        if (auto& slot = homeSlots().showAvatarEditor) slot(this);
    });
}

// Leaves 2 px around the diameter on each side and rounds to whole pixels: a radius of 20 gives 4
// + 40 = 44.
int EditableAvatar::side() const { return 4 + int(std::lround(2 * m_radius)); }

QSize EditableAvatar::sizeHint() const { return {side() + 1, side() + 1}; }

QRectF EditableAvatar::badgeRect() const {
    const double d = 0.78 * m_radius;
    const double edge = side() + 1;
    return {edge - d, edge - d, d, d};
}

void EditableAvatar::setProfile(const Profile& profile) {
    // `m_avatar` is null until the first call, so the first profile is built even if it equals the
    // default one.
    const bool same = m_avatar && m_profile.id == profile.id && m_profile.displayName == profile.displayName &&
                      m_profile.avatarUrl == profile.avatarUrl;
    m_profile = profile;
    if (same) return;
    delete m_avatar;
    m_avatar = new UserAvatar(profile, m_radius, this);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int d = side() - 4;
    m_avatar->setGeometry(2, 2, d, d);
    m_avatar->show();
    // A new child is stacked above its siblings and would hide the scrim and badge.
    m_cover->raise();
}

void EditableAvatar::setHovered(bool hovered) {
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    m_cover->update();
}

// QAbstractButton leaves this pure virtual, so it must be defined even though the children do the
// drawing.
void EditableAvatar::paintEvent(QPaintEvent*) {}

void EditableAvatar::enterEvent(QEnterEvent* e) {
    setHovered(true);
    QAbstractButton::enterEvent(e);
}

void EditableAvatar::leaveEvent(QEvent* e) {
    setHovered(false);
    QAbstractButton::leaveEvent(e);
}

}  // namespace verdanel
