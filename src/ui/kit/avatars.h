#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "data/api_client.h"
#include "records/account.h"
#include "ui/kit/design_tokens.h"

class QNetworkAccessManager;

namespace verdanel {

// Where an avatar picture comes from. A picture on the user's own server is fetched through
// its ApiClient, which adds the authorisation and never follows a redirect to another host;
// any other picture is fetched without headers.
struct AvatarSource {
    QUrl url;                    // the address, for display and caching
    QPointer<ApiClient> client;  // set: fetch `path` and `query` through this client
    QString path;                // below the client's API root ("/users/x/avatar")
    ApiQuery query;

    bool authorised() const { return !client.isNull(); }
};

// The API client the application scope's controller offers (its "apiClient" property, an
// ApiClient*), or null when signed out or outside a scope.
ApiClient* apiClientOf(const QWidget* context);

// An avatar address as a source: none for an empty address; an "https://" address as it is;
// a server path "/api/v1/..." through the signed-in client (none while signed out); anything
// else (plain "http://" included) none.
std::optional<AvatarSource> avatarImage(const QWidget* context, const QString& url);

// Loaded avatar pictures, shared by every avatar. A failed load is remembered and not retried
// in this run.
class AvatarImages : public QObject {
    Q_OBJECT
public:
    static AvatarImages& instance();

    // The picture when loaded; otherwise starts loading it (once) and returns nothing.
    std::optional<QImage> image(const AvatarSource& source);
    bool hasFailed(const QUrl& url) const { return m_failed.contains(url); }

signals:
    void loaded(const QUrl& url);
    void failed(const QUrl& url);

private:
    void finish(const QUrl& url, const QByteArray& bytes);

    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_loading;
    QSet<QUrl> m_failed;
    QPointer<QNetworkAccessManager> m_nam;
};

// One avatar painted in `box` (a square of twice the radius): the initials or the agent glyph on
// the profile's colour pair, the picture over it when given.
void paintAvatar(QPainter& p, const QRectF& box, const Profile& profile, const std::optional<QImage>& picture,
                 const TolvaTokens& t);

// A user's round avatar: initials (or the agent glyph) on one of four colour pairs picked by
// the profile id, with the picture drawn over it once it has loaded.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    UserAvatar(const Profile& profile, double radius, QWidget* parent = nullptr);
    const Profile& profile() const { return m_profile; }
    // Index 0..3 of the colour pair: (accentSoft, accent), (infoSoft, info), (pinkSoft, pink),
    // (warnSoft, warn).
    static int colourPairOf(const QString& profileId);
    bool hasPicture() const { return m_picture.has_value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshPicture();
    Profile m_profile;
    double m_radius;
    std::optional<AvatarSource> m_source;
    std::optional<QImage> m_picture;
};

// Up to three avatars of radius 11 overlapping by 18, then a "+n" circle for the rest; each
// on a `bg` ring. 25 high and (items - 1) x 18 + 25 wide.
class AvatarStack : public QWidget {
    Q_OBJECT
public:
    explicit AvatarStack(const QList<Profile>& profiles, double radius = 11, QWidget* parent = nullptr);
    int itemCount() const { return m_items; }
    // The "+n" text, empty when every profile has its avatar.
    QString moreText() const { return m_more; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
    int m_items = 0;
    QString m_more;
};

}  // namespace verdanel
