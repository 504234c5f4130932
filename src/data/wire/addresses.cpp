/*
 * Encodes and checks the parts of a request address: query, path and server address. The functions
 * keep no state. apiPath escapes raw segments, while isSafeApiPath judges a path already joined,
 * so whatever non-empty path the first builds passes the second. normalizeServerUrl asks
 * isLocalHttpHost which scheme to put before an address typed without one.
 */
#include "data/wire/addresses.h"

#include <QRegularExpression>
#include <QUrl>
#include <cctype>

namespace verdanel {

QByteArray encodeQuery(const ApiQuery& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        // Each pair adds at least '=', so even an empty key and value get a separator after them.
        if (!out.isEmpty()) out += '&';
        // Everything but the unreserved characters is escaped: '+', '&', '=' and blanks included.
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

namespace {

bool isPathChar(QChar c) {
    // Tested before the narrowing below, which would turn U+0141 into 'A'.
    if (c.unicode() > 0x7e) return false;
    const char a = char(c.unicode());
    if ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')) return true;
    return QByteArrayView("-._~!$&'()*+,;=:@%").contains(a);
}

}  // namespace

bool isSafeApiPath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return false;
    // "/" and "/a/" both yield an empty segment here and are refused.
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const QString& s : segments) {
        if (s.isEmpty()) return false;
        for (int i = 0; i < s.size(); ++i) {
            if (!isPathChar(s[i])) return false;
            if (s[i] == QLatin1Char('%')) {
                if (i + 2 >= s.size() || !isxdigit(s[i + 1].toLatin1()) || !isxdigit(s[i + 2].toLatin1()))
                    return false;
            }
        }
        // Decoded once: "%2e%2E" becomes ".." and is refused, while "%252e" becomes the plain text
        // "%2e" and passes.
        const QByteArray decoded = QByteArray::fromPercentEncoding(s.toLatin1());
        if (decoded == "." || decoded == "..") return false;
    }
    return true;
}

QString apiPath(const QStringList& segments) {
    QString out;
    for (const QString& s : segments) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return {};
        out += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
    }
    return out;
}

QString normalizeServerUrl(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return s;
    if (!s.contains(QLatin1String("://"))) {
        // Only a local host is offered plain http: the host is read up to the port, path or query.
        const qsizetype end = s.indexOf(QRegularExpression(QStringLiteral("[:/?#]")));
        // "localhost:8080/x" is cut to "localhost" and gets http; "example.com" gets https.
        const QString host = end < 0 ? s : s.left(end);
        s.prepend(isLocalHttpHost(host) ? QLatin1String("http://") : QLatin1String("https://"));
    }
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
}

bool isLocalHttpHost(const QString& host) {
    if (host == QLatin1String("localhost")) return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    int bytes[4];
    for (int i = 0; i < 4; ++i) {
        const QString& p = parts[i];
        // Three digits at most keep toInt from overflowing.
        if (p.isEmpty() || p.size() > 3) return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        bytes[i] = p.toInt();
        if (bytes[i] > 255) return false;
    }
    return bytes[0] == 127 || bytes[0] == 10 || (bytes[0] == 192 && bytes[1] == 168);
}

}  // namespace verdanel
