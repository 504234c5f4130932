#pragma once

#include "records/pending_invite.h"

#include <QString>
#include <optional>

namespace verdanel {

// A link the application acts on as an invitation: the verdanel scheme with the host "join".
// Other links that reach the application are ignored.
bool isJoinLink(const QString& uri);

// A token that can only ever be one path segment of its own: never empty, "." or "..", and
// without control characters (it is percent-encoded as one segment as well).
bool usableInviteToken(const QString& token);

// The normalised http(s) address of an invitation's server, or nothing.
std::optional<QString> inviteServer(const PendingInvite& invite);

}  // namespace verdanel
