// Operations that go straight to the server: what each one sends, what it returns, the ones that
// wait for a sync, attachments with their size limit and content types.
#include "controller_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace verdanel;
using namespace verdanel::test;

namespace {

using ServerOperationsTest = ControllerTest;

// Turns a reply into one comparable string. QJsonObject keeps its keys sorted, so the order in
// which a test writes them does not matter. Plain strings come out without quotes, and null or
// undefined becomes an empty string.
QString text(const QJsonValue& value) {
    if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

// Wraps the objects in an array so that a list returned by the controller gives the same text as
// the QJsonArray the server replied with.
QString text(const QList<QJsonObject>& objects) {
    QJsonArray array;
    for (const QJsonObject& o : objects) array.append(o);
    return text(array);
}

// Undefined marks "do not check the body". It is distinct from an empty object, which demands that
// {} was really sent.
const QJsonValue kNoBody(QJsonValue::Undefined);

// One operation: the request it must make, the answer the server gives and what the caller gets.
struct Operation {
    const char* name;
    // Must run the operation to its end before returning, because the request log is read straight
    // afterwards. It returns whatever the caller would see, as text.
    std::function<QString(AppController&)> run;
    QByteArray method;
    QString path;  // below /api/v1, percent-encoded as sent
    QJsonValue body = kNoBody;  // checked when defined
    QList<std::pair<QString, QString>> query = {};
    // This default and the one for the result belong together: an entry that names neither expects
    // {"ok":true} to come back unchanged. Change one and the other has to follow.
    ServerResponse reply = ServerResponse::json(200, QJsonObject{{"ok", true}});
    QString result = QStringLiteral(R"({"ok":true})");
    // True when the operation must not end before a sync has reached the server. False demands
    // that no sync was requested by then.
    bool waitsForSync = false;
};

}  // namespace

TEST_F(ServerOperationsTest, EveryOperationSendsItsRequestAndReturnsTheReply) {
    AppController& c = signedInAndSynced();
    // Only the syncs the operations ask for: no event stream, and a sync it asked for has run.
    c.onPause();
    // Gives a sync already under way time to finish. One still running would put its /sync request
    // into the log of the first operation and look like a sync which that operation had waited
    // for.
    processFor(100);
    ASSERT_FALSE(c.syncEngine()->isSyncing());
    const QString ana = server.anaId();
    const QJsonObject renamed{{"id", ana}, {"display_name", "Ana María"}};
    // The space and the accented letter check that ids and text survive the trip through UTF-8
    // JSON unchanged.
    const QJsonArray rows{QJsonObject{{"id", "s 1"}, {"device", "portátil"}}};
    const QString rowsText = text(rows);
    // Downloads and exports hand over the body as raw bytes, so this reply is deliberately not
    // JSON.
    ServerResponse bytes;
    bytes.body = "contenido";
    bytes.contentType = "text/csv";

    // The ids contain a space, "/", "#" or "?" on purpose: unescaped, "t/1" would become two path
    // segments and "w?1" would start a query. Entries named "without" leave out an optional
    // argument and check that its key is absent from the body rather than null. For
    // setAgentFullAccess it is the reply that lacks the count, which must then read as 0.
    const QList<Operation> operations = {
        {"rename", [](AppController& c) { taskResult(c.rename("  Ana María ")); return c.user()->displayName; },
         "PATCH", "/me", QJsonObject{{"display_name", "Ana María"}}, {}, ServerResponse::json(200, renamed), "Ana María", true},
        {"changePassword without the current one",
         [](AppController& c) { taskResult(c.changePassword(std::nullopt, "nueva")); return QString(); },
         "POST", "/me/password", QJsonObject{{"new_password", "nueva"}}, {}, ServerResponse::json(200, QJsonObject{}), ""},
        {"changePassword", [](AppController& c) { taskResult(c.changePassword("vieja", "nueva")); return QString(); },
         "POST", "/me/password", QJsonObject{{"current_password", "vieja"}, {"new_password", "nueva"}}, {},
         ServerResponse::json(200, QJsonObject{}), ""},
        {"removeAvatar", [](AppController& c) { taskResult(c.removeAvatar()); return c.user()->displayName; },
         "DELETE", "/me/avatar", kNoBody, {}, ServerResponse::json(200, renamed), "Ana María", true},
        {"listSessions", [](AppController& c) { return text(taskResult(c.listSessions())); },
         "GET", "/me/sessions", kNoBody, {}, ServerResponse::json(200, rows), rowsText},
        {"revokeSession", [](AppController& c) { return text(taskResult(c.revokeSession("s 1"))); },
         "DELETE", "/me/sessions/s%201"},
        {"listTokens", [](AppController& c) { return text(taskResult(c.listTokens())); },
         "GET", "/me/api-tokens", kNoBody, {}, ServerResponse::json(200, rows), rowsText},
        {"createToken without expiry", [](AppController& c) { return text(taskResult(c.createToken("cli", std::nullopt, "read"))); },
         "POST", "/me/api-tokens", QJsonObject{{"name", "cli"}, {"scope", "read"}}},
        {"createToken", [](AppController& c) { return text(taskResult(c.createToken("cli", 30, "write"))); },
         "POST", "/me/api-tokens", QJsonObject{{"name", "cli"}, {"scope", "write"}, {"expires_in_days", 30}}},
        {"revokeToken", [](AppController& c) { return text(taskResult(c.revokeToken("t/1"))); },
         "DELETE", "/me/api-tokens/t%2F1"},
        {"listWebhooks", [](AppController& c) { return text(taskResult(c.listWebhooks())); },
         "GET", "/me/webhooks", kNoBody, {}, ServerResponse::json(200, rows), rowsText},
        {"createWebhook without list",
         [](AppController& c) { return text(taskResult(c.createWebhook("  https://hook.example/x ", {"task.created"}, std::nullopt))); },
         "POST", "/me/webhooks", QJsonObject{{"url", "https://hook.example/x"}, {"events", QJsonArray{"task.created"}}}},
        {"createWebhook",
         [](AppController& c) { return text(taskResult(c.createWebhook("https://hook.example/x", {"a", "b"}, "L#1"))); },
         "POST", "/me/webhooks",
         QJsonObject{{"url", "https://hook.example/x"}, {"events", QJsonArray{"a", "b"}}, {"list_id", "L#1"}}},
        {"deleteWebhook", [](AppController& c) { return text(taskResult(c.deleteWebhook("w?1"))); },
         "DELETE", "/me/webhooks/w%3F1"},
        {"testWebhook", [](AppController& c) { return text(taskResult(c.testWebhook("w?1"))); },
         "POST", "/me/webhooks/w%3F1/test", QJsonObject{}},
        {"calendarFeedStatus", [](AppController& c) { return text(taskResult(c.calendarFeedStatus())); },
         "GET", "/me/calendar-feed"},
        {"createCalendarFeed", [](AppController& c) { return taskResult(c.createCalendarFeed()); },
         "POST", "/me/calendar-feed", QJsonObject{}, {},
         ServerResponse::json(200, QJsonObject{{"url", "https://feed.example/f.ics"}}), "https://feed.example/f.ics"},
        {"deleteCalendarFeed", [](AppController& c) { return text(taskResult(c.deleteCalendarFeed())); },
         "DELETE", "/me/calendar-feed"},
        {"agents",
         [](AppController& c) {
             // The reply carries no kind, yet the profile must come out as "agent". The additional
             // "lists" field has to be tolerated.
             QStringList out;
             for (const Profile& p : taskResult(c.agents())) out << p.id + "|" + p.displayName + "|" + p.kind;
             return out.join(",");
         },
         "GET", "/agents", kNoBody, {},
         ServerResponse::json(200, QJsonArray{QJsonObject{{"id", "ag 1"}, {"display_name", "Robot"}, {"lists", 2}}}),
         "ag 1|Robot|agent"},
        {"agentsWithAccess", [](AppController& c) { return text(taskResult(c.agentsWithAccess())); },
         "GET", "/agents", kNoBody, {}, ServerResponse::json(200, rows), rowsText},
        {"createAgent", [](AppController& c) { return text(taskResult(c.createAgent("Robot"))); },
         "POST", "/admin/agents", QJsonObject{{"display_name", "Robot"}}},
        {"setAgentFullAccess", [](AppController& c) { return QString::number(taskResult(c.setAgentFullAccess("ag 1", true))); },
         "PUT", "/admin/agents/ag%201/full-access", QJsonObject{{"enabled", true}}, {},
         ServerResponse::json(200, QJsonObject{{"spaces", 3}}), "3", true},
        {"setAgentFullAccess without spaces",
         [](AppController& c) { return QString::number(taskResult(c.setAgentFullAccess("ag 1", false))); },
         "PUT", "/admin/agents/ag%201/full-access", QJsonObject{{"enabled", false}}, {},
         ServerResponse::json(200, QJsonObject{}), "0", true},
        {"listAgentTokens", [](AppController& c) { return text(taskResult(c.listAgentTokens("ag 1"))); },
         "GET", "/admin/agents/ag%201/tokens", kNoBody, {}, ServerResponse::json(200, rows), rowsText},
        {"createAgentToken", [](AppController& c) { return text(taskResult(c.createAgentToken("ag 1", "ci", 90, "write"))); },
         "POST", "/admin/agents/ag%201/tokens", QJsonObject{{"name", "ci"}, {"scope", "write"}, {"expires_in_days", 90}}},
        {"revokeAgentToken", [](AppController& c) { return text(taskResult(c.revokeAgentToken("ag 1", "t/1"))); },
         "DELETE", "/admin/agents/ag%201/tokens/t%2F1"},
        {"createInvitation", [](AppController& c) { return text(taskResult(c.createInvitation("L#1", "viewer"))); },
         "POST", "/lists/L%231/invitations", QJsonObject{{"role", "viewer"}}},
        {"changeRole", [](AppController& c) { taskResult(c.changeRole("L#1", "u 2", "editor")); return QString(); },
         "PATCH", "/lists/L%231/members/u%202", QJsonObject{{"role", "editor"}}, {}, ServerResponse::json(200, QJsonObject{}), "",
         true},
        {"removeMember", [](AppController& c) { taskResult(c.removeMember("L#1", "u 2")); return QString(); },
         "DELETE", "/lists/L%231/members/u%202", kNoBody, {}, ServerResponse::json(200, QJsonObject{}), "", true},
        {"leaveList", [](AppController& c) { taskResult(c.leaveList("L#1")); return QString(); },
         "DELETE", "/lists/L%231/members/" + ana, kNoBody, {}, ServerResponse::json(200, QJsonObject{}), "", true},
        {"addAgent", [](AppController& c) { taskResult(c.addAgent("L#1", "ag 1")); return QString(); },
         "POST", "/lists/L%231/members", QJsonObject{{"user_id", "ag 1"}, {"role", "editor"}}, {},
         ServerResponse::json(200, QJsonObject{}), "", true},
        {"downloadAttachment", [](AppController& c) { return QString::fromUtf8(taskResult(c.downloadAttachment("a 1"))); },
         "GET", "/attachments/a%201", kNoBody, {}, bytes, "contenido"},
        {"export as JSON", [](AppController& c) { return QString::fromUtf8(taskResult(c.exportData(false))); },
         "GET", "/export", kNoBody, {}, bytes, "contenido"},
        {"export as CSV", [](AppController& c) { return QString::fromUtf8(taskResult(c.exportData(true))); },
         "GET", "/export", kNoBody, {{"format", "csv"}}, bytes, "contenido"},
    };

    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        // Some entries share a method and path but not the reply, such as full access with 3
        // spaces and then with none, so the newest route has to win. The reply is copied into the
        // handler, which therefore does not depend on the table.
        server.route(op.method, op.path, [reply = op.reply](const ServerRequest&, const QString&) { return reply; });
        // From here the log holds only what this operation causes, which the search for duplicates
        // and for a sync relies on.
        server.clearRequests();
        QString result;
        // An operation that throws is recorded as a failure and the loop goes on with the next
        // one. The ASSERT further down, by contrast, ends the whole test.
        try {
            result = op.run(c);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "failed: " << e.what();
            continue;
        }
        EXPECT_EQ(result, op.result);

        // Index of the operation's request in the log, -1 until it is found. The search goes by
        // path alone, so a wrong method shows up as a mismatch below and not as "not sent".
        qsizetype at = -1;
        const QList<ServerRequest> log = server.requests();
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log[i].path == "/api/v1" + op.path) {
                EXPECT_EQ(at, -1) << "sent twice";
                at = i;
            }
        ASSERT_GE(at, 0) << "not sent";
        const ServerRequest& sent = log[at];
        EXPECT_EQ(sent.method, op.method);
        EXPECT_EQ(sent.query, op.query);
        if (!op.body.isUndefined()) EXPECT_EQ(sent.json(), op.body);
        EXPECT_FALSE(sent.header("authorization").isEmpty());

        // Waited for: the pull of that sync reached the server before the operation ended.
        bool synced = false;
        // Starts after the operation's own request: a sync that went out earlier could not have
        // fetched the change the operation made.
        for (qsizetype i = at + 1; i < log.size(); ++i) synced = synced || log[i].path == "/api/v1/sync";
        EXPECT_EQ(synced, op.waitsForSync);
        // Lets events left over from this operation run now, before the next round clears the log.
        flushEvents();
    }
}

TEST_F(ServerOperationsTest, AvatarIsSentAsPngAndTheReplyBecomesTheUser) {
    AppController& c = signedInAsAna();
    // The reply differs from the signed-in user in its avatar_url, so the checks below can only
    // pass if the controller takes the user from the reply.
    server.route("PUT", "/me/avatar", [&](const ServerRequest&, const QString& user) {
        return ServerResponse::json(200, QJsonObject{{"id", user}, {"display_name", "Ana"}, {"avatar_url", "/avatars/a.png"}});
    });
    const QByteArray png("\x89PNG\r\n\x1a\n-pixels-", 17);
    ASSERT_FALSE(awaitTask(c.setAvatar(png)).error);
    const auto sent = server.requests("/me/avatar");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("content-type"), "image/png");
    // The image travels as the bare request body, byte for byte, not wrapped in a form or in JSON.
    EXPECT_EQ(sent[0].body, png);
    EXPECT_EQ(c.user()->avatarUrl, "/avatars/a.png");
    EXPECT_EQ(savedSession()->user.avatarUrl, "/avatars/a.png") << "the saved session follows";
}

TEST_F(ServerOperationsTest, UploadChecksTheSizeBeforeSendingAndStoresTheAcceptedAttachment) {
    AppController& c = signedInAsAna();
    putLocalTask("T");
    // The size checks below depend on this limit, so it is confirmed before anything is uploaded.
    ASSERT_EQ(c.serverInfo()->maxAttachmentMb, 25);
    // The reply echoes the name, size and content type of the request, so the stored attachment
    // shows what was really sent. A missing name would turn up as "?".
    server.route("POST", "/tasks/T/attachments", [](const ServerRequest& r, const QString& user) {
        return ServerResponse::json(200, QJsonObject{{"id", "att1"}, {"task_id", "T"}, {"list_id", "inbox"}, {"user_id", user},
                                                     {"name", r.queryValue("name").value_or("?")},
                                                     {"size", r.body.size()}, {"mime", QString::fromLatin1(r.header("content-type"))},
                                                     {"created_at", "2025-03-10T09:00:00.000Z"}});
    });

    // A megabyte is 1048576 bytes here: 26 of them are 27262976 bytes, above the maximum of
    // 26214400.
    const auto tooLarge = awaitTask(c.uploadAttachment("T", "video.mp4", QByteArray(26 * 1048576, 'x')));
    const ApiException e = apiError(tooLarge);
    // The refusal looks like a server error, with status and code, although it is made locally.
    // The empty request list below proves that nothing left the client.
    EXPECT_EQ(e.status(), 413);
    EXPECT_EQ(e.error(), "too_large");
    EXPECT_EQ(e.message(), "El archivo supera el máximo de 25 MB.");
    EXPECT_TRUE(server.requests("/tasks/T/attachments").isEmpty());

    // Exactly the maximum is sent.
    server.serverInfo().insert("max_attachment_mb", 1);
    ASSERT_FALSE(awaitTask(c.refreshServerInfo()).error);
    ASSERT_EQ(c.serverInfo()->maxAttachmentMb, 1);
    // One byte over the limit is refused, while 1048576 bytes exactly are accepted next. The
    // message takes its number from the current limit.
    EXPECT_EQ(apiError(awaitTask(c.uploadAttachment("T", "a.txt", QByteArray(1048577, 'x')))).message(),
              "El archivo supera el máximo de 1 MB.");
    const auto uploaded = awaitTask(c.uploadAttachment("T", "Informe.PDF", QByteArray(1048576, 'x')));
    ASSERT_FALSE(uploaded.error) << apiError(uploaded).message().toStdString();
    const auto sent = server.requests("/tasks/T/attachments");
    // A single request in the log means the file that was one byte too large was not sent either.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("content-type"), "application/pdf");
    EXPECT_EQ(sent[0].queryValue("name"), "Informe.PDF");
    // The attachment is available locally right after the upload, taken from the server's reply
    // without a sync in this test.
    const QList<Attachment> stored = c.attachments("T");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, "Informe.PDF");
    EXPECT_EQ(stored[0].size, 1048576);

    // Deleting is a queued local change.
    c.deleteAttachment("att1");
    // The attachment disappears locally at once, while the server learns of it through the queued
    // operation.
    EXPECT_TRUE(c.attachments("T").isEmpty());
    const QList<PendingOp> ops = store->pendingOps(100);
    ASSERT_FALSE(ops.isEmpty());
    // Only the newest operation is examined, so others may be waiting before it. Joining the three
    // parts checks them in one comparison.
    EXPECT_EQ(ops.last().entity + " " + ops.last().op + " " + ops.last().id, "attachment delete att1");
}

TEST_F(ServerOperationsTest, ContentTypesByExtension) {
    const QList<std::pair<QString, QString>> cases = {
        {"foto.jpg", "image/jpeg"}, {"foto.JPEG", "image/jpeg"}, {"a.png", "image/png"}, {"a.gif", "image/gif"},
        {"a.webp", "image/webp"}, {"a.heic", "image/heic"}, {"Informe.PDF", "application/pdf"},
        {"notas.txt", "text/plain"}, {"datos.csv", "text/csv"}, {"README.md", "text/markdown"},
        {"a.json", "application/json"}, {"a.doc", "application/msword"},
        {"a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"a.xls", "application/vnd.ms-excel"},
        {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"voz.mp3", "audio/mpeg"}, {"voz.m4a", "audio/mp4"}, {"clip.mp4", "video/mp4"}, {"a.zip", "application/zip"},
        {"copia.tar.gz", "application/octet-stream"}, {"Makefile", "application/octet-stream"},
        {"punto.", "application/octet-stream"}, {"", "application/octet-stream"},
        {"pdf", "application/octet-stream"}, {"carpeta.pdf/archivo", "application/octet-stream"},
    };
    // Case is ignored and only the part after the last dot counts: "copia.tar.gz" is looked up as
    // "gz", which has no entry. A name without a dot, one ending in a dot, an empty one, or one
    // whose only dot is in a folder name falls back to application/octet-stream.
    for (const auto& [name, type] : cases) EXPECT_EQ(AppController::mimeFor(name), type) << name.toStdString();
}

TEST_F(ServerOperationsTest, RepliesOfTheWrongShapeFailWithoutAnApiException) {
    AppController& c = signedInAsAna();
    // True only for an exception other than ApiException. A null pointer means the operation
    // succeeded, which counts as false, so an accepted malformed reply fails the test too.
    const auto fails = [](const std::exception_ptr& error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const ApiException&) {
            return false;
        } catch (...) {
            return true;
        }
        return false;
    };
    // All four replies have status 200 and are valid JSON, so it is only their shape that the
    // controller can object to.
    server.route("GET", "/me/sessions", [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{{"sessions", QJsonArray()}});
    });
    server.route("GET", "/me/api-tokens", [](const ServerRequest&, const QString&) {
        // The first element is an object and the second is the number 7: one bad element must fail
        // the whole list instead of being skipped.
        return ServerResponse::json(200, QJsonArray{QJsonObject{{"id", "t"}}, 7});
    });
    server.route("POST", "/me/calendar-feed", [](const ServerRequest&, const QString&) {
        // Without its url the feed reply is useless to the caller, so a missing field is an error
        // here, unlike the missing count of setAgentFullAccess, which reads as 0.
        return ServerResponse::json(200, QJsonObject{{"status", "on"}});
    });
    server.route("POST", "/admin/agents", [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonArray{});
    });
    EXPECT_TRUE(fails(awaitTask(c.listSessions()).error)) << "an object instead of a list";
    EXPECT_TRUE(fails(awaitTask(c.listTokens()).error)) << "an element that is not an object";
    EXPECT_TRUE(fails(awaitTask(c.createCalendarFeed()).error)) << "no url";
    EXPECT_TRUE(fails(awaitTask(c.createAgent("Robot")).error)) << "a list instead of an object";
}

TEST_F(ServerOperationsTest, ServerErrorsReachTheCallerAndNothingIsSentWithoutASession) {
    AppController& c = signedInAsAna();
    server.route("PATCH", "/lists/L/members/u", [](const ServerRequest&, const QString&) {
        return ServerResponse::error(403, "forbidden", "Solo quien creó la lista puede cambiar los permisos.");
    });
    // Status and message must arrive exactly as the server gave them, since the text is already
    // written for the user.
    const ApiException refused = apiError(awaitTask(c.changeRole("L", "u", "viewer")));
    EXPECT_EQ(refused.status(), 403);
    EXPECT_EQ(refused.message(), "Solo quien creó la lista puede cambiar los permisos.");

    ASSERT_FALSE(awaitTask(c.logout()).error);
    // Logging out may send requests of its own. Clearing the log afterwards leaves the final check
    // to cover only the calls made without a session.
    server.clearRequests();
    // The three calls stand for a read, an upload and a change to a list's members. Each must fail
    // with "no_session" before any request is made.
    EXPECT_EQ(apiError(awaitTask(c.listSessions())).error(), "no_session");
    EXPECT_EQ(apiError(awaitTask(c.uploadAttachment("T", "a.txt", "x"))).error(), "no_session");
    EXPECT_EQ(apiError(awaitTask(c.leaveList("L"))).error(), "no_session");
    EXPECT_TRUE(server.requests().isEmpty());
}
