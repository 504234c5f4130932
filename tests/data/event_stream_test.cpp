/*
 * Tests the event stream in layers: the line splitter and the line reader are fed by hand first,
 * then whole streams from an ApiClient run against a local TestServer. Each stream goes to a
 * Listener, which connects to its signals, starts it and records revisions, the number of finishes
 * and the last error. The tests then drive the server, let events run through waitUntil or
 * processFor, and compare the record. Limits, faults and keep-alive settings come before the
 * Listener they are meant for, because its constructor already starts the stream.
 */
#include "data/event_stream.h"

#include "api_test_util.h"
#include "data/api_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// The calls stand left of && so that every chunk is still fed after one has failed; ok ends false
// if any feed or the final finish reported an error. finish is what yields a last line without an
// ending.
QStringList split(const QList<QByteArray>& chunks, bool* ok = nullptr) {
    EventLineSplitter splitter;
    QStringList lines;
    bool good = true;
    for (const QByteArray& c : chunks) good = splitter.feed(c, lines) && good;
    good = splitter.finish(lines) && good;
    if (ok) *ok = good;
    return lines;
}

// Records what a stream delivers.
struct Listener {
    std::unique_ptr<EventStream> stream;
    // An empty optional is an announcement that carried no usable revision, which differs from no
    // announcement at all.
    QList<std::optional<qint64>> values;
    // A count instead of a flag, so that a second finished signal would show.
    int finishes = 0;
    std::optional<ApiException> error;

    // Takes ownership of the stream. The slots capture this, so a Listener must stay where it was
    // built; moving it would leave them writing to the old object.
    explicit Listener(EventStream* s) : stream(s) {
        QObject::connect(s, &EventStream::revision, [this](std::optional<qint64> rev) { values.append(rev); });
        QObject::connect(s, &EventStream::finished, [this](const std::optional<ApiException>& e) {
            ++finishes;
            error = e;
        });
        // Started last, so that nothing the stream emits can come before the slots are connected.
        s->start();
    }
    bool finished() const { return finishes > 0; }
};

}  // namespace

TEST(EventLines, EndingsAndCharactersSplitAcrossChunks) {
    const struct {
        QList<QByteArray> chunks;
        QStringList lines;
    } cases[] = {
        {{"a\nb\r\nc\rd"}, {"a", "b", "c", "d"}},
        {{"a\r", "\nb\n"}, {"a", "b"}},            // CR LF split: one ending
        {{"a\r", "\r\nb"}, {"a", "", "b"}},        // CR, then CR LF: an empty line between
        {{"a\n\n"}, {"a", ""}},
        {{"caf\xc3", "\xa9\n"}, {QStringLiteral("café")}},  // UTF-8 split inside a character
        {{"\xe2\x82", "\xac", "!\n"}, {QStringLiteral("€!")}},
        {{"", "x"}, {"x"}},                         // the last line without an ending counts at the end
        {{"x\n"}, {"x"}},
    };
    // The joined chunks label a failure, with a bar at each chunk border.
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(split(c.chunks, &ok), c.lines) << c.chunks.join("|").toStdString();
        EXPECT_TRUE(ok);
    }
    // Starts true, so the false expected below can only come from split.
    bool ok = true;
    split({"ok\n", "bad \xff\n"}, &ok);
    EXPECT_FALSE(ok) << "malformed UTF-8 is an error";
    // The lone lead byte might still be completed by another chunk, so only finish can tell that
    // the character is cut off.
    split({"cut \xc3"}, &ok);
    EXPECT_FALSE(ok) << "a character cut off by the end of the body is malformed";
}

TEST(EventLines, ReaderAnnouncesChangeAndHelloData) {
    EventLineReader reader;
    QList<std::optional<qint64>> out;
    // Keeps only the lines the reader answers with an announcement; the other lines leave no trace
    // in out.
    const auto feed = [&](const char* line) {
        if (const auto a = reader.line(QString::fromUtf8(line))) out.append(a->revision);
    };
    // One reader takes all the lines, so the event name set by one block would leak into the next
    // if the blank line did not clear it. The space after the colon is optional, and a trailing
    // space in the name does no harm. The id and retry lines leave the current event name alone.
    const char* lines[] = {
        "event: hello", "data: {\"rev\": 7}", "",
        "data: {\"rev\": 8}", "",                          // data without an event line: ignored
        ": keep-alive", "event: ping", "data: {\"rev\": 9}", "",  // comment and another event: ignored
        "event:change ", "data:{\"rev\":42}", "data: {\"rev\": 43}", "",  // two data lines, two values
        "event: change", "data: {\"rev\": \"44\"}", "data: {}", "data: [1]", "data: nope", "data: {\"rev\": 4.5}", "",
        "data: {\"rev\": 50}",                             // the blank line above cleared the event
        "id: 3", "retry: 10", "event: change", "id: 4", "data: {\"rev\": 51}",
    };
    for (const char* l : lines) feed(l);
    // 7 comes from hello, 42 and 43 from the first change block. The five empty values are the
    // string "44", the object without rev, the array, the text that is no JSON and the fraction
    // 4.5: a change with unusable data is still announced. 51 is the last line.
    const QList<std::optional<qint64>> expected = {7, 42, 43, std::nullopt, std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, 51};
    EXPECT_EQ(out, expected);
}

using EventStreamTest = ServerFixture;

TEST_F(EventStreamTest, AnnouncesHelloAndChangesWithTheRightHeaders) {
    Listener l(api->events());
    ASSERT_TRUE(waitUntil([&] { return l.values.size() == 1; }));
    EXPECT_EQ(l.values[0], server.revision());

    const ServerRequest r = server.requests(QStringLiteral("/events")).value(0);
    EXPECT_EQ(r.method, QByteArray("GET"));
    EXPECT_EQ(r.header("accept"), QByteArray("text/event-stream"));
    EXPECT_EQ(r.header("cache-control"), QByteArray("no-cache"));
    EXPECT_EQ(r.header("authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.headers.contains("content-type"));

    server.injectChange(server.anaId(), QStringLiteral("task"), QStringLiteral("t1"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), server.inboxId(server.anaId())}, {QStringLiteral("title"), QStringLiteral("Regar")}});
    ASSERT_TRUE(waitUntil([&] { return l.values.size() == 2; }));
    EXPECT_EQ(l.values[1], server.revision());

    // Another account's change is not announced here.
    server.injectChange(server.userId(QStringLiteral("bruno@verdanel.test")), QStringLiteral("filter"),
                        QStringLiteral("f1"), QStringLiteral("upsert"), {{QStringLiteral("name"), QStringLiteral("x")}});
    // Ending the body also serves as a barrier: anything sent on this stream for the other account
    // would arrive before the end, so the count of 2 below is final.
    server.closeEventStreams();
    ASSERT_TRUE(waitUntil([&] { return l.finished(); }));
    EXPECT_FALSE(l.error) << "the server's end of the body ends the stream without error";
    EXPECT_EQ(l.values.size(), 2);
}

TEST_F(EventStreamTest, RawBytesSplitAcrossWrites) {
    // Without the hello, the values hold only what this test sends, and the open stream count
    // tells when the connection is up.
    server.setHelloOnConnect(false);
    Listener l(api->events());
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));

    // CR at the end of one write, LF at the start of the next: still one line ending, so the event
    // name survives and the second data line is announced too.
    server.sendEventBytes("event: change\r\ndata: {\"rev\":1}\r");
    // The CR alone already completes the data line, so the value arrives before its LF is sent.
    // Waiting here also keeps the two writes apart.
    ASSERT_TRUE(waitUntil([&] { return l.values.size() == 1; }));
    server.sendEventBytes("\ndata: {\"rev\":2}\r\n");
    ASSERT_TRUE(waitUntil([&] { return l.values.size() == 2; }));

    // A two-byte character split between writes.
    server.sendEventBytes("data: {\"rev\":3,\"n\":\"caf\xc3");
    server.sendEventBytes("\xa9\"}\n\n");
    ASSERT_TRUE(waitUntil([&] { return l.values.size() == 3; }));
    EXPECT_EQ(l.values, (QList<std::optional<qint64>>{1, 2, 3}));

    // The byte 0xff cannot occur in UTF-8, so the stream fails and revision 4 is not announced.
    // The event name is sent again because the blank line before cleared it.
    server.sendEventBytes("event: change\ndata: {\"rev\":4,\"n\":\"\xff\"}\n");
    ASSERT_TRUE(waitUntil([&] { return l.finished(); }));
    ASSERT_TRUE(l.error);
    EXPECT_EQ(l.error->error(), QStringLiteral("sse"));
    EXPECT_EQ(l.values.size(), 3);
}

TEST_F(EventStreamTest, FailuresFinishOnceWithTheirError) {
    // The 150 ms connect limit runs out well before the 1000 ms head delay of the timeout case,
    // while the idle limit is too long to play a part.
    api->setLimits({.eventsConnectMs = 150, .eventsIdleMs = 5000});
    const struct {
        ServerFault fault;
        // 0 stands for a failure without any HTTP answer, as in the timeout and the dropped
        // connection.
        int status;
        const char* error;
        const char* message;
    } cases[] = {
        {{.kind = ServerFault::Kind::Fail, .status = 401, .body = "{}"}, 401, "unauthorized", "Sesión caducada"},
        {{.kind = ServerFault::Kind::Fail, .status = 403, .body = "{}"}, 403, "sse", "Sin canal de avisos (403)"},
        {{.kind = ServerFault::Kind::Fail, .status = 500, .body = ""}, 500, "sse", "Sin canal de avisos (500)"},
        {{.kind = ServerFault::Kind::DelayHead, .delayMs = 1000}, 0, "timeout",
         "El servidor no responde. Comprueba tu conexión."},
        {{.kind = ServerFault::Kind::Drop, .times = TestServer::kAlways}, 0, "network", "No hay conexión con el servidor."},
    };
    for (const auto& c : cases) {
        // Faults outlast a row, above all the one with kAlways, so each row starts by removing
        // those before it.
        server.clearFaults();
        server.addFault(c.fault);
        Listener l(api->events());
        ASSERT_TRUE(waitUntil([&] { return l.finished(); })) << c.message;
        ASSERT_TRUE(l.error) << c.message;
        EXPECT_EQ(l.error->status(), c.status);
        EXPECT_EQ(l.error->error(), QString::fromUtf8(c.error));
        EXPECT_EQ(l.error->message(), QString::fromUtf8(c.message));
        // Gives a second finished signal time to arrive before the count is checked.
        processFor(50);
        EXPECT_EQ(l.finishes, 1);
    }
}

TEST_F(EventStreamTest, ExpiredTokenEndsTheStreamAndIsRefusedAfter) {
    Listener l(api->events());
    ASSERT_TRUE(waitUntil([&] { return l.values.size() == 1; }));
    server.expireToken(token);
    // Only the end of the running stream is checked, not its error; the refusal with 401 is
    // expected from the next connection.
    ASSERT_TRUE(waitUntil([&] { return l.finished(); }));
    Listener again(api->events());
    ASSERT_TRUE(waitUntil([&] { return again.finished(); }));
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->status(), 401);
    EXPECT_EQ(again.error->error(), QStringLiteral("unauthorized"));
}

TEST_F(EventStreamTest, SilenceEndsTheStreamButCommentsKeepItOpen) {
    // With a comment every 40 ms, about five fall within each idle limit of 200 ms, and the 600 ms
    // wait spans three such limits.
    api->setLimits({.eventsConnectMs = 2000, .eventsIdleMs = 200});
    server.setKeepAliveMs(40);
    Listener kept(api->events());
    processFor(600);
    EXPECT_FALSE(kept.finished()) << "comment lines count as traffic";
    kept.stream->cancel();

    // At 0 no comments come after the hello, so the idle limit ends this second stream.
    server.setKeepAliveMs(0);
    Listener silent(api->events());
    ASSERT_TRUE(waitUntil([&] { return silent.finished(); }));
    ASSERT_TRUE(silent.error);
    EXPECT_EQ(silent.error->error(), QStringLiteral("timeout"));
    EXPECT_EQ(silent.values.size(), 1);  // the hello came before the silence
}

TEST_F(EventStreamTest, CancelStopsEverything) {
    Listener l(api->events());
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    l.stream->cancel();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 0; }));
    server.sendEventBytes("event: change\ndata: {\"rev\":99}\n");
    processFor(50);
    EXPECT_FALSE(l.finished());
    // The hello may have been recorded before the cancel, so the test looks for 99 instead of
    // expecting an empty list.
    EXPECT_FALSE(l.values.contains(99));

    // A stream that could not be built finishes with that refusal once started.
    ApiClient insecure(QStringLiteral("http://example.com"), QStringLiteral("t"));
    Listener refused(insecure.events());
    ASSERT_TRUE(waitUntil([&] { return refused.finished(); }));
    EXPECT_EQ(refused.error->error(), QStringLiteral("insecure_url"));
}
