#pragma once

#include <QString>
#include <optional>

namespace verdanel {

// The invitation an invitation link carries.
struct PendingInvite {
    QString server;
    QString token;

    // Reads "verdanel://join?server=<url>&token=<token>" or an http(s) link whose path ends in
    // "/i/<token>" (the server being the link without those two segments). Anything else, an
    // empty token in the app link, or a server that is not an http or https address with a host,
    // gives no invitation.
    static std::optional<PendingInvite> parse(const QString& text);
};

}  // namespace verdanel
