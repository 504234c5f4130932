#pragma once

#include "platform/deep_link_platform.h"

#include <QObject>
#include <QStringList>

namespace verdanel {

// Registers the verdanel: scheme and delivers incoming links to the controller. Links that
// arrive before `markReady` are held back and delivered, in arrival order, when it is called.
class DeepLinks : public QObject {
    Q_OBJECT
public:
    DeepLinks(SchemeRegistrar& registrar, LinkSource& source, QObject* parent = nullptr);

    // Registers the scheme for `executablePath` (failures are printed and tolerated), then takes
    // the links the source already holds (the start link) and listens for more.
    void init(const QString& executablePath);
    void markReady();
    bool isReady() const { return m_ready; }

signals:
    // The stream of incoming links; reaches the listeners connected at the time.
    void link(const QString& uri);
    // Another start asked the running instance to come to the front.
    void activationRequested();

private:
    void onLink(const QString& uri);

    SchemeRegistrar& m_registrar;
    LinkSource& m_source;
    bool m_ready = false;
    bool m_listening = false;
    QStringList m_buffer;
};

}  // namespace verdanel
