#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace verdanel {

// Makes this program the handler of verdanel:// links for the current user. Called at every start;
// throws std::exception for a failure known at once, prints later ones with the same prefix.
class SchemeRegistrar {
public:
    virtual ~SchemeRegistrar() = default;
    virtual void registerScheme(const QString& executablePath) = 0;
};

// Where incoming links come from: the link this process was started with, and the links that
// later starts hand over.
class LinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Links received before anyone listened (the start link first), once.
    virtual QStringList takeReceivedLinks() = 0;

signals:
    void linkReceived(const QString& link);
    // Another start without a link: the running instance should come to the front.
    void activationRequested();
};

// Prints a registration failure the one way every form does.
void reportSchemeFailure(const QString& error);

// Registrar and link source for tests.
class FakeSchemeRegistrar final : public SchemeRegistrar {
public:
    void registerScheme(const QString& executablePath) override;
    QStringList registeredPaths;
    bool failing = false;
};

class FakeLinkSource final : public LinkSource {
    Q_OBJECT
public:
    using LinkSource::LinkSource;
    QStringList takeReceivedLinks() override { return std::exchange(received, {}); }
    void deliver(const QString& link) { emit linkReceived(link); }
    QStringList received;
};

}  // namespace verdanel
