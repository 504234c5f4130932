#include "data/wire/answers.h"

#include "data/wire/api_exception.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

namespace verdanel {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One JSON value of any kind from `bytes`, or Null with `error` set.
QJsonValue parseValue(const QByteArray& bytes, QJsonParseError& error) {
    qsizetype first = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) first = 3;  // a byte order mark, which the parser skips too
    while (first < bytes.size() && isJsonSpace(bytes[first])) ++first;
    error.error = QJsonParseError::NoError;
    if (first == bytes.size()) return QJsonValue(QJsonValue::Null);
    if (bytes[first] == '{' || bytes[first] == '[') {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Null);
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    // A bare number, string, true, false or null: the parser takes only objects and arrays at the
    // top, so the value is read as the one element of an array. Such answers are short.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() - first + 2);
    wrapped.append('[').append(QByteArrayView(bytes).sliced(first)).append(']');
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Null);
    const QJsonArray array = doc.array();
    if (array.size() != 1) {
        error.error = QJsonParseError::GarbageAtEnd;
        return QJsonValue(QJsonValue::Null);
    }
    return array.at(0);
}

}  // namespace

QByteArray withMalformedUtf8Replaced(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8(); }

QJsonValue decodeAnswer(const QByteArray& body) {
    QJsonParseError error;
    const QJsonValue value = parseValue(body, error);
    if (error.error != QJsonParseError::IllegalUTF8String) return value;
    // Malformed UTF-8 reads with replacement characters instead of failing the answer.
    return parseValue(withMalformedUtf8Replaced(body), error);
}

void raiseForStatus(int status, const QJsonValue& decoded) {
    if (decoded.isObject()) {
        const QJsonObject o = decoded.toObject();
        const QJsonValue message = o.value(QLatin1String("message"));
        if (message.isString()) {
            const QJsonValue error = o.value(QLatin1String("error"));
            throw ApiException(status, error.isString() ? error.toString() : QStringLiteral("error"),
                               message.toString());
        }
    }
    throw ApiException(status, QStringLiteral("http_%1").arg(status),
                       status == 404 ? apitext::notVerdanel : serverErrorText(status));
}

QJsonValue readAnswer(int status, const QByteArray& body) {
    QJsonValue decoded = decodeAnswer(body);
    if (status < 200 || status > 299) raiseForStatus(status, decoded);
    return decoded;
}

QJsonObject requireObject(const QJsonValue& value) {
    if (!value.isObject()) throw BadAnswer("the server's answer is not a JSON object");
    return value.toObject();
}

QJsonArray pushResults(const QJsonObject& answer, qsizetype sent) {
    const QJsonValue results = answer.value(QLatin1String("results"));
    if (!results.isArray()) throw BadAnswer("the push answer has no results");
    const QJsonArray array = results.toArray();
    if (array.size() < sent) throw BadAnswer("the push answer has fewer results than mutations sent");
    return array;
}

}  // namespace verdanel
