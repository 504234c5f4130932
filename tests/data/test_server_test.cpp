// The test server's side of the sync contract, driven through the real client.
#include "api_test_util.h"
#include "data/api_client.h"
#include "support/test_server.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Builds one entry of a push batch. `entity` takes the singular name ("task"), while the rows are
// read back below from plural tables ("tasks"). Without `fields` the entry still carries an empty
// object under that key, which is how the deletes here are sent.
QJsonObject mutation(const QString& opId, const QString& entity, const QString& id, const QString& op,
                     const QJsonObject& fields = {}) {
    return {{QStringLiteral("op_id"), opId}, {QStringLiteral("entity"), entity}, {QStringLiteral("id"), id},
            {QStringLiteral("op"), op}, {QStringLiteral("fields"), fields}};
}

// A pull answer decoded (the client hands over the bytes of its body).
Awaited<QJsonObject> pulled(ApiClient& api, qint64 since) {
    // Error and done flag are handed on unchanged, so a test can check a failed pull the same way
    // as any other awaited call.
    const Awaited<QByteArray> raw = awaitTask(api.pull(since));
    Awaited<QJsonObject> out;
    out.error = raw.error;
    out.done = raw.done;
    // A body that is not a JSON object decodes to an empty object rather than an error: the value
    // is then present, but every lookup in it finds nothing.
    if (raw.value) out.value = QJsonDocument::fromJson(*raw.value).object();
    return out;
}

// Collects one string per row, in the order of the answer. A missing table gives an empty list,
// and a row without the key gives an empty string. Members are identified by `list_id`, hence the
// `key` parameter.
QStringList ids(const QJsonObject& pull, const QString& table, const QString& key = QStringLiteral("id")) {
    QStringList out;
    for (const QJsonValue& v : pull.value(table).toArray()) out << v.toObject().value(key).toString();
    return out;
}

using SyncContractTest = ServerFixture;

}  // namespace

// Follows the revision through three writes and two deletes, then compares an incremental pull
// with a full one. Every expected revision is relative to the one read at the start.
TEST_F(SyncContractTest, PushesRaiseTheRevisionAndPullsBringWhatChangedSince) {
    const QString inbox = server.inboxId(server.anaId());
    const auto first = pulled(*api, 0);
    ASSERT_FALSE(first.error);
    EXPECT_TRUE(first.value->value(QStringLiteral("full")).toBool());
    EXPECT_EQ(ids(*first.value, QStringLiteral("lists")), QStringList{inbox});
    EXPECT_EQ(ids(*first.value, QStringLiteral("members"), QStringLiteral("list_id")), QStringList{inbox});
    // Taken from the server instead of assumed to be zero, because creating the account and its
    // inbox may already have raised it.
    const qint64 base = first.value->value(QStringLiteral("rev")).toInteger();

    // None of these entries names an author or a creation time, so the values checked on the
    // stored row afterwards have to come from the server.
    const QJsonArray batch{
        mutation(QStringLiteral("op-1"), QStringLiteral("task"), QStringLiteral("t1"), QStringLiteral("upsert"),
                 {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Regar")}}),
        mutation(QStringLiteral("op-2"), QStringLiteral("task"), QStringLiteral("t2"), QStringLiteral("upsert"),
                 {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Podar")}}),
        mutation(QStringLiteral("op-3"), QStringLiteral("habit_moment"), QStringLiteral("m1"), QStringLiteral("upsert"),
                 {{QStringLiteral("name"), QStringLiteral("Mañana")}}),
    };
    const auto pushed = awaitTask(api->push(batch));
    ASSERT_FALSE(pushed.error);
    EXPECT_EQ(pushed.value->value(QStringLiteral("results")).toArray().size(), 3);
    // Each applied mutation raises the revision by one: t1 is saved at base + 1, t2 at base + 2
    // and m1 at base + 3.
    EXPECT_EQ(server.revision(), base + 3);
    const QJsonObject t1 = server.row(server.anaId(), QStringLiteral("tasks"), QStringLiteral("t1"));
    EXPECT_EQ(t1.value(QStringLiteral("created_by")).toString(), server.anaId());
    EXPECT_FALSE(t1.value(QStringLiteral("created_at")).toString().isEmpty());

    // The deletes take the next two revisions, base + 4 for t2 and base + 5 for m1, while t1 keeps
    // base + 1.
    ASSERT_FALSE(awaitTask(api->push({mutation(QStringLiteral("op-4"), QStringLiteral("task"), QStringLiteral("t2"),
                                               QStringLiteral("delete")),
                                      mutation(QStringLiteral("op-5"), QStringLiteral("habit_moment"), QStringLiteral("m1"),
                                               QStringLiteral("delete"))}))
                     .error);

    // Incremental: only rows changed after `since`, deletions as rows carrying deleted_at.
    const auto inc = pulled(*api, base + 1);
    ASSERT_FALSE(inc.error);
    EXPECT_FALSE(inc.value->value(QStringLiteral("full")).toBool());
    EXPECT_EQ(inc.value->value(QStringLiteral("rev")).toInteger(), server.revision());
    // The bound is exclusive: t1 was saved at exactly base + 1, the `since` of this pull, and is
    // left out. t2 was also created later, but comes back because its delete moved it to base + 4.
    EXPECT_EQ(ids(*inc.value, QStringLiteral("tasks")), QStringList{QStringLiteral("t2")});
    EXPECT_FALSE(inc.value->value(QStringLiteral("tasks")).toArray()[0].toObject().value(QStringLiteral("deleted_at")).isNull());
    EXPECT_TRUE(ids(*inc.value, QStringLiteral("lists")).isEmpty());

    // Full: the whole live state; a deleted day moment stays as a marked row.
    const auto full = pulled(*api, 0);
    ASSERT_FALSE(full.error);
    // A full pull leaves the deleted task out altogether, unlike the incremental one, which has to
    // tell the client about the removal.
    EXPECT_EQ(ids(*full.value, QStringLiteral("tasks")), QStringList{QStringLiteral("t1")});
    const QJsonArray moments = full.value->value(QStringLiteral("habit_moments")).toArray();
    ASSERT_EQ(moments.size(), 1);
    EXPECT_FALSE(moments[0].toObject().value(QStringLiteral("deleted_at")).isNull());
    EXPECT_EQ(full.value->value(QStringLiteral("users")).toArray().size(), 1);
}

// First a batch in which some entries fail and others succeed, then the same batch sent twice
// because its first answer never arrived.
TEST_F(SyncContractTest, RejectionsAndDuplicateOpIds) {
    // The two rejections are queued and used up in order, one mutation each: "a" gets the one
    // without a message, "b" the one with a text. "c" and "d" meet no queued rejection.
    server.rejectNext(1, std::nullopt, QStringLiteral("forbidden"));
    server.rejectNext(1, QStringLiteral("No puedes editar esta lista."), QStringLiteral("forbidden"));
    const QJsonArray batch{
        mutation(QStringLiteral("a"), QStringLiteral("filter"), QStringLiteral("f1"), QStringLiteral("upsert"), {{QStringLiteral("name"), QStringLiteral("x")}}),
        mutation(QStringLiteral("b"), QStringLiteral("filter"), QStringLiteral("f2"), QStringLiteral("upsert"), {{QStringLiteral("name"), QStringLiteral("y")}}),
        mutation(QStringLiteral("c"), QStringLiteral("spaceship"), QStringLiteral("s1"), QStringLiteral("upsert")),
        mutation(QStringLiteral("d"), QStringLiteral("filter"), QStringLiteral("f3"), QStringLiteral("upsert"), {{QStringLiteral("name"), QStringLiteral("z")}}),
    };
    const auto a = awaitTask(api->push(batch));
    ASSERT_FALSE(a.error);
    const QJsonArray results = a.value->value(QStringLiteral("results")).toArray();
    // Results line up with the batch by position, so the size must be right before the checks
    // below index into it.
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("rejected"));
    // The key has to be present with a JSON null: a missing key would read as undefined, for which
    // isNull() is false.
    EXPECT_TRUE(results[0].toObject().value(QStringLiteral("message")).isNull());
    EXPECT_EQ(results[1].toObject().value(QStringLiteral("message")).toString(), QStringLiteral("No puedes editar esta lista."));
    // This refusal is the server's own, since it does not know the entity "spaceship". It does not
    // stop the entry after it from being applied.
    EXPECT_EQ(results[2].toObject().value(QStringLiteral("code")).toString(), QStringLiteral("unknown_entity"));
    EXPECT_EQ(results[3].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("applied"));
    EXPECT_EQ(server.rowCount(server.anaId(), QStringLiteral("filters")), 1);

    // A batch whose answer was lost after the server saved it: the resend changes nothing.
    const int applied = server.appliedMutations();
    // Both counters are noted before the lost answer, so the checks at the end cover the two sends
    // together.
    const qint64 rev = server.revision();
    // The server handles the push and then drops the connection. The fault stays on until it is
    // cleared, so a repeated request would lose its answer too.
    server.addFault({.kind = ServerFault::Kind::DropAfterHandling, .path = QStringLiteral("/sync/push"),
                     .times = TestServer::kAlways});
    const QJsonArray second{mutation(QStringLiteral("e"), QStringLiteral("filter"), QStringLiteral("f4"), QStringLiteral("upsert"),
                                     {{QStringLiteral("name"), QStringLiteral("w")}})};
    EXPECT_TRUE(apiErrorOf(awaitTask(api->push(second))).isNetwork());
    server.clearFaults();
    // The very same batch goes out again; the unchanged op id "e" is what lets the server
    // recognise it.
    const auto resent = awaitTask(api->push(second));
    ASSERT_FALSE(resent.error);
    EXPECT_EQ(resent.value->value(QStringLiteral("results")).toArray()[0].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("duplicate"));
    // The one extra mutation is the first send, whose answer was lost; the resend adds neither a
    // mutation nor a revision. The two filters are f3 and f4.
    EXPECT_EQ(server.appliedMutations(), applied + 1);
    EXPECT_EQ(server.revision(), rev + 1);
    EXPECT_EQ(server.rowCount(server.anaId(), QStringLiteral("filters")), 2);
}

TEST_F(SyncContractTest, ExpiredTokensAndOtherAccountsStayApart) {
    const QString bruno = server.userId(QStringLiteral("bruno@verdanel.test"));
    // Written straight into Bruno's account on the server, so the client signed in as Ana has no
    // part in it.
    server.injectChange(bruno, QStringLiteral("task"), QStringLiteral("tb"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), server.inboxId(bruno)}, {QStringLiteral("title"), QStringLiteral("De Bruno")}});
    const auto pull = pulled(*api, 0);
    ASSERT_FALSE(pull.error);
    EXPECT_TRUE(ids(*pull.value, QStringLiteral("tasks")).isEmpty());

    server.expireToken(token);
    const ApiException e = apiErrorOf(awaitTask(api->pull(0)));
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.error(), QStringLiteral("unauthorized"));
    // One request for the good pull and one for the refused one: the client does not try again by
    // itself after a 401.
    EXPECT_EQ(server.requests(QStringLiteral("/sync")).size(), 2);
}

// The name is sent with two spaces before it and one after, and comes back trimmed, with the inner
// space and the accent kept.
TEST_F(SyncContractTest, TheTimeZoneAndNameAClientSendsAreKept) {
    const auto patched = awaitTask(api->patch(QStringLiteral("/me"), QJsonObject{{QStringLiteral("timezone"), QStringLiteral("America/Bogota")},
                                                                               {QStringLiteral("display_name"), QStringLiteral("  Ana María ")}}));
    ASSERT_FALSE(patched.error);
    const QJsonObject me = patched.value->toObject();
    EXPECT_EQ(me.value(QStringLiteral("id")).toString(), server.anaId());
    EXPECT_EQ(me.value(QStringLiteral("timezone")).toString(), QStringLiteral("America/Bogota"));
    EXPECT_EQ(me.value(QStringLiteral("display_name")).toString(), QStringLiteral("Ana María"));
}
