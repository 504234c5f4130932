#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "records/account.h"

namespace verdanel {

class UserAvatar;

// The signed-in user's avatar that opens the avatar editor (home's `showAvatarEditor` slot) on a
// tap: a square of 4 + 2 x radius with the avatar in its centre, a scrim over it while the
// pointer is over it, and a camera badge at its bottom-right corner, always or only while
// hovered. The badge reaches one pixel past the square, so the widget is one pixel larger.
class EditableAvatar : public QAbstractButton {
    Q_OBJECT
public:
    EditableAvatar(double radius, bool badgeOnHoverOnly, QWidget* parent = nullptr);

    // Shows `profile`; the avatar is rebuilt only when its id, name or address changed.
    void setProfile(const Profile& profile);
    const Profile& profile() const { return m_profile; }

    bool isHovered() const { return m_hovered; }
    bool badgeShown() const { return m_hovered || !m_badgeOnHoverOnly; }
    double radius() const { return m_radius; }
    // The side of the square the avatar is centred in.
    int side() const;
    // Where the badge is drawn, in the widget's coordinates.
    QRectF badgeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void setHovered(bool hovered);

    double m_radius;
    bool m_badgeOnHoverOnly;
    bool m_hovered = false;
    Profile m_profile;
    QPointer<UserAvatar> m_avatar;
    QWidget* m_cover;  // the scrim and the badge, above the avatar
};

}  // namespace verdanel
