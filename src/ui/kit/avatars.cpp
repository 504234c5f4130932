/*
 * Turns a profile's avatar address into a picture, loads it once per url and paints it over
 * initials or a glyph. avatarImage picks the route: https addresses get a plain request, server
 * paths go through the ApiClient. AvatarImages holds the state all avatars share, moving a url
 * from loading to either loaded or failed in finish and then signalling it. UserAvatar asks for
 * its picture when built and again when its url is announced. AvatarStack paints its members
 * itself with paintAvatar and asks the same cache.
 */
#include "ui/kit/avatars.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>
#include <QCoro/QCoroTask>
#include <cmath>

#include "core/stable_hash.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

// Applied twice: while a plain request is still arriving, and in finish to the complete bytes of
// either route.
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
constexpr int kFetchTimeoutMs = 20000;
const QString kServerApiRoot = QStringLiteral("/api/v1/");

// The parameters are taken by value because the coroutine outlives the call that starts it. `done`
// runs on every path, with empty bytes when the client is gone or the download throws, so the url
// always leaves the loading set.
QCoro::Task<> fetchThroughClient(QPointer<ApiClient> client, QString path, ApiQuery query,
                                 std::function<void(QByteArray)> done) {
    QByteArray bytes;
    try {
        if (client) bytes = co_await client->download(std::move(path), std::move(query));
    } catch (...) {
        bytes.clear();  // a failed load keeps the initials
    }
    done(bytes);
}

struct AvatarColours {
    QColor background, foreground;
};

// Pair 0 has no case of its own and takes the accent default.
AvatarColours coloursOf(const TolvaTokens& t, const QString& id) {
    switch (UserAvatar::colourPairOf(id)) {
    case 1: return {t.infoSoft, t.info};
    case 2: return {t.pinkSoft, t.pink};
    case 3: return {t.warnSoft, t.warn};
    default: return {t.accentSoft, t.accent};
    }
}

}  // namespace

// One avatar in `box` (a square of twice the radius).
void paintAvatar(QPainter& p, const QRectF& box, const Profile& profile, const std::optional<QImage>& picture,
                 const TolvaTokens& t) {
    // Sizes follow the radius: at radius 11 the glyph is 12.65 and the initials are 8.58.
    const double radius = box.width() / 2;
    const AvatarColours c = coloursOf(t, profile.id);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(c.background);
    p.drawEllipse(box);
    if (profile.isAgent()) {
        TolvaIcons::paint(p, box, IconGlyph{0xE763}, 1.15 * radius, c.foreground);
    } else {
        TextStyle s;
        s.font = makeFont({kFigtreeFamily}, 0.78 * radius, 600);
        s.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
        s.color = c.foreground;
        drawText(p, box, profile.initials(), s, {Qt::AlignCenter, 1, false});
    }
    // The initials are already painted here, so they stay visible until a picture exists and
    // through its transparent parts.
    if (picture && !picture->isNull()) {
        QPainterPath circle;
        circle.addEllipse(box);
        p.setClipPath(circle);
        // Scaled in device pixels to keep it sharp, with the shorter side filling the box. A 22 px
        // box at ratio 2 asks for 44 x 44, and a 100 x 50 picture becomes 88 x 44.
        const QImage scaled = picture->scaled(box.size().toSize() * p.device()->devicePixelRatioF(),
                                              Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QRectF src(QPointF(0, 0), scaled.size());
        const double side = std::min(src.width(), src.height());
        // The middle square is cut out: from 88 x 44 it starts at x = 22 and is 44 wide.
        src = QRectF((src.width() - side) / 2, (src.height() - side) / 2, side, side);
        p.drawImage(box, scaled, src);
    }
    p.restore();
}

// A missing property gives a null object, which qobject_cast passes on as null, as it does for an
// object of another type.
ApiClient* apiClientOf(const QWidget* context) {
    QObject* controller = AppScope::read(context);
    if (!controller) return nullptr;
    return qobject_cast<ApiClient*>(controller->property("apiClient").value<QObject*>());
}

// The prefix tests are case-sensitive. Strict parsing refuses malformed addresses instead of
// repairing them, and the result for a server path depends on the client found at the moment of
// the call.
std::optional<AvatarSource> avatarImage(const QWidget* context, const QString& url) {
    if (url.isEmpty()) return std::nullopt;
    if (url.startsWith(QLatin1String("https://"))) {
        const QUrl u(url, QUrl::StrictMode);
        if (!u.isValid() || u.host().isEmpty()) return std::nullopt;
        return AvatarSource{u, nullptr, {}, {}};
    }
    if (url.startsWith(QLatin1String("/api/"))) {
        ApiClient* client = apiClientOf(context);
        if (!client) return std::nullopt;
        // Only paths below the client's API root go through it (it prefixes "/api/v1").
        if (!url.startsWith(kServerApiRoot)) return std::nullopt;
        const QUrl relative(url, QUrl::StrictMode);
        if (!relative.isValid() || !relative.isRelative() || !relative.host().isEmpty()) return std::nullopt;
        AvatarSource s;
        // The absolute form is the key in the cache and in its signals; the request itself uses
        // `path` and `query`.
        s.url = QUrl(client->absolute(url));
        s.client = client;
        // Keeps the root's last slash: the root has 8 characters, so dropping 7 turns
        // "/api/v1/users/x/avatar" into "/users/x/avatar".
        s.path = relative.path(QUrl::FullyEncoded).mid(kServerApiRoot.size() - 1);
        for (const auto& [k, v] : QUrlQuery(relative).queryItems(QUrl::FullyDecoded)) s.query.append({k, v});
        return s;
    }
    return std::nullopt;
}

// Created on first use and never deleted, so widgets destroyed late in the run can still reach it.
AvatarImages& AvatarImages::instance() {
    static AvatarImages* images = new AvatarImages;
    return *images;
}

// A url is looked up as loaded, then as failed or loading, and only an unknown one starts a
// request. Callers that got nothing wait for `loaded` and ask again.
std::optional<QImage> AvatarImages::image(const AvatarSource& source) {
    const QUrl& url = source.url;
    if (auto it = m_images.constFind(url); it != m_images.constEnd()) return *it;
    if (m_failed.contains(url) || m_loading.contains(url)) return std::nullopt;
    // Marked before the request starts, so further avatars with the same url join this load.
    m_loading.insert(url);
    QPointer<AvatarImages> self(this);
    // Holds its own copy of the url, since `source` may be gone when the bytes arrive.
    auto done = [self, url](QByteArray bytes) {
        if (self) self->finish(url, bytes);
    };
    if (source.client) {
        fetchThroughClient(source.client, source.path, source.query, done);
        return std::nullopt;
    }
    if (!m_nam) m_nam = new QNetworkAccessManager(this);
    QNetworkRequest req(url);
    // No headers of ours; redirects only to addresses as safe as this one.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(kFetchTimeoutMs);
    QNetworkReply* reply = m_nam->get(req);
    // Aborting makes the reply finish with an error, so an oversized picture ends as a failed load
    // through the handler below.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxPictureBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 ? reply->readAll()
                                                                                          : QByteArray());
    });
    return std::nullopt;
}

// Both routes end here. The tables are updated before the signal goes out, because UserAvatar
// calls image() again from its slot and must find the picture.
void AvatarImages::finish(const QUrl& url, const QByteArray& bytes) {
    m_loading.remove(url);
    QImage image;
    // Bytes that can't be decoded leave the image null and count as a failure, just like empty or
    // oversized ones.
    if (!bytes.isEmpty() && bytes.size() <= kMaxPictureBytes) image.loadFromData(bytes);
    if (image.isNull()) {
        m_failed.insert(url);
        emit failed(url);
        return;
    }
    m_images.insert(url, image);
    emit loaded(url);
}

UserAvatar::UserAvatar(const Profile& profile, double radius, QWidget* parent)
    : QWidget(parent), m_profile(profile), m_radius(radius) {
    const int side = int(std::ceil(2 * radius));
    setFixedSize(side, side);
    setAccessibleName(profile.displayName);
    // The source is settled once, here; a client that appears later does not change it for this
    // widget.
    m_source = avatarImage(this, profile.avatarUrl.value_or(QString()));
    connect(&AvatarImages::instance(), &AvatarImages::loaded, this, [this](const QUrl& url) {
        if (m_source && m_source->url == url) refreshPicture();
    });
    refreshPicture();
}

// The absolute value keeps the index from going negative: a hash of -6 gives 6 % 4 = 2, the pink
// pair.
int UserAvatar::colourPairOf(const QString& profileId) { return int(std::llabs(stableHash(profileId)) % 4); }

QSize UserAvatar::sizeHint() const {
    const int side = int(std::ceil(2 * m_radius));
    return {side, side};
}

void UserAvatar::refreshPicture() {
    if (!m_source) return;
    m_picture = AvatarImages::instance().image(*m_source);
    update();
}

// Uses the exact diameter, not rect(), which is rounded up: radius 11.25 paints 22.5 in a 23 px
// widget.
void UserAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAvatar(p, QRectF(0, 0, 2 * m_radius, 2 * m_radius), m_profile, m_picture, TolvaTokens::of(this));
}

namespace {

constexpr double kStackStep = 18, kStackHeight = 25, kRing = 2;

}  // namespace

AvatarStack::AvatarStack(const QList<Profile>& profiles, double radius, QWidget* parent)
    : QWidget(parent), m_radius(radius) {
    const int shown = int(std::min<qsizetype>(profiles.size(), 3));
    // The "+n" circle counts as an item: 5 profiles give 3 avatars, 4 items and "+2", hence a
    // width of 3 x 18 + 25 = 79.
    m_items = shown + (profiles.size() > 3 ? 1 : 0);
    if (profiles.size() > 3) m_more = QStringLiteral("+%1").arg(profiles.size() - 3);
    // Must follow m_items, which sizeHint reads.
    setFixedSize(sizeHint());
    // The avatars are painted by the stack (so each ring overlaps the one before); hidden
    // children keep their pictures loading.
    for (int i = 0; i < shown; ++i) {
        auto* a = new UserAvatar(profiles[i], radius, this);
        a->hide();
        connect(&AvatarImages::instance(), &AvatarImages::loaded, this, [this] { update(); });
    }
}

QSize AvatarStack::sizeHint() const {
    if (m_items == 0) return {0, int(kStackHeight)};
    return {int((m_items - 1) * kStackStep + kStackHeight), int(kStackHeight)};
}

void AvatarStack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const TolvaTokens t = TolvaTokens::of(this);
    // Direct children come in creation order, so avatars[i] belongs to profile i. Raising a child
    // or adding another UserAvatar would break that match.
    const QList<UserAvatar*> avatars = findChildren<UserAvatar*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < m_items; ++i) {
        const double side = 2 * m_radius + 2 * kRing;
        // At radius 11 a ring is 26 wide and the next starts 18 further on, covering 8 px of the
        // one before.
        const QRectF ring(i * kStackStep, 0, side, side);
        p.setPen(Qt::NoPen);
        p.setBrush(t.bg);
        p.drawEllipse(ring);
        const QRectF box = ring.adjusted(kRing, kRing, -kRing, -kRing);
        if (i < avatars.size()) {
            const UserAvatar* a = avatars[i];
            std::optional<QImage> picture;
            if (auto src = avatarImage(this, a->profile().avatarUrl.value_or(QString())))
                picture = AvatarImages::instance().image(*src);
            paintAvatar(p, box, a->profile(), picture, t);
        } else {
            p.setBrush(t.panel);
            p.drawEllipse(box);
            TextStyle s;
            s.font = makeFont({kFigtreeFamily}, 8.25, 600);
            s.color = t.inkMuted;
            drawText(p, box, m_more, s, {Qt::AlignCenter, 1, false});
        }
    }
}

}  // namespace verdanel
