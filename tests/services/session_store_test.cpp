/*
 * Checks how SessionStore keeps a sign-in as JSON text inside a secret store, here an in-memory
 * one whose raw values the tests can read, plant or make fail. Sessions go in through save and
 * come back through load, while the last server is remembered separately and outlives a sign-out.
 * The tests also fix the error policy: unreadable data or a failing read counts as no session, but
 * a failing save is reported to the caller.
 */
#include "services/session_store.h"

#include "support/await_task.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace verdanel;
using verdanel::test::taskResult;

namespace {

// The user is the same for every server, and its avatar is left unset.
SavedSession session(const QString& server) {
    CurrentUser user;
    user.id = QStringLiteral("u1");
    user.displayName = QStringLiteral("Ana María");
    user.email = QStringLiteral("ana@example.com");
    user.isAdmin = true;
    user.timezone = QStringLiteral("America/Santiago");
    return {server, QStringLiteral("tok-123"), user};
}

}  // namespace

TEST(SessionStore, RoundTripAndSignOut) {
    MemorySecretStore storage;
    SessionStore store(storage);
    EXPECT_EQ(taskResult(store.load()), std::nullopt);
    EXPECT_EQ(taskResult(store.lastServer()), std::nullopt);

    taskResult(store.save(session(QStringLiteral("https://a.example"))));
    const QJsonObject saved = QJsonDocument::fromJson(storage.values.value("session_v1").toUtf8()).object();
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical and not in
    // writing order.
    EXPECT_EQ(saved.keys(), (QStringList{"server", "token", "user"}));
    // avatar_url is listed although the sample user has none: unset fields are still written.
    EXPECT_EQ(saved.value("user").toObject().keys(),
              (QStringList{"avatar_url", "display_name", "email", "id", "is_admin", "timezone"}));

    const auto loaded = taskResult(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->server, QStringLiteral("https://a.example"));
    EXPECT_EQ(loaded->token, QStringLiteral("tok-123"));
    // The server plays no part in the user, so an empty one is enough to rebuild the expected
    // value.
    EXPECT_EQ(loaded->user.toJson(), session({}).user.toJson());

    taskResult(store.save(session(QStringLiteral("https://b.example"))));
    EXPECT_EQ(taskResult(store.lastServer()), QStringLiteral("https://b.example"));

    taskResult(store.remove());
    EXPECT_EQ(taskResult(store.load()), std::nullopt);
    // Signing out removes the session but keeps the address, so it can still be offered at the
    // next sign-in.
    EXPECT_EQ(taskResult(store.lastServer()), QStringLiteral("https://b.example"));
}

TEST(SessionStore, MalformedSavedDataLoadsAsNoSession) {
    const char* user = R"("user":{"id":"u1","display_name":"Ana","email":null,"avatar_url":null,"is_admin":false})";
    const QString good = QStringLiteral(R"({"server":"https://a","token":"t",%1})").arg(QString::fromUtf8(user));
    // Each text breaks one thing: the syntax, the root type, a missing field, a wrong type or an
    // empty token. A null timezone is rejected even though a missing one is accepted.
    const QString bad[] = {
        QStringLiteral("not json"),
        QStringLiteral("[1]"),
        QStringLiteral(R"({"server":"https://a","token":"t"})"),
        QStringLiteral(R"({"server":"https://a","token":5,%1})").arg(QString::fromUtf8(user)),
        QStringLiteral(R"({"server":null,"token":"t",%1})").arg(QString::fromUtf8(user)),
        QStringLiteral(R"({"server":"https://a","token":"t","user":"u1"})"),
        QStringLiteral(R"({"server":"https://a","token":"t","user":{"id":"u1"}})"),  // no display_name
        QStringLiteral(R"({"server":"https://a","token":"t","user":{"id":"u1","display_name":3}})"),
        QStringLiteral(R"({"server":"https://a","token":"t","user":{"id":"u1","display_name":"A","email":1}})"),
        QStringLiteral(R"({"server":"https://a","token":"t","user":{"id":"u1","display_name":"A","timezone":null}})"),
        QStringLiteral(R"({"server":"https://a","token":"","user":{"id":"u1","display_name":"A"}})"),
    };
    MemorySecretStore storage;
    SessionStore store(storage);
    // Planted directly in the storage, bypassing save. Loading the good text first shows that the
    // later rejections come from the defects and not from the setup.
    storage.values.insert("session_v1", good);
    const auto loaded = taskResult(store.load());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->user.timezone, QStringLiteral("Europe/Madrid"));  // missing zone reads as Madrid
    for (const QString& text : bad) {
        storage.values.insert("session_v1", text);
        EXPECT_EQ(taskResult(store.load()), std::nullopt) << text.toStdString();
        EXPECT_EQ(storage.values.value("session_v1"), text);  // nothing is repaired or deleted
    }
}

TEST(SessionStore, StorageFailures) {
    MemorySecretStore storage;
    SessionStore store(storage);
    taskResult(store.save(session(QStringLiteral("https://a.example"))));
    storage.failing = true;
    EXPECT_EQ(taskResult(store.load()), std::nullopt);
    // The earlier save did record a server, so the empty answer comes from the storage failure
    // alone.
    EXPECT_EQ(taskResult(store.lastServer()), std::nullopt);
    // A save must not fail quietly, or the user would seem signed in and lose the session at the
    // next start.
    EXPECT_THROW(taskResult(store.save(session(QStringLiteral("https://b.example")))), SecretStoreError);
}
