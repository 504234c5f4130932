/*
 * Buffers incoming URIs until `markReady`, then forwards them as `link` signals; `init` first
 * drains what the source holds, then subscribes.
 */
#include "services/deep_links.h"

namespace verdanel {

DeepLinks::DeepLinks(SchemeRegistrar& registrar, LinkSource& source, QObject* parent)
    : QObject(parent), m_registrar(registrar), m_source(source) {}

void DeepLinks::init(const QString& executablePath) {
    try {
        m_registrar.registerScheme(executablePath);
    } catch (const std::exception& e) {
        reportSchemeFailure(QString::fromUtf8(e.what()));
    }
    // A repeated `init` registers the scheme again but must not connect twice, or one link would
    // be emitted twice.
    if (m_listening) return;
    m_listening = true;
    for (const QString& uri : m_source.takeReceivedLinks()) onLink(uri);
    connect(&m_source, &LinkSource::linkReceived, this, &DeepLinks::onLink);
    connect(&m_source, &LinkSource::activationRequested, this, &DeepLinks::activationRequested);
}

void DeepLinks::markReady() {
    m_ready = true;
    // Emptied before emitting, so a slot that calls `markReady` again repeats nothing.
    const QStringList buffered = std::exchange(m_buffer, {});
    for (const QString& uri : buffered) emit link(uri);
}

void DeepLinks::onLink(const QString& uri) {
    if (m_ready)
        emit link(uri);
    else
        m_buffer << uri;
}

}  // namespace verdanel
