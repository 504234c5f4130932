#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <stdexcept>

namespace verdanel {

// An answer whose status was fine but whose content the caller cannot use (a reply that must be an
// object and is not, a push answer without a result per mutation). Not an ApiException: the sync
// engine shows its own sentence for it.
class BadAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes with every malformed UTF-8 sequence replaced by U+FFFD, as QString::fromUtf8 reads it.
QByteArray withMalformedUtf8Replaced(const QByteArray& bytes);

// An answer body as the client reads it: empty or blank is Null, malformed JSON is Null, any JSON
// value stands at the top level. The bytes are parsed where they lie (no UTF-16 text in between);
// only a body with malformed UTF-8 inside a string is read again with replacement characters.
QJsonValue decodeAnswer(const QByteArray& body);

// The ApiException of a status outside 200-299, from the decoded body: the server's "error" and
// "message" when it sent a message, else "http_<status>" with a sentence of ours.
[[noreturn]] void raiseForStatus(int status, const QJsonValue& decoded);

// The decoded body of a 2xx answer; raises for any other status.
QJsonValue readAnswer(int status, const QByteArray& body);

// The reply of a pull, a push or a sign-in call, which must be a JSON object (BadAnswer otherwise).
QJsonObject requireObject(const QJsonValue& value);

// The "results" of a push answer, one per mutation sent, in the order sent; BadAnswer when they are
// missing, not an array or fewer than `sent`: nothing says then that the server kept the batch.
QJsonArray pushResults(const QJsonObject& answer, qsizetype sent);

}  // namespace verdanel
