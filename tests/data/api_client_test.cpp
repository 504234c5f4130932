/*
 * Drives ApiClient over real HTTP against a TestServer inside the test process, and checks what is
 * sent, how answers are decoded and how failures become ApiException. A test usually registers a
 * route or queues a fault, awaits the call with awaitTask, and then looks at the value, at the
 * exception from apiErrorOf, or at the requests the server recorded. Errors carry the HTTP status
 * when the server answered with a failure. Status 0 marks those decided in the client, where the
 * code tells a lost connection from a refused address, a missed deadline or an oversized answer.
 */
#include "data/api_client.h"

#include "api_test_util.h"
#include "support/await_task.h"
#include "support/test_server.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <functional>

using namespace verdanel;
using namespace verdanel::test;

namespace {

using ApiClientTest = ServerFixture;

// Queues one canned answer for a path. Despite the name it serves successful answers as well, with
// a status of 200 and a body of the test's choosing. The path is given without the "/api/v1" that
// the client puts in front.
void failWith(TestServer& server, const QString& path, int status, const QByteArray& body,
              const QByteArray& contentType = "application/json") {
    ServerFault f;
    f.path = path;
    f.status = status;
    f.body = body;
    f.contentType = contentType;
    server.addFault(f);
}

}  // namespace

TEST(ServerAddress, Normalizes) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"   ", ""},
        {"localhost:8080/", "http://localhost:8080"},
        {" 127.0.0.1 ", "http://127.0.0.1"},
        {"192.168.1.5:3000", "http://192.168.1.5:3000"},
        {"10.0.0.7/base//", "http://10.0.0.7/base"},
        {"tareas.example.com/", "https://tareas.example.com"},
        {"172.16.0.1", "https://172.16.0.1"},
        {"https://example.com/base/", "https://example.com/base"},
        {"http://example.com", "http://example.com"},
        // Only a real local host gets plain http, not a name that merely starts like one.
        {"localhost.example.com", "https://localhost.example.com"},
        {"10.example.com", "https://10.example.com"},
        {"192.168.example.com", "https://192.168.example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeServerUrl(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

TEST(ServerAddress, PlainHttpOnlyForLocalHosts) {
    for (const char* host : {"localhost", "127.0.0.1", "127.255.1.2", "10.1.2.3", "192.168.0.1"})
        EXPECT_TRUE(isLocalHttpHost(QString::fromLatin1(host))) << host;
    for (const char* host : {"LOCALHOST", "localhost.example.com", "172.16.0.1", "192.169.0.1", "11.0.0.1",
                             "127.0.0.256", "127.1", "10.0.0.1.5", "example.com", ""})
        EXPECT_FALSE(isLocalHttpHost(QString::fromLatin1(host))) << host;

    // The two codes separate a well-formed address that would send the token over plain http to a
    // host that is not local from one that cannot be used at all: another scheme, credentials
    // inside the address, or nothing.
    const struct {
        const char* server;
        const char* code;
    } refused[] = {
        {"http://example.com", "insecure_url"},
        {"http://172.16.0.1", "insecure_url"},
        {"ftp://127.0.0.1", "bad_url"},
        {"file:///etc", "bad_url"},
        {"https://user:pw@example.com", "bad_url"},
        {"", "bad_url"},
    };
    for (const auto& c : refused) {
        // Constructing the client with such an address does not fail; the refusal arrives with the
        // first call.
        ApiClient api(QString::fromUtf8(c.server), QStringLiteral("t"));
        const ApiException e = apiErrorOf(awaitTask(api.get(QStringLiteral("/server/info"))));
        EXPECT_EQ(e.error(), QString::fromLatin1(c.code)) << c.server;
        EXPECT_EQ(e.status(), 0);
        // Must not look like a lost connection, because trying again with the same address cannot
        // help.
        EXPECT_FALSE(e.isNetwork());
    }
}

TEST_F(ApiClientTest, PathsAreBuiltFromEncodedSegments) {
    // Each segment is encoded on its own, so a slash, question mark or hash inside an id stays
    // part of that id instead of changing the path.
    EXPECT_EQ(apiPath({QStringLiteral("lists"), QStringLiteral("a b/c?d#e"), QStringLiteral("members")}),
              QStringLiteral("/lists/a%20b%2Fc%3Fd%23e/members"));
    // An empty or dot segment would lead to another path, so apiPath returns an empty string. The
    // client refuses that in turn as bad_path, the first row of the loop below.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_TRUE(apiPath({QStringLiteral("lists"), bad}).isEmpty()) << bad.toStdString();

    // Refused before anything is sent: empty, dot segments (also encoded), raw delimiters.
    for (const char* path : {"", "lists", "/lists//x", "/lists/./x", "/lists/../x", "/lists/%2e%2E/x",
                             "/lists/a b", "/lists/x?y=1", "/lists/%zz", "/lists/"}) {
        const ApiException e = apiErrorOf(awaitTask(api->get(QString::fromLatin1(path))));
        EXPECT_EQ(e.error(), QStringLiteral("bad_path")) << path;
    }
    // Shows that the refusals happened in the client, since nothing reached the server.
    EXPECT_TRUE(server.requests().isEmpty());

    QString seen;
    server.route("GET", QStringLiteral("/lists/a%20b%2Fc/members"), [&](const ServerRequest& r, const QString&) {
        // The raw target is kept because decoding it would hide whether the slash in the id
        // travelled as %2F.
        seen = QString::fromLatin1(r.target);
        return ServerResponse::json(200, QJsonArray{});
    });
    const auto ok = awaitTask(api->get(apiPath({QStringLiteral("lists"), QStringLiteral("a b/c"), QStringLiteral("members")})));
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(seen, QStringLiteral("/api/v1/lists/a%20b%2Fc/members"));
}

TEST_F(ApiClientTest, QueryValuesAreEncodedByHand) {
    server.route("GET", QStringLiteral("/search"), [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{});
    });
    // Many servers read a bare plus in a query as a space, so it has to be sent as %2B. The
    // ampersand and equals sign would otherwise end the value early, and é travels as its two
    // UTF-8 bytes.
    const auto a = awaitTask(api->get(QStringLiteral("/search"),
                                      {{QStringLiteral("q"), QStringLiteral("a+b c&d=é")}, {QStringLiteral("n"), QStringLiteral("2")}}));
    ASSERT_FALSE(a.error);
    const ServerRequest r = server.requests(QStringLiteral("/search")).value(0);
    // The parameters also keep the order in which they were given.
    EXPECT_EQ(r.target, QByteArray("/api/v1/search?q=a%2Bb%20c%26d%3D%C3%A9&n=2"));
    EXPECT_EQ(r.queryValue(QStringLiteral("q")), QStringLiteral("a+b c&d=é"));
}

TEST_F(ApiClientTest, RequestHeadersAndBodies) {
    server.route("POST", QStringLiteral("/things"), [](const ServerRequest&, const QString&) {
        return ServerResponse::json(201, QJsonObject{{QStringLiteral("ok"), true}});
    });
    // A post without a body still sends an empty JSON object, with the matching content type.
    const auto posted = awaitTask(api->post(QStringLiteral("/things")));
    ASSERT_FALSE(posted.error);
    EXPECT_EQ(posted.value->toObject().value(QStringLiteral("ok")), QJsonValue(true));
    const ServerRequest p = server.requests(QStringLiteral("/things")).value(0);
    EXPECT_EQ(p.body, QByteArray("{}"));
    EXPECT_EQ(p.header("accept"), QByteArray("application/json"));
    EXPECT_EQ(p.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(p.header("authorization"), "Bearer " + token.toUtf8());

    server.route("PUT", QStringLiteral("/photo"), [](const ServerRequest& r, const QString&) {
        return ServerResponse::json(200, QJsonObject{{QStringLiteral("size"), r.body.size()}});
    });
    // The explicit length matters: the data contains a null byte, and without the length the array
    // would end after 8 of its 10 bytes.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
    const auto up = awaitTask(api->upload(QStringLiteral("/photo"), png, QStringLiteral("image/png"), QStringLiteral("PUT"),
                                          {{QStringLiteral("name"), QStringLiteral("foto 1.png")}}));
    ASSERT_FALSE(up.error);
    // The size reported by the server shows that the null byte did not cut the upload short.
    EXPECT_EQ(up.value->toObject().value(QStringLiteral("size")).toInt(), 10);
    const ServerRequest u = server.requests(QStringLiteral("/photo")).value(0);
    EXPECT_EQ(u.body, png);
    EXPECT_EQ(u.header("content-type"), QByteArray("image/png"));

    server.route("GET", QStringLiteral("/export"), [&](const ServerRequest&, const QString&) {
        ServerResponse r;
        r.body = png;
        r.contentType = "application/octet-stream";
        return r;
    });
    const auto down = awaitTask(api->download(QStringLiteral("/export")));
    ASSERT_FALSE(down.error);
    EXPECT_EQ(*down.value, png);
    // A download may be of any type, so it does not ask for JSON as the other calls do.
    EXPECT_EQ(server.requests(QStringLiteral("/export")).value(0).header("accept"), QByteArray("*/*"));

    // Without a token there is no authorization header at all.
    ApiClient anonymous(server.url());
    EXPECT_TRUE(anonymous.authHeaders().isEmpty());
    EXPECT_EQ(api->authHeaders(), (QMap<QString, QString>{{QStringLiteral("authorization"), "Bearer " + token}}));
    // The server description must be readable before anyone has signed in.
    ASSERT_FALSE(awaitTask(anonymous.serverInfo()).error);
    EXPECT_TRUE(server.requests().constLast().header("authorization").isEmpty());
    // The path is joined to the server's own address, without the API prefix.
    EXPECT_EQ(api->absolute(QStringLiteral("/avatars/1.png")), server.url() + QStringLiteral("/avatars/1.png"));
}

TEST_F(ApiClientTest, SuccessfulAnswersDecodeLeniently) {
    // A success status is trusted over the body: text that is not exactly one JSON value gives
    // null, not an error. Hence "1 2" and "{} []" read as null although each begins with a valid
    // value, while a bare number or string is accepted, as is a leading byte order mark.
    const struct {
        int status;
        // In the row with the malformed byte the literal is split after \xff; otherwise the b that
        // follows would be read as part of the hex escape.
        QByteArray body;
        QJsonValue expected;
    } cases[] = {
        {204, "", QJsonValue(QJsonValue::Null)},
        {200, "", QJsonValue(QJsonValue::Null)},
        {200, "<html>hola</html>", QJsonValue(QJsonValue::Null)},
        {200, "{\"a\":", QJsonValue(QJsonValue::Null)},
        {200, "42", QJsonValue(42)},
        {200, "[1,2]", QJsonValue(QJsonArray{1, 2})},
        {201, "{\"name\":\"caf\xc3\xa9\"}", QJsonValue(QJsonObject{{QStringLiteral("name"), QStringLiteral("café")}})},
        // Malformed UTF-8 reads with a replacement character instead of failing the answer.
        {200, "{\"name\":\"a\xff" "b\"}", QJsonValue(QJsonObject{{QStringLiteral("name"), QStringLiteral("a\ufffdb")}})},
        {200, "\xef\xbb\xbf[true]", QJsonValue(QJsonArray{true})},
        {200, " \n\"hola\" ", QJsonValue(QStringLiteral("hola"))},
        {200, "1 2", QJsonValue(QJsonValue::Null)},
        {200, "{} []", QJsonValue(QJsonValue::Null)},
        {200, "\r\n\t ", QJsonValue(QJsonValue::Null)},
    };
    for (const auto& c : cases) {
        failWith(server, QStringLiteral("/x"), c.status, c.body);
        const auto a = awaitTask(api->get(QStringLiteral("/x")));
        ASSERT_FALSE(a.error) << c.body.constData();
        EXPECT_EQ(*a.value, c.expected) << c.body.constData();
    }
}

TEST_F(ApiClientTest, FailedAnswersMapToApiException) {
    // The message decides whether the body is used. If it is a string, it is shown, and a missing
    // or non-string error code becomes "error". If it is not, the whole body is ignored, so
    // {"error":"boom"} gives "http_500" and the general text. An HTML page suggests that the
    // address belongs to some other site, and gets a message saying so.
    const struct {
        int status;
        QByteArray body;
        QByteArray contentType;
        const char* error;
        const char* message;
    } cases[] = {
        {500, R"({"error":"boom","message":"Se rompió algo."})", "application/json", "boom", "Se rompió algo."},
        {500, R"({"error":"boom"})", "application/json", "http_500", "Error del servidor (500)."},
        {403, R"({"message":"No puedes."})", "application/json", "error", "No puedes."},
        {409, R"({"error":7,"message":"Conflicto."})", "application/json", "error", "Conflicto."},
        {400, R"({"error":"x","message":3})", "application/json", "http_400", "Error del servidor (400)."},
        {404, "<html><body>Not found</body></html>", "text/html", "http_404",
         "Esta dirección no parece un servidor de Verdanel."},
        {502, "", "text/plain", "http_502", "Error del servidor (502)."},
        {401, R"({"error":"unauthorized","message":"Sesión caducada"})", "application/json", "unauthorized",
         "Sesión caducada"},
    };
    for (const auto& c : cases) {
        failWith(server, QStringLiteral("/x"), c.status, c.body, c.contentType);
        const ApiException e = apiErrorOf(awaitTask(api->post(QStringLiteral("/x"), QJsonObject{})));
        EXPECT_EQ(e.status(), c.status) << c.body.constData();
        EXPECT_EQ(e.error(), QString::fromUtf8(c.error)) << c.body.constData();
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.body.constData();
        // The server did answer, so even a 502 does not count as a lost connection.
        EXPECT_FALSE(e.isNetwork());
    }
    // A download that fails reads the body as an error as well.
    failWith(server, QStringLiteral("/export"), 413, R"({"error":"too_large","message":"Demasiado grande."})");
    const ApiException d = apiErrorOf(awaitTask(api->download(QStringLiteral("/export"))));
    EXPECT_EQ(d.error(), QStringLiteral("too_large"));
}

TEST_F(ApiClientTest, ServerInfoChecksTheApp) {
    const auto ok = awaitTask(api->serverInfo());
    ASSERT_FALSE(ok.error);
    EXPECT_EQ(ok.value->server, server.url());
    EXPECT_EQ(ok.value->name, QStringLiteral("Verdanel de pruebas"));
    EXPECT_EQ(ok.value->protocol, 6);

    // A status of 200 is not enough: other sites answer that too. The body must be an object that
    // names the expected app, and these four fail that in different ways.
    for (const QByteArray& body : {QByteArray(R"({"app":"otra"})"), QByteArray("[]"), QByteArray("{}"), QByteArray("")}) {
        failWith(server, QStringLiteral("/server/info"), 200, body);
        const ApiException e = apiErrorOf(awaitTask(api->serverInfo()));
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.error(), QStringLiteral("not_tolva")) << body.constData();
        EXPECT_EQ(e.message(), QStringLiteral("Esta dirección no parece un servidor de Verdanel."));
    }
    failWith(server, QStringLiteral("/server/info"), 404, "<html></html>", "text/html");
    const ApiException e = apiErrorOf(awaitTask(api->serverInfo()));
    // The code still tells this case from the one above, but the user reads the same sentence.
    EXPECT_EQ(e.error(), QStringLiteral("http_404"));
    EXPECT_EQ(e.message(), QStringLiteral("Esta dirección no parece un servidor de Verdanel."));
}

TEST_F(ApiClientTest, TransportFailuresAreNetworkErrors) {
    // The idle limit of 200 ms is far below the 1500 ms delay used next, so the limit ends the
    // call and not the late answer.
    api->setLimits({.requestMs = 200, .transferMs = 5000});
    const auto expectNetwork = [](const ApiException& e, const QString& message) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_TRUE(e.isNetwork());
        EXPECT_EQ(e.message(), message);
    };

    ServerFault delay{.kind = ServerFault::Kind::DelayHead, .delayMs = 1500};
    server.addFault(delay);
    expectNetwork(apiErrorOf(awaitTask(api->get(QStringLiteral("/server/info")))),
                  QStringLiteral("El servidor no responde. Comprueba tu conexión."));

    // Headers arrive, the body stalls: the idle limit ends it.
    server.addFault({.kind = ServerFault::Kind::StallBody, .times = TestServer::kAlways, .status = 200,
                     .body = "{\"app\":\"verd"});
    expectNetwork(apiErrorOf(awaitTask(api->serverInfo())), QStringLiteral("El servidor no responde. Comprueba tu conexión."));
    // The stalling fault was added with kAlways and would stay in force, so it has to go before
    // the next one is tried.
    server.clearFaults();

    // A connection that the server drops gets a different message from one that merely stays
    // silent, though both are network errors.
    server.addFault({.kind = ServerFault::Kind::Drop, .times = TestServer::kAlways});
    expectNetwork(apiErrorOf(awaitTask(api->serverInfo())), QStringLiteral("No hay conexión con el servidor."));
}

TEST_F(ApiClientTest, ATrickledAnswerFailsAtTheDeadline) {
    // The idle limit restarts with each byte and would never fire at this pace, so only the
    // deadline of 1200 ms can end the call. Both pairs of limits are set alike, so the same bounds
    // hold for ordinary requests and for transfers.
    api->setLimits({.requestMs = 300, .transferMs = 300, .requestDeadlineMs = 1200, .transferDeadlineMs = 1200});
    // One byte every 50 ms never leaves the connection silent for the idle limit.
    const auto trickle = [&](int chunkBytes) {
        server.addFault({.kind = ServerFault::Kind::Trickle, .delayMs = 50, .chunkBytes = chunkBytes});
    };
    const struct {
        const char* name;
        std::function<Awaited<QJsonValue>()> call;
    } calls[] = {
        {"get", [&] { return awaitTask(api->get(QStringLiteral("/server/info"))); }},
        {"upload", [&] { return awaitTask(api->upload(QStringLiteral("/server/info"), "x", QStringLiteral("text/plain"), "GET")); }},
        {"download", [&] {
             // A download yields bytes and not JSON. Only the error and the done flag are carried
             // over, since the loop reads nothing else, and the table can then hold one type of
             // call.
             const auto d = awaitTask(api->download(QStringLiteral("/server/info")));
             return Awaited<QJsonValue>{std::nullopt, d.error, d.done};
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        // Queued again in each round, as the fault serves a single request.
        trickle(1);
        QElapsedTimer elapsed;
        elapsed.start();
        const ApiException e = apiErrorOf(c.call());
        // The deadline plus generous slack for a slow machine; it shows that the call did not wait
        // for the whole trickle.
        EXPECT_LT(elapsed.elapsed(), 2500);
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.error(), QStringLiteral("timeout"));
        EXPECT_EQ(e.message(), QStringLiteral("El servidor tarda demasiado en responder. Vuelve a intentarlo."));
        // The server was reachable and sending, so this must not be reported as a missing
        // connection.
        EXPECT_FALSE(e.isNetwork());
    }

    // The same pace finishing within the deadline is an ordinary answer.
    trickle(64);
    // At 64 bytes every 50 ms, about 24 chunks or 1.5 KB fit into the 1200 ms, which leaves room
    // for the short server description.
    const auto quick = awaitTask(api->serverInfo());
    ASSERT_FALSE(quick.error);
    EXPECT_EQ(quick.value->name, QStringLiteral("Verdanel de pruebas"));
}

TEST_F(ApiClientTest, AnswersAboveTheSizeCapFailAsTooLarge) {
    EXPECT_GE(kMaxAnswerBytes, 256LL * 1024 * 1024) << "a full pull of 200,000 tasks must fit";
    // A small cap lets the test reach the limit without building answers of hundreds of megabytes.
    constexpr qint64 cap = 64 * 1024;
    api->setLimits({.requestMs = 3000, .transferMs = 3000, .maxAnswerBytes = cap});
    // A JSON object of exactly `size` bytes.
    const auto answerOf = [](qint64 size) {
        QByteArray body = "{\"a\":\"";
        // The opening takes 6 bytes and the closing quote and brace take 2, so the filler is size
        // minus 8. The length is read before the append changes it.
        body += QByteArray(size - body.size() - 2, 'x');
        return body + "\"}";
    };
    QByteArray body;
    // The route captures body by reference, so a later assignment to body changes what it answers.
    server.route("GET", QStringLiteral("/big"), [&](const ServerRequest&, const QString&) {
        ServerResponse r;
        r.body = body;
        return r;
    });
    const auto expectTooLarge = [](const ApiException& e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.error(), QStringLiteral("too_large"));
        EXPECT_EQ(e.message(), QStringLiteral("La respuesta del servidor es demasiado grande."));
    };

    // At the cap the answer is read, with or without an announced length; one byte more is refused.
    for (const ServerFault::Kind kind : {ServerFault::Kind::Unsized, ServerFault::Kind::Fail}) {
        SCOPED_TRACE(kind == ServerFault::Kind::Unsized ? "counted" : "announced");
        body = answerOf(cap);
        // Unsized only changes how the route's answer is sent, without a length, so the client has
        // to count what arrives. Fail brings its own status and body and replaces the route's
        // answer, this time with the length announced.
        if (kind == ServerFault::Kind::Unsized) server.addFault({.kind = kind, .path = QStringLiteral("/big")});
        else server.addFault({.kind = kind, .path = QStringLiteral("/big"), .status = 200, .body = body});
        const auto fits = awaitTask(api->get(QStringLiteral("/big")));
        ASSERT_FALSE(fits.error);
        // The value is shorter than the answer by the 8 bytes of JSON around it, which proves that
        // nothing was cut off at the cap.
        EXPECT_EQ(fits.value->toObject().value(QStringLiteral("a")).toString().size(), cap - 8);

        body = answerOf(cap + 1);
        if (kind == ServerFault::Kind::Unsized) server.addFault({.kind = kind, .path = QStringLiteral("/big")});
        else server.addFault({.kind = kind, .path = QStringLiteral("/big"), .status = 200, .body = body});
        expectTooLarge(apiErrorOf(awaitTask(api->get(QStringLiteral("/big")))));
    }

    // An announced length above the cap is refused at the head, before the body (which never comes).
    QElapsedTimer elapsed;
    elapsed.start();
    // The bytes actually sent stay 1000 below the cap, so counting them could never trip the
    // limit. Only the announced length can.
    server.addFault({.kind = ServerFault::Kind::StallBody, .path = QStringLiteral("/sync"), .status = 200,
                     .body = answerOf(cap - 1000)});
    expectTooLarge(apiErrorOf(awaitTask(api->pull(0))));
    // The idle limit is 3000 ms here, so an answer before 2000 ms rules it out as the cause.
    EXPECT_LT(elapsed.elapsed(), 2000) << "not the idle limit";

    // Error answers and downloads are bounded as well.
    server.addFault({.kind = ServerFault::Kind::Fail, .status = 500, .body = answerOf(cap * 2)});
    expectTooLarge(apiErrorOf(awaitTask(api->post(QStringLiteral("/x")))));
    // One byte over the cap, served by the same route. A download takes raw bytes, so this body
    // need not be JSON.
    body = QByteArray(cap + 1, 'z');
    server.addFault({.kind = ServerFault::Kind::Unsized, .path = QStringLiteral("/big")});
    expectTooLarge(apiErrorOf(awaitTask(api->download(QStringLiteral("/big")))));

    // The client is usable afterwards.
    EXPECT_FALSE(awaitTask(api->serverInfo()).error);
}

TEST_F(ApiClientTest, RefusedConnectionIsNetworkError) {
    QString url;
    {
        // Listening for a moment yields a real address. The server is destroyed at the end of the
        // block, and nothing accepts connections there afterwards.
        TestServer gone;
        ASSERT_TRUE(gone.listen());
        url = gone.url();
    }
    ApiClient api2(url);
    const ApiException e = apiErrorOf(awaitTask(api2.serverInfo()));
    EXPECT_TRUE(e.isNetwork());
    EXPECT_EQ(e.message(), QStringLiteral("No hay conexión con el servidor."));
}

TEST_F(ApiClientTest, UploadsWaitLongerThanOrdinaryRequests) {
    // The 500 ms delay lies between the two limits: above the 150 ms of an ordinary request and
    // below the 5000 ms of a transfer.
    api->setLimits({.requestMs = 150, .transferMs = 5000});
    server.route("POST", QStringLiteral("/files"), [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{});
    });
    // The fault is good for two requests, one for the upload and one for the post, so both calls
    // meet the same delay.
    server.addFault({.kind = ServerFault::Kind::DelayHead, .path = QStringLiteral("/files"), .times = 2, .delayMs = 500});
    EXPECT_FALSE(awaitTask(api->upload(QStringLiteral("/files"), "abc", QStringLiteral("text/plain"))).error);
    EXPECT_TRUE(apiErrorOf(awaitTask(api->post(QStringLiteral("/files")))).isNetwork());
}

TEST_F(ApiClientTest, RedirectToAnotherHostIsRefused) {
    // A second real server stands in for the foreign host, so its request log shows whether the
    // client went there.
    TestServer other;
    ASSERT_TRUE(other.listen());
    server.addFault({.kind = ServerFault::Kind::Redirect, .path = QStringLiteral("/sync"),
                     .location = other.url() + QStringLiteral("/api/v1/sync?since=0")});
    const ApiException e = apiErrorOf(awaitTask(api->pull(0)));
    EXPECT_TRUE(e.isNetwork());
    // The error alone would not be enough: the client might have contacted the other host first
    // and failed afterwards.
    EXPECT_TRUE(other.requests().isEmpty()) << "the token followed the redirect";

    // A redirect within the same server is followed.
    server.addFault({.kind = ServerFault::Kind::Redirect, .path = QStringLiteral("/old/info"),
                     .location = server.url() + QStringLiteral("/api/v1/server/info")});
    // The old path has no route of its own, so the expected app name can only come from the
    // address the redirect points to.
    const auto same = awaitTask(api->get(QStringLiteral("/old/info")));
    ASSERT_FALSE(same.error);
    EXPECT_EQ(same.value->toObject().value(QStringLiteral("app")).toString(), QStringLiteral("verdanel"));
}

TEST_F(ApiClientTest, CloseAbortsRequestsInFlight) {
    server.addFault({.kind = ServerFault::Kind::DelayHead, .delayMs = 2000});
    // Started without waiting, because the client has to be closed while the call is still
    // running.
    const auto pending = startTask(api->get(QStringLiteral("/server/info")));
    // Without this wait close could run before the request was sent, and the test would not cover
    // a request in flight.
    ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
    api->close();
    api.reset();  // the client may even be gone before the call ends
    // The call must end with an error of its own. If close merely dropped it, whoever awaits it
    // would hang.
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    EXPECT_EQ(apiErrorOf(*pending).message(), QStringLiteral("No hay conexión con el servidor."));

    // A closed client also turns down new calls, with the same kind of error as those it aborted.
    ApiClient closed(server.url());
    closed.close();
    EXPECT_TRUE(apiErrorOf(awaitTask(closed.serverInfo())).isNetwork());
}

TEST_F(ApiClientTest, SignInCallsSendTheirFieldsAndDevice) {
    // The device fields are merged into the top level of each sign-in body, next to the email and
    // password, and not nested under a key of their own.
    const QJsonObject device{{QStringLiteral("device_name"), QStringLiteral("portátil")},
                             {QStringLiteral("platform"), QStringLiteral("windows")}};
    ApiClient anonymous(server.url());
    const auto ok = awaitTask(anonymous.login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword, device));
    ASSERT_FALSE(ok.error);
    EXPECT_FALSE(ok.value->value(QStringLiteral("token")).toString().isEmpty());
    EXPECT_EQ(ok.value->value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(), server.anaId());
    const QJsonObject sent = server.requests(QStringLiteral("/auth/login")).value(0).json().toObject();
    EXPECT_EQ(sent, (QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@verdanel.test")},
                                 {QStringLiteral("password"), TestServer::kPassword},
                                 {QStringLiteral("device_name"), QStringLiteral("portátil")},
                                 {QStringLiteral("platform"), QStringLiteral("windows")}}));

    const ApiException wrong = apiErrorOf(awaitTask(anonymous.login(QStringLiteral("ana@verdanel.test"), QStringLiteral("no"), device)));
    EXPECT_EQ(wrong.status(), 401);
    // The text comes from the server's answer, so the user reads its reason and not a general
    // error.
    EXPECT_EQ(wrong.message(), QStringLiteral("Correo o contraseña incorrectos."));

    const QString invite = server.addInvite(server.anaId(), server.inboxId(server.anaId()));
    const auto joined = awaitTask(anonymous.registerAccount(QStringLiteral("Carla"), QStringLiteral("carla@verdanel.test"),
                                                            invite, QStringLiteral("clave-larga"), device));
    ASSERT_FALSE(joined.error);
    // Shows that the invite took effect: the new account joined the list the invite was made for.
    EXPECT_EQ(joined.value->value(QStringLiteral("joined_list_id")).toString(), server.inboxId(server.anaId()));
    EXPECT_EQ(server.requests(QStringLiteral("/auth/register")).value(0).json().toObject().value(QStringLiteral("invite_token")),
              QJsonValue(invite));
    ASSERT_FALSE(awaitTask(anonymous.registerAccount(QStringLiteral("Dani"), QStringLiteral("dani@verdanel.test"),
                                                     std::nullopt, QStringLiteral("clave"), device)).error);
    // Without an invite the key is left out altogether instead of being sent as null.
    EXPECT_FALSE(server.requests(QStringLiteral("/auth/register")).value(1).json().toObject().contains(QStringLiteral("invite_token")));

    const QString verifier(64, QLatin1Char('v'));
    // The challenge is the SHA-256 of the verifier in base64url without padding, as in PKCE. The
    // server stores only this hash, and the client proves itself later by sending the verifier.
    const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString code = server.addExchangeCode(server.anaId(), challenge);
    EXPECT_EQ(apiErrorOf(awaitTask(anonymous.exchange(code, QStringLiteral("otro"), device))).error(), QStringLiteral("invalid_code"));
    // A fresh code for the second attempt, so its result does not depend on whether the failed one
    // used up the first.
    const QString code2 = server.addExchangeCode(server.anaId(), challenge);
    EXPECT_FALSE(awaitTask(anonymous.exchange(code2, verifier, device)).error);
}

TEST_F(ApiClientTest, ObjectRepliesMustBeObjects) {
    // Valid JSON with a success status, but an array. The sign-in calls promise an object, so this
    // becomes an error and not an empty result.
    failWith(server, QStringLiteral("/auth/login"), 200, "[1]");
    const auto a = awaitTask(api->login(QStringLiteral("ana@verdanel.test"), QStringLiteral("x"), {}));
    ASSERT_TRUE(a.error);
    EXPECT_THROW(std::rethrow_exception(a.error), std::runtime_error);

    // A pull hands over its body as it came: the store reads (and refuses) it.
    failWith(server, QStringLiteral("/sync"), 200, "[1]");
    const auto p = awaitTask(api->pull(3));
    ASSERT_FALSE(p.error);
    EXPECT_EQ(*p.value, QByteArray("[1]"));
    // The number passed to pull travels as the since parameter.
    EXPECT_EQ(server.requests(QStringLiteral("/sync")).value(0).queryValue(QStringLiteral("since")), QStringLiteral("3"));
}

TEST(ErrorText, ApiMessageOrFallback) {
    // An ApiException carries a text meant for the user, so it wins over the fallback.
    EXPECT_EQ(errorText(ApiException(500, QStringLiteral("x"), QStringLiteral("Mensaje.")), QStringLiteral("Otro.")),
              QStringLiteral("Mensaje."));
    // The text of any other exception is technical, so "boom" stays hidden and the caller's
    // sentence is shown.
    EXPECT_EQ(errorText(std::runtime_error("boom"), QStringLiteral("No se pudo guardar.")), QStringLiteral("No se pudo guardar."));
    // The overload for an exception_ptr unwraps it and follows the same rule, which suits the
    // errors that awaited calls return.
    EXPECT_EQ(errorText(std::make_exception_ptr(ApiException(0, QStringLiteral("network"), QStringLiteral("Sin red."))),
                        QStringLiteral("x")),
              QStringLiteral("Sin red."));
    // It takes both status 0 and the code "network": a server answering 500 with that code was
    // reached, and a timeout has its own code.
    EXPECT_TRUE(ApiException(0, QStringLiteral("network"), {}).isNetwork());
    EXPECT_FALSE(ApiException(500, QStringLiteral("network"), {}).isNetwork());
    EXPECT_FALSE(ApiException(0, QStringLiteral("timeout"), {}).isNetwork());
}
