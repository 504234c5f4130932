#pragma once

#include "records/row.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace verdanel {

// A person as stored in the local `users` table.
struct Profile {
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString kind = QStringLiteral("human");  // "human" or "agent"

    static Profile fromRow(const Row& row);

    bool isAgent() const { return kind == QLatin1String("agent"); }
    // Upper-cased first letters of the first two words of the name, "?" for a blank name.
    QString initials() const;
};

// The signed-in user as the server's authentication reply (and the saved session) gives it.
struct CurrentUser {
    QString id;
    QString displayName;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;
    bool isAdmin = false;
    QString timezone = QStringLiteral("Europe/Madrid");

    static CurrentUser fromJson(const QJsonObject& json);
    // "id", "display_name", "email", "avatar_url", "is_admin", "timezone"; absent values as null.
    QJsonObject toJson() const;
    Profile profile() const;
};

// A member of a list, built by the members query.
struct Member {
    Profile profile;
    QString role;  // "owner", "editor" or "viewer"
    std::optional<QString> viaGroup;  // the group the membership comes through; absent when direct

    // From the user's columns (id, display_name, avatar_url, kind) and the membership's role and
    // via_group. A missing display name reads as "Usuario".
    static Member fromRow(const Row& row);
};

// A browser sign-in provider the server offers.
struct SignInProvider {
    QString id;
    QString name;
};

// The newest application release the server announces.
struct AppReleaseInfo {
    QString version;
    int build = 0;
    std::optional<QString> windowsUrl;

    static AppReleaseInfo fromJson(const QJsonObject& json);
};

// The server's description of itself, for the address it was asked of.
struct ServerInfo {
    QString server;
    QString name = QStringLiteral("Verdanel");
    QString version = QStringLiteral("?");
    QString signupMode = QStringLiteral("invite");
    QList<SignInProvider> providers;
    bool needsSetup = false;
    int maxAttachmentMb = 25;
    std::optional<QString> microsoftTodoClientId;
    std::optional<AppReleaseInfo> appRelease;
    std::optional<QString> commit;
    int protocol = 1;

    // Lenient: a value of the wrong type reads as the field's default; providers that are not
    // objects with text "id" and "name" are skipped.
    static ServerInfo fromJson(const QString& server, const QJsonObject& json);
    // "v1.2 · abc1234": the version (when non-empty) and the commit's first 7 characters.
    QString buildLabel() const;
};

}  // namespace verdanel
