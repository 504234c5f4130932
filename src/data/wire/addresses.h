#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace verdanel {

// Query parameters in the order they are sent.
using ApiQuery = QList<std::pair<QString, QString>>;

// "k=v&k2=v2" with everything but the unreserved characters percent-encoded ('+', '&', '=' and
// blanks included): a query string, or an application/x-www-form-urlencoded body.
QByteArray encodeQuery(const ApiQuery& query);

// Builds a request path from segments, each percent-encoded as exactly one segment
// ({"lists", id, "members"} -> "/lists/<id>/members"). Returns an empty text when a segment is
// empty, "." or "..", which requests then refuse.
QString apiPath(const QStringList& segments);

// A path a request may carry: "/seg/seg" with no empty segment, no "." or ".." (also when
// percent-encoded), only characters that may stand in a path, and well-formed percent escapes.
bool isSafeApiPath(const QString& path);

// The stored form of a typed server address: trimmed, given a scheme when it has none (http only for
// localhost and local IPv4 literals, https otherwise) and without trailing slashes.
QString normalizeServerUrl(const QString& text);

// Exactly "localhost", or an IPv4 literal in 127/8, 10/8 or 192.168/16: the only hosts reached over http.
bool isLocalHttpHost(const QString& host);

}  // namespace verdanel
