// The server-backed settings pages: the page frame's states and reloads, the texts of tokens,
// sessions and webhooks, and the pages and dialogs against the test server's answers and log.
#include "ui/signed_in_page_test.h"

#include "data/wire/api_exception.h"
#include "records/pause.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/overlay_host.h"
#include "ui/settings/server_pages.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Only labels that are on screen count: isVisible() is also false when a parent is hidden, so a
// page that was never shown yields an empty string. Text typed into fields is not included. The
// separator keeps neighbouring labels from running together into a false match.
QString textsOf(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible()) out << l->text();
    return out.join(u" | ");
}

}  // namespace

// ---- texts

TEST(ServerPageTexts, DeliveryLabel) {
    // Exactly 60 units is the longest error quoted whole. The table pairs it with a 61-unit one,
    // which comes back as the first 60 plus an ellipsis.
    const QString sixty(60, u'x');
    // The rows sit on both sides of each boundary: 199 and 300 are refusals, 200 and 299
    // deliveries. The 299 row carries an error as well, to show that a status wins over an error
    // text. Without a status the error is quoted as it stands, markup included, and a null or
    // empty one leaves no colon behind.
    const struct {
        QJsonValue status, error;
        QString want;
    } cases[] = {
        {200, QJsonValue::Null, u"entregado (200)"_s},
        {299, u"ignorado"_s, u"entregado (299)"_s},
        {199, QJsonValue::Null, u"rechazado (199)"_s},
        {300, QJsonValue::Null, u"rechazado (300)"_s},
        {500, QJsonValue::Null, u"rechazado (500)"_s},
        {QJsonValue::Null, sixty, u"sin respuesta: "_s + sixty},
        {QJsonValue::Null, sixty + u"y"_s, u"sin respuesta: "_s + sixty + u"…"_s},
        {QJsonValue::Null, QJsonValue::Null, u"sin respuesta"_s},
        {QJsonValue::Null, u""_s, u"sin respuesta"_s},
        {QJsonValue(), QJsonValue(), u"sin respuesta"_s},
        {QJsonValue::Null, u"connection refused <b>&</b>"_s, u"sin respuesta: connection refused <b>&</b>"_s},
    };
    // The wanted text is streamed because a failure inside the loop would not otherwise tell which
    // row it came from.
    for (const auto& c : cases) EXPECT_EQ(deliveryLabel(c.status, c.error), c.want) << c.want.toStdString();
    // A cut never leaves half of a surrogate pair.
    const QString emoji = QString(59, u'a') + u"🌿🌿"_s;
    // Each emoji takes two UTF-16 units, so the text has 59 + 4 = 63. A cut at 60 would keep the
    // first half of the first emoji, so the label steps back to 59 units before adding the
    // ellipsis.
    EXPECT_EQ(deliveryLabel(QJsonValue::Null, emoji), u"sin respuesta: "_s + QString(59, u'a') + u"…"_s);
}

TEST(ServerPageTexts, TokensSessionsAndWebhooks) {
    // The name is given but must not appear in the subtitle. A null expiry drops its part
    // entirely, while a null last use is spelled out.
    EXPECT_EQ(tokenSubtitle({{"name", "a"}, {"scope", "read"}, {"last_used_at", QJsonValue::Null},
                             {"expires_at", QJsonValue::Null}}),
              u"Solo lectura · sin usar"_s);
    // The expected times assume a local zone one hour ahead of UTC on these dates: 08:15Z reads as
    // 9:15.
    EXPECT_EQ(tokenSubtitle({{"scope", "write"},
                             {"last_used_at", "2026-03-02T08:15:00Z"},
                             {"expires_at", "2027-03-02T08:15:00Z"}}),
              u"Lectura y escritura · usado 2 mar 2026, 9:15 · caduca 2 mar 2027, 9:15"_s);

    EXPECT_EQ(sessionTitle({{"device_name", "Portátil"}, {"current", true}}), u"Portátil (este)"_s);
    EXPECT_EQ(sessionTitle({{"device_name", "Portátil"}}), u"Portátil"_s);
    // The day has to be taken after the conversion to local time: 23:30Z on the 2nd is 0:30 on the
    // 3rd.
    EXPECT_EQ(sessionSubtitle({{"last_seen_at", "2026-03-02T23:30:00Z"}}), u"Último uso: 3 mar 2026, 0:30"_s);
    EXPECT_EQ(sessionGlyph({{"platform", "android"}}), char32_t(0xE1E1));
    EXPECT_EQ(sessionGlyph({{"platform", "ios"}}), char32_t(0xE1E1));
    // The platform is compared with its case: "Android" does not match "android" and falls back to
    // the same glyph as "windows".
    EXPECT_EQ(sessionGlyph({{"platform", "Android"}}), char32_t(0xE561));
    EXPECT_EQ(sessionGlyph({{"platform", "windows"}}), char32_t(0xE561));

    // Stands in for the lookup of the user's lists: one known id gives its display name, any other
    // gives nothing.
    const auto known = [](const QString& id) -> std::optional<QString> {
        if (id == u"l1") return u"🛒 Compra"_s;
        return std::nullopt;
    };
    EXPECT_EQ(webhookSubtitle({{"url", "https://x"}, {"list_id", QJsonValue::Null}, {"events", QJsonValue::Null}}, known),
              u"Todas tus listas · todos los sucesos"_s);
    // An unknown list id reads the same as a null one, and an empty event array the same as a null
    // one. With no last_at there is no delivery part.
    EXPECT_EQ(webhookSubtitle({{"list_id", "nope"}, {"events", QJsonArray{}}}, known),
              u"Todas tus listas · todos los sucesos"_s);
    // Events keep the order of the array, and one without a translation ("raro") is shown by its
    // raw name instead of being dropped. The delivery part joins the text for the status with the
    // time of last_at.
    EXPECT_EQ(webhookSubtitle({{"list_id", "l1"},
                               {"events", QJsonArray{"task_completed", "raro", "task_created"}},
                               {"last_at", "2026-03-02T08:15:00Z"},
                               {"last_status", 204},
                               {"last_error", QJsonValue::Null}},
                              known),
              u"🛒 Compra · Hecha, raro, Tarea creada · entregado (204) 2 mar 2026, 9:15"_s);
}

// ---- the page frame

namespace {

// Drives a RemoteList without any server routes: the loads are numbered from 1 in the order they
// start, and a test scripts each one by its number. A script has to be in place before its load
// starts, so anything for load 1 is set before `make`.
class RemoteListTest : public SignedInPageTest {
protected:
    RemoteListTest() {
        signIn();
        openWindow(QSize(1000, 800));
    }
    ~RemoteListTest() override {
        // The page's load callback holds `this`, so the window and the page in it are destroyed
        // here, while the counters and tables below still exist.
        window.reset();
        closeWindow();
    }

    // The load number `mine`: held until its gate (when it has one) is stopped, then its answer or
    // `failure`, as they stand when the load starts.
    static QCoro::Task<QList<QJsonObject>> load(std::optional<WaitStop> gate, std::exception_ptr failure,
                                                QList<QJsonObject> answer) {
        // The function is static and takes its arguments by value, so a load that is still waiting
        // depends on neither the fixture nor the page. Copies of a WaitStop share their state: the
        // test stops its own variable and this copy wakes up.
        if (gate) co_await pauseUntil(*gate);
        // Thrown after the gate, so a held load can fail late too. The exception is stored in the
        // task and reaches the page when it awaits the result.
        if (failure) std::rethrow_exception(failure);
        co_return answer;
    }

    // A page whose loads go through `load`.
    RemoteList* make(bool withButton) {
        auto* page = new RemoteList(
            nullptr, u"Prueba"_s,
            [this](QWidget*) {
                // The number is taken when the page asks, not when the load ends, so overlapping
                // loads keep their own gate and answer. A number without an answer gets an empty
                // list.
                const int mine = ++loads;
                // An absent gate must become nullopt. The default value of the hash would be a
                // fresh WaitStop that no test holds and so could never stop.
                return load(gates.contains(mine) ? std::optional(gates.value(mine)) : std::nullopt, failure,
                            answers.value(mine));
            },
            [](QWidget*, const QJsonObject& o, std::function<void()>) -> QWidget* {
                auto* l = new QLabel(o.value("t").toString());
                // The object name is what the key lookups search by, so a row answering {"t":
                // "uno"} is found as "fila-uno".
                l->setObjectName(u"fila-"_s + o.value("t").toString());
                return l;
            },
            withButton ? RemoteList::ButtonBuilder([](QWidget*, std::function<void()>) -> QWidget* {
                return new KitFab(IconGlyph{0xE3D5}, u"Nuevo"_s);
            })
                       : RemoteList::ButtonBuilder(),
            u"Nada que ver"_s);
        // The layout gives the page a parent, which then owns it. Flushing the events lets a load
        // without a gate finish, so such a page is already loaded or failed when `make` returns; a
        // gated one is still loading.
        root->layout()->addWidget(page);
        flushEvents();
        return page;
    }
    bool shows(const QString& key) { return findVisibleByKey(key) != nullptr; }

    int loads = 0;
    QHash<int, WaitStop> gates;
    QHash<int, QList<QJsonObject>> answers;
    // Not tied to a load number: it applies to each load started while it is set, and it wins over
    // an answer for the same number.
    std::exception_ptr failure;
};

}  // namespace

// Load 1 has neither gate nor answer, so the page starts out empty. Load 2 is held to make the
// spinner observable, then released with two rows. The floating button must stay through both
// states, since it is the way to add the first item.
TEST_F(RemoteListTest, EmptyKeepsTheButtonAndAReloadShowsTheSpinner) {
    RemoteList* page = make(true);
    EXPECT_EQ(page->state(), RemoteList::State::loaded);
    EXPECT_TRUE(shows(keys::remoteEmpty()));
    EXPECT_TRUE(textsOf(page).contains(u"Nada que ver"_s));
    ASSERT_TRUE(page->floatingButton());
    EXPECT_TRUE(page->floatingButton()->isVisible());

    WaitStop gate;
    // Gate and answer go in before reload(), because the load callback reads both the moment it is
    // called.
    gates.insert(2, gate);
    answers.insert(2, {{{"t", "uno"}}, {{"t", "dos"}}});
    page->reload();
    flushEvents();
    EXPECT_EQ(page->state(), RemoteList::State::loading);
    EXPECT_TRUE(shows(keys::remoteLoading()));
    EXPECT_FALSE(shows(keys::remoteEmpty()));
    EXPECT_TRUE(page->floatingButton()->isVisible());
    gate.stop();
    flushEvents();
    EXPECT_TRUE(shows(u"fila-uno"_s));
    EXPECT_TRUE(shows(u"fila-dos"_s));
    // Server order: "uno" above "dos".
    EXPECT_LT(findVisibleByKey(u"fila-uno"_s)->mapToGlobal(QPoint()).y(),
              findVisibleByKey(u"fila-dos"_s)->mapToGlobal(QPoint()).y());
}

// Load 1 is held while load 2 starts and finishes, so the older answer arrives last. The page must
// drop it instead of replacing the newer rows.
TEST_F(RemoteListTest, OnlyTheLatestLoadDecides) {
    WaitStop slow;
    gates.insert(1, slow);
    answers.insert(1, {{{"t", "viejo"}}});
    answers.insert(2, {{{"t", "nuevo"}}});
    RemoteList* page = make(false);
    EXPECT_EQ(page->state(), RemoteList::State::loading);
    page->reload();
    flushEvents();
    EXPECT_TRUE(shows(u"fila-nuevo"_s));
    slow.stop();
    flushEvents();
    EXPECT_TRUE(shows(u"fila-nuevo"_s));
    // This lookup does not ask for visibility, so it also catches an old row that was built but
    // left hidden.
    EXPECT_FALSE(findByKey(window.get(), u"fila-viejo"_s));
    EXPECT_FALSE(page->floatingButton());

    // A load ending after the page closed touches nothing.
    WaitStop late;
    gates.insert(3, late);
    page->reload();
    // Load 3 is still held at its gate when the page goes away. There is nothing to compare
    // afterwards: the check is that waking the load does not reach into the deleted page.
    delete page;
    late.stop();
    flushEvents();
}

// An ApiException carries a text meant for the user, and the page shows it under its fixed title.
// For any other exception the page gives general advice, and the internal text ("roto") must not
// reach the screen.
TEST_F(RemoteListTest, FailuresShowTheServerMessageOrTheFallback) {
    failure = std::make_exception_ptr(ApiException(403, u"forbidden"_s, u"No tienes permiso."_s));
    RemoteList* page = make(false);
    EXPECT_EQ(page->state(), RemoteList::State::failed);
    EXPECT_TRUE(shows(keys::remoteFailed()));
    EXPECT_TRUE(textsOf(page).contains(u"No se pudo cargar"_s));
    EXPECT_TRUE(textsOf(page).contains(u"No tienes permiso."_s));
    failure = std::make_exception_ptr(std::runtime_error("roto"));
    page->reload();
    flushEvents();
    EXPECT_TRUE(textsOf(page).contains(u"Revisa la conexión y vuelve a abrir esta pantalla."_s));
    EXPECT_FALSE(textsOf(page).contains(u"roto"_s));
}

// ---- the pages against the server

namespace {

// Runs the real pages and dialogs against the test server. A test registers its routes first, then
// calls `place`, acts through the widgets, and checks the request log. Replies come
// asynchronously, so an expected effect is awaited rather than read right after the press.
class ServerPagesTest : public SignedInPageTest {
protected:
    ServerPagesTest() {
        signIn();
        openWindow(QSize(1000, 800));
    }
    ~ServerPagesTest() override {
        // Some routes refer to local variables of the test body, which no longer exist when this
        // destructor runs. They are dropped before the window closes so that no late request can
        // call them.
        server.dropRoutes();
        closeWindow();
    }

    RemoteList* place(RemoteList* page) {
        root->layout()->addWidget(page);
        // The wait ends on failure as well as on success, so a test that needs rows still has to
        // check for them.
        EXPECT_TRUE(waitUntil([&] { return page->state() != RemoteList::State::loading; }));
        flushEvents();
        return page;
    }
    OverlayHost* overlays() { return OverlayHost::of(window.get()); }
    // Looked up anew on each call, because one action may close a dialog and open another. It is
    // null while no overlay is open.
    QWidget* top() { return overlays()->top() ? overlays()->top()->content() : nullptr; }
    QWidget* key(const QString& k) { return findVisibleByKey(k); }
    // The log's order is kept, so last() on the result is the newest matching request.
    QList<ServerRequest> sent(const QByteArray& method, const QString& path) {
        QList<ServerRequest> out;
        for (const ServerRequest& r : server.requests(path))
            if (r.method == method) out << r;
        return out;
    }
    // The reply is copied and stays the same for each request. Tests whose answers change along
    // the way register their own handler over a local variable instead.
    void route(const QByteArray& method, const QString& path, QJsonValue reply, int status = 200) {
        server.route(method, path, [reply, status](const ServerRequest&, const QString&) {
            return ServerResponse::json(status, reply);
        });
    }
    // Waits for `n` requests of `method` to `path`.
    bool awaitSent(const QByteArray& method, const QString& path, int n = 1) {
        // The log is never cleared between steps, so `n` counts from the start of the test. To
        // wait for a new request, take the count before acting and ask for one more.
        return waitUntil([&] { return sent(method, path).size() >= n; });
    }
    // Waits until the overlay shows an entry whose text holds `text`.
    bool awaitDialog(const QString& text) {
        return waitUntil([&] { return top() && textsOf(top()).contains(text); });
    }
    void pressIn(QWidget* w) {
        // ASSERT_TRUE returns only from this helper: a missing widget is recorded as a failure and
        // not clicked, but the calling test goes on.
        ASSERT_TRUE(w);
        click(w);
        flushEvents();
    }
};

}  // namespace

// Three rows cover the cases for signing out: the current device gets no action, another device
// gets one, and a session without an id is listed but cannot be addressed.
TEST_F(ServerPagesTest, SessionsShowTheirGlyphAndOnlyOtherDevicesSignOut) {
    route("GET", "/me/sessions",
          QJsonArray{QJsonObject{{"id", "s1"}, {"device_name", "Este portátil"}, {"platform", "linux"},
                                 {"last_seen_at", "2026-03-02T08:15:00Z"}, {"current", true}},
                     QJsonObject{{"id", "s2"}, {"device_name", "Móvil <b>&</b>"}, {"platform", "Android"},
                                 {"last_seen_at", "2026-03-01T08:15:00Z"}},
                     QJsonObject{{"device_name", "Sin id"}, {"last_seen_at", "2026-03-01T08:15:00Z"}}});
    route("DELETE", "/me/sessions/s2", QJsonObject{});
    RemoteList* page = place(sessionsPage(nullptr));
    EXPECT_EQ(page->title(), u"Dispositivos conectados"_s);
    ASSERT_TRUE(key(keys::session(u"s1")));
    EXPECT_FALSE(key(keys::sessionRevoke(u"s1")));
    ASSERT_TRUE(key(keys::sessionRevoke(u"s2")));
    EXPECT_EQ(key(keys::sessionRevoke(u"s2"))->toolTip(), plainToolTip(u"Cerrar sesión en este dispositivo"_s));
    // An object without an id gets no action.
    EXPECT_EQ(findByKey(window.get(), keys::session(u"")) != nullptr, true);
    EXPECT_FALSE(key(keys::sessionRevoke(u"")));

    // Counted before the press: the first load has already made a request, so the reload after
    // signing out shows as one more than this.
    const int before = int(sent("GET", "/me/sessions").size());
    pressIn(key(keys::sessionRevoke(u"s2")));
    ASSERT_TRUE(awaitSent("DELETE", "/me/sessions/s2"));
    EXPECT_TRUE(awaitSent("GET", "/me/sessions", before + 1));
}

TEST_F(ServerPagesTest, NewTokenSendsTheDefaultsAndOneYearAndIgnoresBlankNames) {
    route("GET", "/me/api-tokens", QJsonArray{});
    server.route("POST", "/me/api-tokens", [](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{{"id", "t9"}, {"token", "secreto-de-un-solo-uso"}});
    });
    RemoteList* page = place(tokensPage(nullptr));
    EXPECT_TRUE(key(keys::remoteEmpty()));
    pressIn(page->floatingButton());
    ASSERT_TRUE(awaitDialog(u"Para qué es"_s));
    auto* name = findByKey<QLineEdit>(top(), keys::tokenName());
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->hasFocus());
    // Blank: neither "Crear" nor Enter does anything.
    name->setText(u"   "_s);
    pressIn(findByKey(top(), keys::tokenCreate()));
    QTest::keyClick(name, Qt::Key_Return);
    flushEvents();
    // A depth of 1 means the dialog is still open and no secret dialog was stacked on it.
    EXPECT_EQ(overlays()->depth(), 1);
    // At most 60 units, without half of a pair.
    name->setText(QString(59, u'a') + u"🌿"_s);
    // The leaf takes two units, so the text would be 61 long. Cutting at 60 would split it, so it
    // is dropped whole and 59 units remain.
    EXPECT_EQ(name->text(), QString(59, u'a'));
    name->setText(u"Atajo del móvil"_s);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(awaitSent("POST", "/me/api-tokens"));
    // The whole object is compared, so with the default expiry the key expires_in_days must be
    // absent, not merely null.
    EXPECT_EQ(sent("POST", "/me/api-tokens").last().json().toObject(),
              (QJsonObject{{"name", "Atajo del móvil"}, {"scope", "write"}}));
    // The secret shows once, then the list reloads after "Listo".
    ASSERT_TRUE(awaitDialog(u"secreto-de-un-solo-uso"_s));
    // Taken while the secret is still on screen, so the reload awaited below is one that came
    // after closing it.
    const int gets = int(sent("GET", "/me/api-tokens").size());
    closeRoute(top());
    EXPECT_TRUE(awaitSent("GET", "/me/api-tokens", gets + 1));

    // Read only, one year.
    ASSERT_TRUE(waitUntil([&] { return page->state() != RemoteList::State::loading; }));
    pressIn(page->floatingButton());
    ASSERT_TRUE(awaitDialog(u"Para qué es"_s));
    findByKey<QLineEdit>(top(), keys::tokenName())->setText(u"Lectura"_s);
    auto* scope = findByKey<DioramaSwitch>(top(), keys::tokenScope());
    ASSERT_TRUE(scope);
    // The first segment is read only; the round above showed that "write" is the scope when
    // nothing is touched.
    pressIn(scope->itemWidgets().first());
    pressIn(findByKey(top(), keys::tokenExpiry(365)));
    pressIn(findByKey(top(), keys::tokenCreate()));
    // The first round's request is still in the log, so a second one is awaited before last() is
    // read.
    ASSERT_TRUE(awaitSent("POST", "/me/api-tokens", 2));
    EXPECT_EQ(sent("POST", "/me/api-tokens").last().json().toObject(),
              (QJsonObject{{"name", "Lectura"}, {"scope", "read"}, {"expires_in_days", 365}}));
    ASSERT_TRUE(awaitDialog(u"secreto-de-un-solo-uso"_s));
    closeRoute(top());
    flushEvents();
}

// Goes through the question twice. Answering false sends nothing. Answering true sends the
// request, which the server refuses with 404; its message goes to the snackbar and the list is
// left as it was.
TEST_F(ServerPagesTest, TokenRevokeAsksFirstAndAFailureIsSaidWithoutReloading) {
    route("GET", "/me/api-tokens",
          QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Script & <b>casa</b>"}, {"scope", "read"},
                                 {"last_used_at", QJsonValue::Null}, {"expires_at", QJsonValue::Null}}});
    route("DELETE", "/me/api-tokens/t1", QJsonObject{{"error", "gone"}, {"message", "Ese token ya no existe."}}, 404);
    place(tokensPage(nullptr));
    QWidget* card = findByKey(window.get(), keys::token(u"t1"));
    ASSERT_TRUE(card);
    auto* tile = card->findChild<KitListTile*>();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->subtitle(), u"Solo lectura · sin usar"_s);
    pressIn(key(keys::tokenRevoke(u"t1")));
    ASSERT_TRUE(awaitDialog(u"Revocar «Script & <b>casa</b>»"_s));
    EXPECT_TRUE(textsOf(top()).contains(u"Dejará de funcionar inmediatamente."_s));
    closeRoute(top(), false);
    flushEvents();
    EXPECT_TRUE(sent("DELETE", "/me/api-tokens/t1").isEmpty());

    const int gets = int(sent("GET", "/me/api-tokens").size());
    pressIn(key(keys::tokenRevoke(u"t1")));
    ASSERT_TRUE(awaitDialog(u"Revocar «Script & <b>casa</b>»"_s));
    closeRoute(top(), true);
    ASSERT_TRUE(awaitSent("DELETE", "/me/api-tokens/t1"));
    EXPECT_TRUE(waitUntil([&] { return snackbarText(keys::snackbar()) == u"Ese token ya no existe."_s; }));
    // A request that should not happen cannot be awaited, so the event loop runs for a while to
    // give an unwanted reload time to show up in the count.
    processFor(100);
    EXPECT_EQ(sent("GET", "/me/api-tokens").size(), gets);
}

TEST_F(ServerPagesTest, AgentsFullAccessAndANewAgentWithoutAToken) {
    QJsonArray agents{QJsonObject{{"id", "a1"}, {"display_name", "Tordo"}, {"full_access_for", QJsonValue::Null}}};
    // Answers with the array as it is at the time of the request, so an agent appended by the POST
    // handler below appears in the next load.
    server.route("GET", "/agents", [&agents](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, agents);
    });
    route("PUT", "/admin/agents/a1/full-access", QJsonObject{{"spaces", 1}});
    server.route("POST", "/admin/agents", [&agents](const ServerRequest& r, const QString&) {
        const QJsonObject created{{"id", "a2"}, {"display_name", r.json()["display_name"]}, {"full_access_for", QJsonValue::Null}};
        agents.append(created);
        return ServerResponse::json(200, created);
    });
    RemoteList* page = place(agentsPage(nullptr));
    auto* sw = findByKey<KitSwitch>(window.get(), keys::agentFullAccess(u"a1"));
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->isChecked());
    pressIn(sw);
    // The switch waits for the server's state.
    EXPECT_FALSE(sw->isChecked());
    ASSERT_TRUE(awaitSent("PUT", "/admin/agents/a1/full-access"));
    EXPECT_EQ(sent("PUT", "/admin/agents/a1/full-access").last().json().toObject(), (QJsonObject{{"enabled", true}}));
    // The number in the message comes from the server's reply, {"spaces": 1}.
    EXPECT_TRUE(waitUntil([&] { return snackbarText(keys::snackbar()) == u"Tordo entra en tus 1 espacios"_s; }));

    ASSERT_TRUE(waitUntil([&] { return page->state() == RemoteList::State::loaded; }));
    pressIn(page->floatingButton());
    ASSERT_TRUE(awaitDialog(u"Nuevo agente"_s));
    auto* field = top()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    // The blanks around the name must be gone from the request: "  Mirlo  " is sent as "Mirlo".
    field->setText(u"  Mirlo  "_s);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(awaitSent("POST", "/admin/agents"));
    EXPECT_EQ(sent("POST", "/admin/agents").last().json().toObject(), (QJsonObject{{"display_name", "Mirlo"}}));
    // Its first token is offered at once, named after it; cancelling still lists the agent.
    ASSERT_TRUE(awaitDialog(u"Para qué es"_s));
    EXPECT_EQ(findByKey<QLineEdit>(top(), keys::tokenName())->text(), u"Token de Mirlo"_s);
    pressIn(findByKey(top(), keys::tokenCancel()));
    // The agent already exists on the server when its token dialog opens, so cancelling the token
    // must still lead to a reload that lists a2.
    EXPECT_TRUE(waitUntil([&] { return key(keys::agent(u"a2")) != nullptr; }));
    EXPECT_TRUE(sent("POST", "/admin/agents/a2/tokens").isEmpty());
}

TEST_F(ServerPagesTest, WebhookDialogSendsEventsInTickOrderAndKeepsItsFieldsOnFailure) {
    // Created before the dialog opens, so that the dialog's list chooser can offer it.
    const QString shopping = controller->createList(u"Compra"_s, u"🛒"_s);
    flushEvents();
    route("GET", "/me/webhooks",
          QJsonArray{QJsonObject{{"id", "w1"}, {"url", "https://n8n.local/hook"}, {"list_id", "fuera"},
                                 {"events", QJsonValue::Null}, {"last_at", QJsonValue::Null}}});
    int attempts = 0;
    server.route("POST", "/me/webhooks", [&attempts](const ServerRequest&, const QString&) {
        // The first attempt is refused and the later ones succeed, which lets one dialog go
        // through failure, correction and success.
        if (++attempts == 1) return ServerResponse::error(422, u"invalid_url"_s, u"La URL no es válida."_s);
        return ServerResponse::json(200, QJsonObject{{"id", "w2"}, {"secret", "firma-secreta"}});
    });
    RemoteList* page = place(webhooksPage(nullptr));
    auto* tile = findByKey(window.get(), keys::webhook(u"w1"))->findChild<KitListTile*>();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->subtitle(), u"Todas tus listas · todos los sucesos"_s);

    pressIn(page->floatingButton());
    ASSERT_TRUE(awaitDialog(u"URL que recibirá los avisos"_s));
    auto* url = findByKey<QLineEdit>(top(), keys::webhookUrl());
    auto* list = findByKey<QComboBox>(top(), keys::webhookList());
    ASSERT_TRUE(url && list);
    EXPECT_EQ(list->itemText(0), u"Todas mis listas"_s);
    const int at = list->findData(shopping);
    // findData gives -1 for a missing entry, and 0 is the entry for all lists, so only a value
    // above 0 is a real match.
    ASSERT_GT(at, 0);
    EXPECT_EQ(list->itemText(at), u"🛒 Compra"_s);
    url->setText(u"no es una url"_s);
    list->setCurrentIndex(at);
    pressIn(findByKey(top(), keys::webhookEvent(u"task_completed")));
    pressIn(findByKey(top(), keys::webhookEvent(u"task_created")));
    pressIn(findByKey(top(), keys::webhookCreate()));
    ASSERT_TRUE(awaitSent("POST", "/me/webhooks"));
    // The error appears inside the same dialog. The field pointers taken above are used again
    // below, so the dialog must keep its widgets rather than be rebuilt.
    EXPECT_TRUE(waitUntil([&] { return findVisibleByKey<QLabel>(keys::webhookError()) != nullptr; }));
    EXPECT_EQ(findVisibleByKey<QLabel>(keys::webhookError())->text(), u"La URL no es válida."_s);
    EXPECT_EQ(sent("POST", "/me/webhooks").last().json().toObject(),
              (QJsonObject{{"url", "no es una url"},
                           {"events", QJsonArray{"task_completed", "task_created"}},
                           {"list_id", shopping}}));
    // Everything entered stays.
    EXPECT_EQ(url->text(), u"no es una url"_s);
    EXPECT_EQ(list->currentData().toString(), shopping);
    EXPECT_TRUE(findByKey<QAbstractButton>(top(), keys::webhookEvent(u"task_completed"))->isChecked());

    // No chip at all sends an empty list; the secret shows once.
    pressIn(findByKey(top(), keys::webhookEvent(u"task_completed")));
    pressIn(findByKey(top(), keys::webhookEvent(u"task_created")));
    url->setText(u"https://n8n.local/otro"_s);
    pressIn(findByKey(top(), keys::webhookCreate()));
    ASSERT_TRUE(awaitSent("POST", "/me/webhooks", 2));
    EXPECT_EQ(sent("POST", "/me/webhooks").last().json().toObject()["events"].toArray(), QJsonArray{});
    ASSERT_TRUE(awaitDialog(u"firma-secreta"_s));
    closeRoute(top());
    flushEvents();
}

TEST_F(ServerPagesTest, CalendarFeedDialogByStatus) {
    // A string, not a boolean: only a real true counts as enabled. The handler reads this variable
    // at each request, so assigning it later changes what the next dialog sees.
    QJsonObject status{{"enabled", "sí"}};
    server.route("GET", "/me/calendar-feed", [&status](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, status);
    });
    route("POST", "/me/calendar-feed", QJsonObject{{"url", "https://servidor/cal/secreto.ics"}});
    // Not exactly true: no "Quitar enlace"; "Cerrar" changes nothing.
    showCalendarFeed(root);
    // The dialog depends on the status reply, so it appears some time after the call.
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::calendarFeedDialog()) != nullptr; }));
    EXPECT_FALSE(key(keys::calendarFeedDelete()));
    EXPECT_TRUE(textsOf(top()).contains(u"Crea un enlace privado"_s));
    pressIn(key(keys::calendarFeedClose()));
    processFor(100);
    EXPECT_EQ(overlays()->depth(), 0);
    EXPECT_TRUE(sent("POST", "/me/calendar-feed").isEmpty());

    // Enabled: "Crear uno nuevo" creates at once and shows the link once.
    status = QJsonObject{{"enabled", true}};
    showCalendarFeed(root);
    ASSERT_TRUE(waitUntil([&] { return findVisibleByKey(keys::calendarFeedDialog()) != nullptr; }));
    EXPECT_TRUE(key(keys::calendarFeedDelete()));
    auto* create = findVisibleByKey<KitButton>(keys::calendarFeedCreate());
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), u"Crear uno nuevo"_s);
    // No question comes in between: the press sends the request straight away, even though a link
    // already exists.
    pressIn(create);
    ASSERT_TRUE(awaitSent("POST", "/me/calendar-feed"));
    ASSERT_TRUE(awaitDialog(u"https://servidor/cal/secreto.ics"_s));
    closeRoute(top());
    flushEvents();
}

// Both menu actions end in a reload, so the GET count rises by one after the test delivery and by
// another after the deletion. The outcome of the test is worded like a row's delivery text.
TEST_F(ServerPagesTest, WebhookMenuTestsWithAMessageAndDeletesAfterAsking) {
    route("GET", "/me/webhooks",
          QJsonArray{QJsonObject{{"id", "w1"}, {"url", "https://n8n.local/hook"}, {"list_id", QJsonValue::Null},
                                 {"events", QJsonValue::Null}, {"last_at", QJsonValue::Null}}});
    route("POST", "/me/webhooks/w1/test", QJsonObject{{"status", 200}, {"error", QJsonValue::Null}});
    route("DELETE", "/me/webhooks/w1", QJsonObject{});
    RemoteList* page = place(webhooksPage(nullptr));
    const int gets = int(sent("GET", "/me/webhooks").size());
    pressIn(key(keys::webhookMenu(u"w1")));
    ASSERT_TRUE(pickMenuValue(u"probar"_s));
    EXPECT_TRUE(waitUntil([&] { return snackbarText(keys::snackbar()) == u"Prueba enviada: entregado (200)"_s; }));
    EXPECT_TRUE(awaitSent("GET", "/me/webhooks", gets + 1));

    // The reload replaces the rows, so the menu button is looked up again once the page has
    // settled instead of being kept from before.
    ASSERT_TRUE(waitUntil([&] { return page->state() == RemoteList::State::loaded && key(keys::webhookMenu(u"w1")); }));
    pressIn(key(keys::webhookMenu(u"w1")));
    ASSERT_TRUE(pickMenuValue(u"eliminar"_s));
    ASSERT_TRUE(awaitDialog(u"Eliminar webhook"_s));
    // While the question is open nothing may have been sent; the request follows only from the
    // answer true.
    EXPECT_TRUE(sent("DELETE", "/me/webhooks/w1").isEmpty());
    closeRoute(top(), true);
    ASSERT_TRUE(awaitSent("DELETE", "/me/webhooks/w1"));
    EXPECT_TRUE(awaitSent("GET", "/me/webhooks", gets + 2));
}

TEST_F(ServerPagesTest, AgentTokensPageNamesTheAgentAndRevokesThroughIt) {
    QJsonArray tokens;
    server.route("GET", "/admin/agents/a1/tokens", [&tokens](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, tokens);
    });
    RemoteList* page = place(agentTokensPage(nullptr, u"a1"_s, u"Tordo"_s));
    EXPECT_EQ(page->title(), u"Tokens de Tordo"_s);
    EXPECT_TRUE(textsOf(page).contains(u"Tordo no tiene tokens: no puede conectarse"_s));
    ASSERT_TRUE(page->floatingButton());

    // The handler holds a reference to this array, so the reload below gets the token although the
    // route was registered while the array was empty.
    tokens = QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Token de Tordo"}, {"scope", "write"},
                                    {"last_used_at", QJsonValue::Null}, {"expires_at", QJsonValue::Null}}};
    route("DELETE", "/admin/agents/a1/tokens/t1", QJsonObject{});
    page->reload();
    ASSERT_TRUE(waitUntil([&] { return key(keys::tokenRevoke(u"t1")) != nullptr; }));
    pressIn(key(keys::tokenRevoke(u"t1")));
    ASSERT_TRUE(awaitDialog(u"Revocar «Token de Tordo»"_s));
    closeRoute(top(), true);
    // The request has to go to the agent's own path, not to the user's /me/api-tokens.
    EXPECT_TRUE(awaitSent("DELETE", "/admin/agents/a1/tokens/t1"));
}

// An empty or failed page keeps its picture when its title or message wraps, on a tall page of
// the wide window and of the narrow one: the state takes the height its texts need at its width.
TEST_F(ServerPagesTest, EmptyAndFailedStatesKeepTheirPictureWhenTheirTextsWrap) {
    // `path` must be the address the page built by `make` loads from, as the route for each case
    // is set on it. `make` is a function because each case needs a fresh page.
    struct Page {
        const char* path;
        std::function<RemoteList*()> make;
    };
    const Page pages[] = {
        {"/me/sessions", [] { return sessionsPage(nullptr); }},
        {"/me/api-tokens", [] { return tokensPage(nullptr); }},
        {"/agents", [] { return agentsPage(nullptr); }},
        {"/admin/agents/a1/tokens", [] { return agentTokensPage(nullptr, u"a1"_s, u"Tordo el agente de la huerta"_s); }},
        {"/me/webhooks", [] { return webhooksPage(nullptr); }},
    };
    const QString longFailure = u"El servidor está en mantenimiento hasta las 10:00; vuelve a intentarlo más tarde, "_s
                                u"por favor, con calma & <b>sin prisa</b>."_s;
    // Two widths, five pages and two outcomes give 20 cases. Each one leaves the window without a
    // page and the server without routes for the next.
    for (const QSize size : {QSize(1200, 780), QSize(400, 800)}) {
        window->resize(size);
        flushEvents();
        for (const Page& p : pages) {
            for (const bool fails : {false, true}) {
                SCOPED_TRACE(std::string(p.path) + (fails ? " failed " : " empty ") + std::to_string(size.width()));
                if (fails) route("GET", QString::fromUtf8(p.path), QJsonObject{{"error", "x"}, {"message", longFailure}}, 400);
                else route("GET", QString::fromUtf8(p.path), QJsonArray{});
                QPointer<RemoteList> page = place(p.make());
                auto* state = findByKey<EmptyState>(page, fails ? keys::remoteFailed() : keys::remoteEmpty());
                ASSERT_NE(state, nullptr);
                ASSERT_TRUE(state->isVisible());
                QWidget* tile = findByKey(state, keys::emptyStateTile());
                ASSERT_NE(tile, nullptr);
                EXPECT_FALSE(state->isTight()) << state->width() << " x " << state->height();
                EXPECT_TRUE(tile->isVisible());
                // Each text lies whole inside the state, under the picture and apart from the others.
                QList<QRect> boxes{QRect(tile->mapTo(state, QPoint(0, 0)), tile->size())};
                for (QLabel* l : state->findChildren<QLabel*>()) {
                    // Labels inside the picture belong to it and would count as overlapping it.
                    if (!l->isVisible() || tile->isAncestorOf(l)) continue;
                    // The height is what the text needs at the label's width, not what the layout
                    // gave it. That lets the check below find a label too short for its wrapped
                    // lines.
                    const QRect box(l->mapTo(state, QPoint(0, 0)), QSize(l->width(), l->heightForWidth(l->width())));
                    // QRect::bottom() is the last row inside the rectangle: a picture at 0 with
                    // height 64 ends at 63. A label starting at 63 would pass here, and the
                    // pairwise check below catches that shared row.
                    EXPECT_GE(box.top(), boxes[0].bottom()) << l->text().toStdString();
                    EXPECT_LE(box.bottom(), state->height()) << l->text().toStdString();
                    EXPECT_LE(box.height(), l->height()) << l->text().toStdString();
                    boxes << box;
                }
                // The picture and one message when empty, plus a title when failed. Without this
                // minimum, a state showing no labels at all would pass the checks above.
                EXPECT_GE(boxes.size(), fails ? 3 : 2);
                for (int i = 0; i < boxes.size(); ++i)
                    for (int j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
                // The page leaves the layout before the next one is placed; otherwise the two
                // would share the height that is being tested.
                delete page;
                server.dropRoutes();
            }
        }
    }
}
