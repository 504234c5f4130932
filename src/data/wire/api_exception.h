#pragma once

#include <QString>
#include <exception>
#include <string>

namespace verdanel {

// The one failure type of the server client. `message` is a complete Spanish sentence that screens
// show unchanged; `status` is the HTTP status, 0 when no usable answer came back.
class ApiException : public std::exception {
public:
    ApiException() = default;
    ApiException(int status, QString error, QString message);

    int status() const { return m_status; }
    const QString& error() const { return m_error; }
    const QString& message() const { return m_message; }
    // A transport failure (no answer at all): the sync engine shows "offline" instead of "error".
    bool isNetwork() const { return m_status == 0 && m_error == QLatin1String("network"); }

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_status = 0;
    QString m_error;
    QString m_message;
    std::string m_what;
};

namespace apitext {
inline const QString noResponse = QStringLiteral("El servidor no responde. Comprueba tu conexión.");
inline const QString noConnection = QStringLiteral("No hay conexión con el servidor.");
inline const QString noSecureConnection =
    QStringLiteral("No se pudo establecer una conexión segura con el servidor.");
inline const QString notVerdanel = QStringLiteral("Esta dirección no parece un servidor de Verdanel.");
inline const QString sessionExpired = QStringLiteral("Sesión caducada");
inline const QString badAddress = QStringLiteral("La dirección del servidor no es válida.");
inline const QString insecureAddress =
    QStringLiteral("Esta dirección necesita https: solo se admite http en la red local.");
inline const QString badPath = QStringLiteral("No se pudo construir la petición al servidor.");
inline const QString tooSlow = QStringLiteral("El servidor tarda demasiado en responder. Vuelve a intentarlo.");
inline const QString answerTooLarge = QStringLiteral("La respuesta del servidor es demasiado grande.");
}  // namespace apitext

// "Error del servidor (500)."
QString serverErrorText(int status);

// The message to show for a failure: an ApiException's own sentence, else `fallback` (the failure
// itself is printed as a debug line "error: ...").
QString errorText(const std::exception& error, const QString& fallback);
QString errorText(const std::exception_ptr& error, const QString& fallback);

}  // namespace verdanel
