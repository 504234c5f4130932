/*
 * Runs the importer over real HTTP against a local fake of the identity platform and of Graph,
 * with time faked, so that fifteen minutes of polling cost no waiting. A sign-in has two stages:
 * `start` asks for a device code and gives a handle, and the handle's token task then waits and
 * polls until a token, a refusal, expiry or cancellation. `fetch` takes that token and reads the
 * lists page by page. The server's queued answers, its request log, the clock and the recorded
 * waits live in the fixture; loops over cases within one test share them, so leftovers are reset
 * or counted from a starting mark.
 */
#include <gtest/gtest.h>

#include "data/wire/api_exception.h"
#include "services/ms_todo_importer.h"
#include "support/await_task.h"
#include "support/todo_fake_server.h"

#include <QJsonArray>
#include <QStringEncoder>
#include <QUrlQuery>

using namespace verdanel;
using test::ServerResponse;
using test::TodoFakeServer;

namespace {

const QString kClientId = QStringLiteral("id-de-aplicacion");

// Turns a failure into text that can be compared, so a mismatch prints what happened. A null
// pointer and an exception of another type give their own marker texts; a test that expects a
// message thus fails readably when the call succeeded instead.
QString messageOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("<otra excepción>");
    }
    return QStringLiteral("<sin error>");
}

// QUrlQuery does not read "+" as a space, so a form value with a space matches only if it was sent
// percent-encoded. Values with spaces or colons are read with FullyDecoded, which makes the
// comparison independent of how they were escaped.
QUrlQuery formOf(const test::ServerRequest& r) { return QUrlQuery(QString::fromUtf8(r.body)); }

QJsonObject todoTask(const QString& title) {
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("status"), QStringLiteral("notStarted")}};
}

// Googletest builds a new fixture for each test, but the importer's callbacks hold `this`: an
// importer made here must not outlive the test body.
class MsTodoImporterTest : public ::testing::Test {
protected:
    // The server has to listen before `importer` reads its addresses. A fatal failure here keeps
    // the test body from running.
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // An importer against the fake, waiting in fake time: every wait is recorded in seconds and
    // moves the clock on; `onWait` runs during the wait with its number (1 for the first). With
    // `realWaits` it waits on the clock of the wall instead, as the application does.
    std::unique_ptr<MsTodoImporter> importer(bool realWaits = false) {
        MsTodoSettings s;
        s.identityHost = server.url();
        s.graphRoot = server.graphRoot();
        // The importer reads the same clock that the fake sleep moves on, so the expiry of a code
        // comes about through the waits alone.
        s.clock = &clock;
        // Records the address and opens no browser. It reports success, so a false result from
        // `openVerificationPage` cannot come from here.
        s.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        if (!realWaits)
            s.sleep = [this](std::chrono::milliseconds d, WaitStop) -> QCoro::Task<> {
                // Whole seconds: 5000 ms is stored as 5, and a fraction of a second would be
                // dropped.
                waits.append(int(d.count() / 1000));
                // The clock moves before `onWait` runs, so the callback sees the time at the end
                // of the wait.
                clock.advanceMs(d.count());
                // The wait was appended above, so the size is already its number, counted from 1.
                if (onWait) onWait(int(waits.size()));
                co_return;
            };
        return std::make_unique<MsTodoImporter>(kClientId, s);
    }

    // What a sign-in left behind, in plain values that stay readable after the handle is gone.
    struct SignInResult {
        QString userCode;
        QString verificationUri;
        test::Awaited<QString> token;  // or the failure of start itself
    };
    // The whole sign-in: what the handle showed and what its token ended with.
    SignInResult signIn(MsTodoImporter& imp) {
        // `start` is run to its end first, because the token task exists only inside the handle it
        // returns.
        auto started = test::startTask(imp.start());
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns a result.
        EXPECT_TRUE(test::waitUntil([&] { return started->done; }));
        SignInResult out;
        // A refusal at the device code step gives no handle. Its error is moved into `token`, so
        // tests check one place whichever step failed; the two texts stay empty.
        if (!started->value) {
            out.token.error = started->error;
            out.token.done = true;
            return out;
        }
        out.userCode = started->value->userCode;
        out.verificationUri = started->value->verificationUri;
        // The task is moved out of the handle and awaited to its end, so `signIn` returns only
        // once the polling is over.
        out.token = test::awaitTask(std::move(started->value->token));
        return out;
    }

    TodoFakeServer server;
    FakeClock clock;
    QList<int> waits;
    QList<QUrl> opened;
    std::function<void(int)> onWait;
};

}  // namespace

// Each wait comes before its request: 5 s, pending; 5 s, slow_down; 10 s, slow_down; 15 s, token.
// Three answers are queued, and once they are used up the fake hands out its token, which makes
// four waits and four polls.
TEST_F(MsTodoImporterTest, SignInPollsWithSlowDownUntilTheToken) {
    server.tokenAnswers = {TodoFakeServer::tokenError(QStringLiteral("authorization_pending")),
                           TodoFakeServer::tokenError(QStringLiteral("slow_down")),
                           TodoFakeServer::tokenError(QStringLiteral("slow_down"))};
    auto imp = importer();
    const auto [userCode, verificationUri, token] = signIn(*imp);

    // Fatal, because the next line dereferences the value.
    ASSERT_TRUE(token.value) << messageOf(token.error).toStdString();
    EXPECT_EQ(*token.value, TodoFakeServer::kAccessToken);
    EXPECT_EQ(userCode, TodoFakeServer::kUserCode);
    EXPECT_EQ(verificationUri, QStringLiteral("https://login.example.test/device"));
    // Each slow_down adds five seconds to every later wait.
    EXPECT_EQ(waits, (QList<int>{5, 5, 10, 15}));

    const auto device = server.requests(QStringLiteral("/common/oauth2/v2.0/devicecode"));
    ASSERT_EQ(device.size(), 1);
    EXPECT_EQ(device[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(formOf(device[0]).queryItemValue(QStringLiteral("client_id")), kClientId);
    EXPECT_EQ(formOf(device[0]).queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("Tasks.Read offline_access"));
    const auto polls = server.requests(QStringLiteral("/common/oauth2/v2.0/token"));
    // Fatal as well: the first poll is indexed next.
    ASSERT_EQ(polls.size(), 4);
    const QUrlQuery form = formOf(polls[0]);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded),
              QStringLiteral("urn:ietf:params:oauth:grant-type:device_code"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_id")), kClientId);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("device_code")), TodoFakeServer::kDeviceCode);
}

// With neither field in the device answer, the defaults apply: 15 minutes are 900 seconds, and 900
// / 5 gives 180 waits. The request after the last wait is still sent, hence 180 polls too, and
// only then is the code reported as expired.
TEST_F(MsTodoImporterTest, WithoutIntervalAndExpiryItPollsEveryFiveSecondsForFifteenMinutes) {
    server.deviceAnswer.remove(QStringLiteral("interval"));
    server.deviceAnswer.remove(QStringLiteral("expires_in"));
    // More answers than the 180 polls use; with fewer, the fake would run out of them and hand
    // over a token before the expiry.
    for (int i = 0; i < 200; ++i)
        server.tokenAnswers.append(TodoFakeServer::tokenError(QStringLiteral("authorization_pending")));
    auto imp = importer();
    const auto [userCode, verificationUri, token] = signIn(*imp);

    EXPECT_EQ(messageOf(token.error), QStringLiteral("El código ha caducado. Vuelve a intentarlo."));
    EXPECT_EQ(waits.size(), 180);
    // Together with the size above, this proves that no wait had another length.
    EXPECT_EQ(waits.count(5), 180);
    EXPECT_EQ(server.requests(QStringLiteral("/common/oauth2/v2.0/token")).size(), 180);
}

// The first poll is answered "pending", and the second wait calls `cancel`. The second request
// still goes out and its answer counts: a token that arrives is kept, while another "pending" ends
// as "Cancelado". There is no third request in either case.
TEST_F(MsTodoImporterTest, CancelDuringAWaitStillSendsThatRequest) {
    struct Case {
        const char* name;
        ServerResponse answerUnderWay;
        // Set when the case should end with a token; otherwise `message` is the expected failure.
        std::optional<QString> token;
        QString message;
    };
    const QList<Case> cases = {
        {"pending", TodoFakeServer::tokenError(QStringLiteral("authorization_pending")), std::nullopt,
         QStringLiteral("Cancelado")},
        {"token arrives", ServerResponse::json(200, QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t2")}}),
         QStringLiteral("t2"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.tokenAnswers = {TodoFakeServer::tokenError(QStringLiteral("authorization_pending")), c.answerUnderWay};
        // The server's log keeps growing over the cases, so only the difference belongs to this
        // one.
        const qsizetype before = server.requests(QStringLiteral("/common/oauth2/v2.0/token")).size();
        auto imp = importer();
        // Captures this round's `imp` by reference, so it must be cleared before the round ends.
        onWait = [&](int n) {
            if (n == 2) imp->cancel();
        };
        const auto [userCode, verificationUri, token] = signIn(*imp);
        EXPECT_EQ(server.requests(QStringLiteral("/common/oauth2/v2.0/token")).size() - before, 2);
        if (c.token) {
            EXPECT_EQ(token.value, c.token);
        } else {
            EXPECT_FALSE(token.value);
            EXPECT_EQ(messageOf(token.error), c.message);
        }
        onWait = {};
        // Wait numbers come from the size of this list. Without clearing it the second case would
        // start at 3, and the cancel at wait 2 would never run.
        waits.clear();
    }
}

// A description sent by the service is shown as it is. Without one, the text depends on the step:
// the device code step names the HTTP status, the token step gives a general message.
TEST_F(MsTodoImporterTest, RefusalsCarryTheServiceTextOrOurs) {
    struct Case {
        const char* name;
        // Chooses the endpoint that refuses: the device code request when true, the first token
        // poll when false.
        bool atDeviceCode;
        ServerResponse response;
        QString message;
    };
    const auto withDescription = [](int status, const char* error, const QString& description) {
        return ServerResponse::json(status, QJsonObject{{QStringLiteral("error"), QLatin1String(error)},
                                                        {QStringLiteral("error_description"), description}});
    };
    ServerResponse notJson;
    // A success status, so the failure can only come from reading the body.
    notJson.status = 200;
    notJson.body = "<html>mantenimiento</html>";
    notJson.contentType = "text/html";
    ServerResponse latin1 = ServerResponse::json(400, QJsonObject{});
    // In Latin-1 "ó" and "ñ" are single bytes that do not form valid UTF-8 here, so the text comes
    // out right only if the charset in the content type is followed.
    latin1.body = QStringEncoder(QStringEncoder::Latin1)(
        QStringLiteral("{\"error\":\"invalid_client\",\"error_description\":\"Aplicación desconocida: año\"}"));
    latin1.contentType = "application/json; charset=ISO-8859-1";
    const QList<Case> cases = {
        {"device refused with text", true, withDescription(400, "invalid_client", QStringLiteral("Cliente no válido")),
         QStringLiteral("Cliente no válido")},
        {"device refused without text", true, ServerResponse::json(503, QJsonObject{}),
         QStringLiteral("Microsoft no ha aceptado la petición (503).")},
        {"device answer in latin-1", true, latin1, QStringLiteral("Aplicación desconocida: año")},
        {"device answer not JSON", true, notJson,
         QStringLiteral("Microsoft ha enviado una respuesta que no se entiende.")},
        {"token denied with text", false, withDescription(400, "access_denied", QStringLiteral("Acceso denegado")),
         QStringLiteral("Acceso denegado")},
        {"token denied without text", false, TodoFakeServer::tokenError(QStringLiteral("expired_token")),
         QStringLiteral("No se pudo entrar en Microsoft.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the refusal of an earlier case would stop the later token cases
        // before their first poll.
        server.deviceFailure.reset();
        server.tokenAnswers.clear();
        if (c.atDeviceCode) server.deviceFailure = c.response;
        else server.tokenAnswers = {c.response};
        auto imp = importer();
        const auto [userCode, verificationUri, token] = signIn(*imp);
        // Holds for both steps, because `signIn` reports a failed `start` through the token.
        EXPECT_FALSE(token.value);
        EXPECT_EQ(messageOf(token.error), c.message);
    }
}

// The address comes from the service and ends up in front of the user, so whatever is not an https
// text is replaced by the default page. `openVerificationPage` checks the scheme again by itself,
// since it takes any string.
TEST_F(MsTodoImporterTest, VerificationPageIsAlwaysHttps) {
    struct Case {
        const char* name;
        QJsonValue given;
        QString shown;
    };
    // Read from default settings and not spelled out; `importer` leaves this field alone, so both
    // hold the same page.
    const QString fallback = MsTodoSettings{}.verificationPage;
    const QList<Case> cases = {
        {"https kept", QStringLiteral("https://microsoft.com/devicelogin?x=1"),
         QStringLiteral("https://microsoft.com/devicelogin?x=1")},
        {"absent", QJsonValue(QJsonValue::Undefined), fallback},
        {"plain http", QStringLiteral("http://phish.example/devicelogin"), fallback},
        {"other scheme", QStringLiteral("javascript:alert(1)"), fallback},
        {"not text", 42, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undefined stands for a missing key, which is a different input from a key with a value
        // of the wrong type.
        if (c.given.isUndefined()) server.deviceAnswer.remove(QStringLiteral("verification_uri"));
        else server.deviceAnswer.insert(QStringLiteral("verification_uri"), c.given);
        auto imp = importer();
        // A cancel before `start` does not prevent the handle from being made.
        imp->cancel();  // only the handle matters here
        const auto [userCode, verificationUri, token] = signIn(*imp);
        EXPECT_EQ(verificationUri, c.shown);
    }

    auto imp = importer();
    EXPECT_FALSE(imp->openVerificationPage(QStringLiteral("http://phish.example/devicelogin")));
    EXPECT_FALSE(imp->openVerificationPage(QStringLiteral("file:///etc/passwd")));
    // The refused addresses were turned away before the opener was called, not merely reported as
    // failed.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(imp->openVerificationPage(fallback));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(fallback)});
}

// One import from sign-in to lists. The 250 tasks need three requests at 100 per page (100, 100
// and 50), and the three lists cover a default list, one without a name and one without tasks.
TEST_F(MsTodoImporterTest, FetchReadsEveryListAndFollowsPages) {
    QList<QJsonObject> many;
    for (int i = 0; i < 250; ++i) many.append(todoTask(QStringLiteral("Tarea %1").arg(i)));
    QJsonObject withItems = todoTask(QStringLiteral("Con pasos"));
    withItems.insert(QStringLiteral("checklistItems"),
                     QJsonArray{QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Paso")}}});
    // The default list is known by `wellknownListName`; its own "Mis tareas" gives way to
    // "Tareas".
    server.addList({{QStringLiteral("id"), QStringLiteral("l1")},
                    {QStringLiteral("displayName"), QStringLiteral("Mis tareas")},
                    {QStringLiteral("wellknownListName"), QStringLiteral("defaultList")}},
                   many);
    // No display name at all, so the list is shown as "To Do".
    server.addList({{QStringLiteral("id"), QStringLiteral("l2")}}, {withItems});
    server.addList({{QStringLiteral("id"), QStringLiteral("l3")}, {QStringLiteral("displayName"), QStringLiteral("🛒 Compra")}});

    // The whole import: sign-in (slowed down once), then the lists.
    server.tokenAnswers = {TodoFakeServer::tokenError(QStringLiteral("slow_down"))};
    auto imp = importer();
    const auto [userCode, verificationUri, token] = signIn(*imp);
    ASSERT_TRUE(token.value);
    EXPECT_EQ(waits, (QList<int>{5, 10}));
    QStringList progress;
    // The callback receives the names as they will be shown, in the order of the lists.
    auto result = test::awaitTask(imp->fetch(*token.value,
                                             [&](const QString& name) { progress.append(name); }));
    ASSERT_TRUE(result.value) << messageOf(result.error).toStdString();
    const QList<ImportedList>& lists = *result.value;
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Tareas"), QStringLiteral("To Do"), QStringLiteral("🛒 Compra")}));

    EXPECT_EQ(lists[0].name, QStringLiteral("Tareas"));
    EXPECT_TRUE(lists[0].isDefault);
    ASSERT_EQ(lists[0].tasks.size(), 250);
    EXPECT_EQ(lists[0].tasks[0].title, QStringLiteral("Tarea 0"));
    // First and last title together show that the pages were joined in order.
    EXPECT_EQ(lists[0].tasks[249].title, QStringLiteral("Tarea 249"));
    EXPECT_EQ(lists[1].name, QStringLiteral("To Do"));
    EXPECT_FALSE(lists[1].isDefault);
    ASSERT_EQ(lists[1].tasks.size(), 1);
    EXPECT_EQ(lists[1].tasks[0].subtasks.size(), 1);
    EXPECT_TRUE(lists[2].tasks.isEmpty());  // empty lists are returned too

    const auto pages = server.requests(QStringLiteral("/v1.0/me/todo/lists/l1/tasks"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].queryValue(QStringLiteral("$expand")), QStringLiteral("checklistItems"));
    EXPECT_EQ(pages[0].queryValue(QStringLiteral("$top")), QStringLiteral("100"));
    // The third page starts after two full ones: 2 × 100 = 200.
    EXPECT_EQ(pages[2].queryValue(QStringLiteral("$skip")), QStringLiteral("200"));
    // Goes over the whole log: requests to Graph carry the token, while those to the identity
    // platform must have no authorization header, which reads as empty.
    for (const auto& r : server.requests())
        EXPECT_EQ(r.header("authorization"),
                  r.path.startsWith(QStringLiteral("/v1.0/")) ? "Bearer " + TodoFakeServer::kAccessToken.toUtf8()
                                                              : QByteArray());
}

// The list has 150 tasks, so page one succeeds with 100 and the trouble starts at page two. A
// failure there discards everything: no partial list is returned.
TEST_F(MsTodoImporterTest, FetchFailsWholeOnABadPage) {
    QList<QJsonObject> many;
    for (int i = 0; i < 150; ++i) many.append(todoTask(QStringLiteral("T%1").arg(i)));
    server.addList({{QStringLiteral("id"), QStringLiteral("l1")}, {QStringLiteral("displayName"), QStringLiteral("A")}},
                   many);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        // Two when the second page was asked for and failed, one when its address was rejected
        // before any request, so the token never goes to another origin.
        int tasksRequests;
    };
    // Only follow-up pages carry `$skip`, so the first page passes through to the normal answer.
    // The response is captured by value because the interceptor outlives this call.
    const auto onSecondPage = [this](ServerResponse r) {
        server.intercept = [r](const test::ServerRequest& req) -> std::optional<ServerResponse> {
            if (req.queryValue(QStringLiteral("$skip"))) return r;
            return std::nullopt;
        };
    };
    ServerResponse badUtf8 = ServerResponse::json(200, QJsonObject{});
    // The bytes 0xFF and 0xFE never occur in UTF-8, while the JSON around them is well formed:
    // only strict decoding notices.
    badUtf8.body = "{\"value\":[{\"title\":\"\xff\xfe\"}]}";
    const QList<Case> cases = {
        {"status", [&] { onSecondPage(ServerResponse::json(503, QJsonObject{})); },
         QStringLiteral("Microsoft Graph respondió 503."), 2},
        {"malformed utf-8", [&] { onSecondPage(badUtf8); },
         QStringLiteral("Microsoft ha enviado una respuesta que no se entiende."), 2},
        {"next page on another host", [&] { server.nextLinkOrigin = QStringLiteral("http://localhost:1"); },
         QStringLiteral("Microsoft Graph ha enviado una dirección de página no válida."), 1},
        {"next page over another scheme",
         [&] { server.nextLinkOrigin = server.url().replace(QStringLiteral("http:"), QStringLiteral("https:")); },
         QStringLiteral("Microsoft Graph ha enviado una dirección de página no válida."), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches stay on until reset, and an interceptor left over would answer before the
        // case's own setup is reached.
        server.intercept = {};
        server.nextLinkOrigin.clear();
        c.arrange();
        const qsizetype before = server.requests(QStringLiteral("/v1.0/me/todo/lists/l1/tasks")).size();
        auto imp = importer();
        // No sign-in is needed, since the fake accepts its fixed token, and the progress callback
        // can be left out.
        auto result = test::awaitTask(imp->fetch(TodoFakeServer::kAccessToken));
        EXPECT_FALSE(result.value);
        EXPECT_EQ(messageOf(result.error), c.message);
        EXPECT_EQ(server.requests(QStringLiteral("/v1.0/me/todo/lists/l1/tasks")).size() - before, c.tasksRequests);
    }

    // A refused token.
    server.intercept = {};
    // The last case left an https origin behind; the 401 should come from an otherwise normal
    // server.
    server.nextLinkOrigin.clear();
    auto imp = importer();
    auto refused = test::awaitTask(imp->fetch(QStringLiteral("otro")));
    EXPECT_EQ(messageOf(refused.error), QStringLiteral("Microsoft Graph respondió 401."));
}

// Connects to port 1 on this machine, where nothing is expected to listen. The failure must arrive
// as a network ApiException with the common "no connection" text, not as a sign-in refusal.
TEST_F(MsTodoImporterTest, TransportFailuresPassThrough) {
    MsTodoSettings s;
    s.identityHost = QStringLiteral("http://127.0.0.1:1");
    MsTodoImporter imp(kClientId, s);
    auto started = test::startTask(imp.start());
    ASSERT_TRUE(test::waitUntil([&] { return started->done; }));
    ASSERT_TRUE(started->error);
    try {
        // An exception of another type would escape the catch and fail the test.
        std::rethrow_exception(started->error);
    } catch (const ApiException& e) {
        EXPECT_TRUE(e.isNetwork());
        EXPECT_EQ(e.message(), apitext::noConnection);
    }
}

TEST_F(MsTodoImporterTest, ImporterGoneWhilePollingEndsTheToken) {
    // Enough "pending" answers that no token can arrive however far the polling gets before the
    // importer goes away (on a loaded machine it may finish several polls first).
    for (int i = 0; i < 50; ++i)
        server.tokenAnswers.append(TodoFakeServer::tokenError(QStringLiteral("authorization_pending")));
    auto imp = importer();
    // Not `signIn`, which would wait for the token's end and leave no moment to destroy the
    // importer.
    auto started = test::startTask(imp->start());
    ASSERT_TRUE(test::waitUntil([&] { return started->done; }));
    ASSERT_TRUE(started->value);
    // The first wait is already over (fake time); its request is under way.
    auto token = test::startTask(std::move(started->value->token));
    // The token task outlives the importer from here on and has to finish by itself, with an error
    // and not by hanging.
    imp.reset();
    ASSERT_TRUE(test::waitUntil([&] { return token->done; }));
    EXPECT_EQ(messageOf(token->error), QStringLiteral("Cancelado"));
}

TEST_F(MsTodoImporterTest, ImporterGoneEndsItsPollAtOnceAndAsksNothingMore) {
    // Gone in the five seconds between two requests, or while the identity platform has not yet
    // answered: the token fails with "Cancelado" long before the wait or the request would end.
    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "request in flight" : "between two requests");
        server.tokenAnswers = {TodoFakeServer::tokenError(QStringLiteral("authorization_pending"))};
        // The fake receives token requests but withholds the answer, which keeps the request in
        // flight.
        server.holdTokens = inFlight;
        const qsizetype before = server.requests(QStringLiteral("/common/oauth2/v2.0/token")).size();
        const auto polls = [&] { return server.requests(QStringLiteral("/common/oauth2/v2.0/token")).size() - before; };
        // Fake waits end at once and could not be interrupted, so the case between requests needs
        // real ones. The in-flight case uses fake waits to reach its request without five seconds
        // of delay.
        auto imp = importer(!inFlight);
        auto started = test::startTask(imp->start());
        ASSERT_TRUE(test::waitUntil([&] { return started->done; }));
        ASSERT_TRUE(started->value);
        auto token = test::startTask(std::move(started->value->token));
        // The importer may go only once the server has seen the request, or this would be the
        // other case again.
        if (inFlight) ASSERT_TRUE(test::waitUntil([&] { return polls() == 1; }));
        imp.reset();
        // The short limit is what checks "at once": a token that ended only after the full wait
        // would miss it.
        ASSERT_TRUE(test::waitUntil([&] { return token->done; }, 1000));
        EXPECT_EQ(messageOf(token->error), QStringLiteral("Cancelado"));
        // Gives a stray request time to arrive before the count is taken.
        test::processFor(100);
        EXPECT_EQ(polls(), inFlight ? 1 : 0);
    }
}
