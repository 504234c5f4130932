/*
 * Turns the text of a link into a server address and a token. The text is read as a URL, and its
 * scheme picks one of two forms: the app link names both values in its query, while a web link
 * holds the token in its last path segment and the server in what comes before. Both forms accept
 * only an http or https server with a host.
 */
#include "records/pending_invite.h"

#include <QUrl>
#include <QUrlQuery>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isWebScheme(const QString& scheme) { return scheme == "http"_L1 || scheme == "https"_L1; }

// Only a web address with a host is a server an invitation may point the app at.
bool isServerAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && isWebScheme(url.scheme().toLower()) && !url.host().isEmpty();
}

}  // namespace

std::optional<PendingInvite> PendingInvite::parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();

    if (scheme == "verdanel"_L1 && url.host() == "join"_L1) {
        const QUrlQuery query(url);
        if (!query.hasQueryItem(u"server"_s) || !query.hasQueryItem(u"token"_s)) return std::nullopt;
        const QString server = query.queryItemValue(u"server"_s, QUrl::FullyDecoded);
        const QString token = query.queryItemValue(u"token"_s, QUrl::FullyDecoded);
        if (token.isEmpty() || !isServerAddress(server)) return std::nullopt;
        return PendingInvite{server, token};
    }

    if (!isWebScheme(scheme) || url.host().isEmpty()) return std::nullopt;
    // Split the encoded path so an escaped '/' stays inside its segment.
    QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
    // An absolute path starts with a slash, so "/app/i/abc" splits into an empty piece, "app", "i"
    // and "abc"; the empty one goes.
    if (!segments.isEmpty() && segments.first().isEmpty()) segments.removeFirst();
    if (segments.size() < 2 || segments[segments.size() - 2] != "i"_L1) return std::nullopt;
    const QString token = QUrl::fromPercentEncoding(segments.last().toUtf8());

    segments.resize(segments.size() - 2);
    QUrl base = url;
    base.setScheme(scheme);
    // The segments are still percent-encoded; the default decoded mode would turn their "%" into
    // "%25".
    base.setPath(segments.isEmpty() ? QString() : u"/"_s + segments.join(u'/'), QUrl::TolerantMode);
    QString server = base.toString(QUrl::FullyEncoded);
    if (server.endsWith(u'/')) server.chop(1);
    if (server.endsWith(u'?')) server.chop(1);
    return PendingInvite{server, token};
}

}  // namespace verdanel
