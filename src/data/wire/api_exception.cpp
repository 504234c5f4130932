/*
 * Turns failures into the sentence a screen shows. The exception_ptr overload of errorText
 * rethrows what it holds and hands standard exceptions to the other overload, which picks between
 * the failure's own message and the fallback.
 */
#include "data/wire/api_exception.h"

#include <QDebug>

namespace verdanel {

ApiException::ApiException(int status, QString error, QString message)
    : m_status(status), m_error(std::move(error)), m_message(std::move(message)) {
    // Code and status only: messages may quote server text, which stays out of logs and crash reports.
    m_what = "ApiException(" + std::to_string(m_status) + ", " + m_error.toStdString() + ")";
}

QString serverErrorText(int status) {
    return QStringLiteral("Error del servidor (%1).").arg(status);
}

QString errorText(const std::exception& error, const QString& fallback) {
    // An ApiException returns here, before the debug line.
    if (const auto* api = dynamic_cast<const ApiException*>(&error)) return api->message();
    qDebug().noquote() << "error: " + QString::fromLocal8Bit(error.what());
    return fallback;
}

QString errorText(const std::exception_ptr& error, const QString& fallback) {
    if (!error) return fallback;
    try {
        // Rethrowing is how the held exception's type is recovered; both handlers return, so
        // nothing escapes.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e, fallback);
    } catch (...) {
        qDebug().noquote() << "error: unknown failure";
        return fallback;
    }
}

}  // namespace verdanel
