/*
 * Holds the shared log line for failed link registration and a test registrar that records paths,
 * or throws while `failing` is set.
 */
#include "platform/deep_link_platform.h"

#include <QDebug>
#include <stdexcept>

namespace verdanel {

void reportSchemeFailure(const QString& error) {
    qDebug().noquote() << "no se pudo registrar verdanel://: " + error;
}

void FakeSchemeRegistrar::registerScheme(const QString& executablePath) {
    if (failing) throw std::runtime_error("registro de prueba no disponible");
    registeredPaths << executablePath;
}

}  // namespace verdanel
