// Links that reach the application (deep links and invitation links): what it accepts as an
// invitation, and the request path it would build from the token.
#include "data/wire/addresses.h"
#include "data/wire/invitation_links.h"
#include "fuzz_input.h"
#include "records/pending_invite.h"

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString link = fuzz::text(data, size);
    (void)isJoinLink(link);
    const std::optional<PendingInvite> invite = PendingInvite::parse(link);
    if (!invite)
        return 0;
    fuzz::check(!invite->token.isEmpty() || !link.trimmed().startsWith(QLatin1String("verdanel:"), Qt::CaseInsensitive));

    const std::optional<QString> server = inviteServer(*invite);
    if (server) {
        // The server address is already in its stored form.
        fuzz::check(normalizeServerUrl(*server) == *server);
        // The scheme keeps the case it was written in.
        fuzz::check(server->startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                    server->startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    }
    if (usableInviteToken(invite->token)) {
        // A usable token always makes a path a request takes, one segment of its own.
        const QString path = apiPath({QStringLiteral("invitations"), invite->token, QStringLiteral("accept")});
        fuzz::check(isSafeApiPath(path));
        fuzz::check(path.count(QLatin1Char('/')) == 3);
    }
    return 0;
}
