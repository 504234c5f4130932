/*
 * Recognises join links by parsed scheme and host, screens a token's characters, and passes an
 * invitation's server on only once its normalised address proves to be http or https with a host.
 */
#include "data/wire/invitation_links.h"

#include "data/wire/addresses.h"

#include <QUrl>

namespace verdanel {

bool isJoinLink(const QString& uri) {
    const QUrl url(uri);
    return url.scheme() == QLatin1String("verdanel") && url.host() == QLatin1String("join");
}

bool usableInviteToken(const QString& token) {
    if (token.isEmpty() || token == QLatin1String(".") || token == QLatin1String("..")) return false;
    for (const QChar c : token)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return false;
    return true;
}

std::optional<QString> inviteServer(const PendingInvite& invite) {
    const QString server = normalizeServerUrl(invite.server);
    const QUrl url(server, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return std::nullopt;
    return server;
}

}  // namespace verdanel
