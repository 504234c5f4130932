// The whole application with a heavy account: the window (1400 x 900, offscreen) signed in to the
// in-process test server, whose account holds 20 areas, 300 lists, 80 projects, 40 daily habits
// with two years of logs, a list of 2,000 open tasks, a project of 600 tasks and comments on a
// tenth of the tasks; 10k tasks (7k done) and 50k (45k done). The account is laid into the
// server's state directly (as another device's changes), then reaches the device in one full pull.
//
// Every figure is the operation, the event loop run until idle, then one full paint of the window:
// a change (complete a task, tick a habit, rename a list) with a page open, a page opened, a
// character typed, scrolling the long list by one screen, a cold start and the first sign-in.
// Besides Google Benchmark's lines it prints one table of medians, the sizes as columns.
// `--quick` measures 10k only (the Google Benchmark filter works too: --benchmark_filter=10k).
// VERDANEL_BENCH_REPEAT=N runs every operation N times as often, for a profiler to see the operation
// more than the account's set-up; VERDANEL_BENCH_EACH prints every figure as it is taken.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/secret_store.h"
#include "records/clock.h"
#include "services/session_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/pull_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "support/wait.h"
#include "ui/habits/habits_page.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/progress/progress_page.h"
#include "ui/shell/home_screen.h"

#include "widget_bench_main.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::StringLiterals;

namespace {

// The fixed "now" is 09:00 UTC, which is 10:00 in Madrid, the zone main() sets. The local date and
// the UTC date therefore both equal kToday.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC);
const QDate kToday(2025, 3, 10);
// Version 5 ids are a hash of this namespace and a name, so the same kind and number give the same
// id in every run. changeWith() relies on this to rebuild a task's id without looking it up.
const QUuid kNamespace(QStringLiteral("6f1d3a52-5b7e-4c1a-9d0e-2a7b3c4d5e6f"));

QString idOf(const QString& kind, int n) {
    return QUuid::createUuidV5(kNamespace, kind + QString::number(n)).toString(QUuid::WithoutBraces);
}
// Counts minutes from 08:00 UTC, so minute 30 gives 08:30. QTime wraps at midnight without moving
// the date, so `minute` has to stay below 960.
QString stampOf(const QDate& day, int minute = 0) {
    return QDateTime(day, QTime(8, 0).addSecs(minute * 60), Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ");
}
// Six base 36 digits padded with zeros, so text order is number order: 35 gives "a00000z" and 36
// gives "a000010". The width holds every non-negative int.
QString position(int n) { return QStringLiteral("a%1").arg(n, 6, 36, QLatin1Char('0')); }

// What the account is made of, for one size.
struct Shape {
    int tasks = 10000;
    // Includes the big project's 200 done tasks. It must be at least 200, and the excess must fit
    // in the tasks left after the 2,600 of the two big homes.
    int done = 7000;
};

// The account's ids the measurements use.
struct Account {
    QString ana;
    QString bigList;     // 2,000 open tasks
    QString bigProject;  // 600 tasks
    QString renamed;     // the list renamed by the "change" operations
    QStringList areas;
};

const char* const kTags[] = {"casa", "trabajo", "compras", "salud", "ideas"};
const char* const kWords[] = {"Llamar a Íñigo", "Comprar café & pan", "Revisar <b>informe</b>", "Regar el huerto 🌱",
                              "Pagar la luz", "Escribir a María", "Ordenar el trastero", "Preparar la reunión"};

// Lays the heavy account into the server as Ana's (another device's changes).
Account seedAccount(TestServer& server, const Shape& shape) {
    Account a;
    a.ana = server.anaId();
    const QString ana = a.ana;
    // Rows are gathered per table as (key, row) pairs and handed to the server in one call per
    // table at the end.
    QList<std::pair<QString, QJsonObject>> lists, members, tasks, comments, myDay, habits, logs;
    // One counter serves all three kinds: areas take positions 1 to 20, projects 21 to 100 and
    // lists 101 to 400.
    int listPos = 1;
    // Areas, projects and lists are rows of the same table told apart by `kind`. Each also needs a
    // membership row, which carries Ana's position for it.
    auto addList = [&](const QString& id, const QString& name, const QString& kind, const QJsonValue& group,
                       const QJsonValue& status) {
        lists.append({id, with(listRow(id, name, ana), {{"kind", kind},
                                                        {"group_id", group},
                                                        {"status", status},
                                                        {"created_at", stampOf(kToday.addDays(-700))},
                                                        {"updated_at", stampOf(kToday.addDays(-700))}})});
        // A membership has no id of its own; its key joins the list's id and the user's.
        members.append({id + QLatin1Char('|') + ana, with(memberRow(id, ana), {{"position", position(listPos++)}})});
    };
    // The areas come first because projects and lists take their group_id from a.areas by index.
    for (int i = 0; i < 20; ++i) {
        a.areas << idOf(u"area"_s, i);
        addList(a.areas.last(), QStringLiteral("Área %1 ✨").arg(i + 1), QStringLiteral("area"), QJsonValue::Null,
                QJsonValue::Null);
    }
    QStringList taskHomes;  // every list and project, the big ones first
    for (int i = 0; i < 80; ++i) {
        const QString id = idOf(u"project"_s, i);
        // Eighty projects over twenty areas puts four in each.
        addList(id, QStringLiteral("Proyecto %1 #obra").arg(i + 1), QStringLiteral("project"),
                QJsonValue(a.areas[i % 20]), QStringLiteral("growing"));
        taskHomes << id;
    }
    for (int i = 0; i < 300; ++i) {
        const QString id = idOf(u"list"_s, i);
        // Even lists stand outside any area. Odd ones have an odd i % 20, so the 150 of them fall
        // on the ten odd-indexed areas, fifteen each.
        addList(id, QStringLiteral("%1 %2").arg(QLatin1String(kWords[i % 8])).arg(i + 1), QStringLiteral("list"),
                i % 2 ? QJsonValue(a.areas[i % 20]) : QJsonValue(QJsonValue::Null), QJsonValue::Null);
        taskHomes << id;
    }
    // Projects fill indexes 0 to 79 and lists start at 80, so these are the first project, the
    // first list and the second list. Changing the number of projects means changing the indexes
    // here.
    a.bigProject = taskHomes[0];
    a.bigList = taskHomes[80];
    a.renamed = taskHomes[81];

    // The tasks: 2,000 open ones in the big list, 600 in the big project (a third done), the rest
    // spread over the other lists and projects; the done ones completed over two years.
    const int bigOpen = 2000, projectTasks = 600;
    const int projectDone = 200;
    const int restDone = shape.done - projectDone;
    const int rest = shape.tasks - bigOpen - projectTasks;
    int doneLeft = restDone;
    // The number n decides the home: 0 to 1999 go to the big list, 2000 to 2599 to the big
    // project, and the rest are spread.
    for (int n = 0; n < shape.tasks; ++n) {
        QString listId;
        bool done = false;
        if (n < bigOpen) {
            listId = a.bigList;
        } else if (n < bigOpen + projectTasks) {
            listId = a.bigProject;
            // Tasks 2000 to 2199 are done and 2200 to 2599 open. changeWith() counts on task 2300
            // starting open.
            done = n - bigOpen < projectDone;
        } else {
            const int k = n - bigOpen - projectTasks;
            // Index 0, the big project, is stepped over by the 1 +. The big list at index 80 still
            // comes up (k = 79) and is sent to index 2, so both big homes keep their exact sizes
            // and that project gets a double share.
            listId = taskHomes[1 + k % (taskHomes.size() - 1)];
            if (listId == a.bigList) listId = taskHomes[2];
            // Spreads restDone evenly over the rest: a task is done when the running share k *
            // restDone / rest steps up to a new whole number. With 6,800 of 7,400, k = 0 stays at
            // 0 and is open, k = 1 reaches 1 and is done. The steps add up to exactly restDone. At
            // 50k the product reaches 2.12 billion, close to the limit of a 32-bit int, hence the
            // long long.
            done = doneLeft > 0 && (long long)(k + 1) * restDone / rest > (long long)k * restDone / rest;
            if (done) --doneLeft;
        }
        const QString id = idOf(u"task"_s, n);
        QString title = QStringLiteral("%1 %2").arg(QLatin1String(kWords[n % 8])).arg(n);
        if (n % 10 == 0) title += QStringLiteral(" #") + QLatin1String(kTags[n % 5]);
        // Creation days run from yesterday (n % 720 = 0) back to 720 days ago, so no task is
        // created today or later.
        const QDate created = kToday.addDays(-(n % 720) - 1);
        QJsonObject row = with(taskRow(id, listId, title), {{"position", position(n)},
                                                             {"created_by", ana},
                                                             {"updated_by", ana},
                                                             {"created_at", stampOf(created)},
                                                             {"updated_at", stampOf(created, 5)}});
        // Every third task has a due date between 30 days ago and 57 days ahead: n = 0 gives -30
        // and n = 87 gives +57.
        if (n % 3 == 0) row.insert("due_date", kToday.addDays(n % 90 - 30).toString(Qt::ISODate));
        if (n % 11 == 0) row.insert("is_important", true);
        if (n % 7 == 0) row.insert("notes", QStringLiteral("Notas de la tarea %1: revisar con calma.").arg(n));
        if (done) {
            const QDate day = kToday.addDays(-(n * 7 % 730));
            // A task can't be completed before it was created, so the later day wins. Task 2160
            // was created yesterday while its completion day falls 520 days back, so it counts as
            // completed yesterday. Minute 30 puts the completion after the 08:00 creation and, on
            // kToday itself, before the clock's 09:00.
            row.insert("completed_at", stampOf(std::max(day, created), 30));
            row.insert("completed_by", ana);
        } else if (n % 97 == 0 && myDay.size() < 20) {
            // Takes the first twenty open multiples of 97, n = 0 to 1843, all of them in the big
            // list. The size is read before the append, so positions run from 1 to 20.
            myDay.append({id, QJsonObject{{"task_id", id}, {"day", kToday.toString(Qt::ISODate)},
                                          {"position", position(myDay.size() + 1)}, {"deleted_at", QJsonValue::Null}}});
        }
        tasks.append({id, row});
        // The remainder 5 gives one comment for every ten tasks, open or done: tasks 5, 15, 25 and
        // so on.
        if (n % 10 == 5) {
            const QString cid = idOf(u"comment"_s, n);
            comments.append({cid, with(commentRow(cid, id, listId, QStringLiteral("Hecho a medias, mañana sigo 👍")),
                                       {{"user_id", ana}})});
        }
    }

    // Forty daily habits with two years of logs (most days done).
    for (int h = 0; h < 40; ++h) {
        const QString id = idOf(u"habit"_s, h);
        const QString start = stampOf(kToday.addDays(-730));
        habits.append({id, with(habitRow(id, QStringLiteral("Hábito %1 🌿").arg(h + 1)),
                                {{"position", (h + 1) * 1000},
                                 {"started_at", start},
                                 {"initial_started_at", start},
                                 {"created_at", start},
                                 {"area_id", h % 2 ? QJsonValue(a.areas[h % 20]) : QJsonValue(QJsonValue::Null)}})});
        // Days start at 1, so no habit has a log for today and the first toggleHabit() on kToday
        // finds the day empty.
        for (int d = 1; d <= 730; ++d) {
            // 31 leaves 1 when divided by 5, so a day is missed when d + h is a multiple of 5:
            // habit 0 misses days 5, 10, 15 and habit 1 days 4, 9, 14. Each habit keeps 584 of its
            // 730 days, 23,360 logs in all.
            if ((d * 31 + h) % 5 == 0) continue;
            // The dash keeps ids apart: without it habit 1 on day 23 and habit 12 on day 3 would
            // both be named "log123".
            const QString lid = idOf(QStringLiteral("log%1-").arg(h), d);
            logs.append({lid, habitLogRow(lid, id, kToday.addDays(-d).toString(Qt::ISODate))});
        }
    }
    server.seedRows(ana, u"lists"_s, lists);
    server.seedRows(ana, u"members"_s, members);
    server.seedRows(ana, u"tasks"_s, tasks);
    server.seedRows(ana, u"comments"_s, comments);
    server.seedRows(ana, u"my_day"_s, myDay);
    server.seedRows(ana, u"habits"_s, habits);
    server.seedRows(ana, u"habit_logs"_s, logs);
    return a;
}

// Runs the event loop until nothing is left to do now (timers due later are left for later).
void settle() {
    // Handling one event may post another, so the loop ends only after three passes in a row find
    // nothing to do. The cap of 200 passes stops it when something, such as a running animation,
    // keeps posting work.
    int quiet = 0;
    for (int i = 0; i < 200 && quiet < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        // No exec() loop runs here, and Qt then holds back deleteLater() objects in ordinary event
        // processing. Asking for this event type by name destroys them now, so the figure includes
        // their cost.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Without WaitForMoreEvents this returns at once, and the result tells whether any event
        // was handled.
        const bool worked = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        quiet = worked ? 0 : quiet + 1;
    }
}

// The application of one size: the server, a device signed in, its window.
struct App {
    // The account is laid into the server before the device logs in, so the first pull brings all
    // of it. The constructor returns with the home screen painted and syncing stopped, ready for
    // the first measure().
    explicit App(const Shape& shape) : clock(kNow) {
        server.setClock(clock);
        server.listen();
        account = seedAccount(server, shape);
        openStore();
        QElapsedTimer timer;
        timer.start();
        test::awaitTask(controller->start());
        test::awaitTask(controller->connect(server.url()));
        // The first sign-in: the store's last notice before the home screen is painted is taken as
        // the pull's apply.
        qint64 applied = -1;
        // Every notice overwrites the time, so the last one remains. The lambda holds references
        // to locals of this constructor, which is why it is disconnected before they go out of
        // scope; the store lives on and keeps sending notices.
        auto c = QObject::connect(store.get(), &LocalStore::changed, [&] { applied = timer.nsecsElapsed(); });
        test::awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword));
        // The home screen may appear while the pull is still running, so the wait also asks for an
        // idle sync engine. It allows up to ten minutes.
        waitUntil([&] { return home() && controller->syncEngine() && !controller->syncEngine()->isSyncing(); }, 600000);
        settle();
        view->repaint();
        const qint64 end = timer.nsecsElapsed();
        QObject::disconnect(c);
        // If no notice came, applied is still -1 and the figure counts from the start of the
        // timer. Nanoseconds divided by 1e6 are milliseconds.
        firstSignIn = double(end - std::max<qint64>(applied, 0)) / 1e6;
        // The timer was started ahead of start() and connect(), so this figure takes them in as
        // well.
        signInTotal = double(end) / 1e6;
        stopSync();
    }
    ~App() { closeStore(); }

    // Opens the same database path on every call. `dir` and `sessions` outlive the store, so a
    // second call finds the pulled account and the saved session, which is what coldStart()
    // measures.
    void openStore() {
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        ControllerServices services;
        // The services are borrowed pointers to members of App, so these must outlive the
        // controller.
        services.store = store.get();
        services.clock = &clock;
        services.sessions = &sessions;
        services.syncTimings = SyncTimings{3600000, 20, 20, 50};
        controller = std::make_unique<AppController>(services);
        view = std::make_unique<VerdanelApp>(controller.get(), ThemeManager::instance());
        view->resize(1400, 900);
        view->show();
    }
    // Closes in the reverse order of openStore(), as the window uses the controller and the
    // controller uses the store. settle() runs pending deletions while the store still exists. The
    // checks let it run again after everything is closed.
    void closeStore() {
        view.reset();
        if (controller) controller->dispose();
        controller.reset();
        settle();
        if (store) store->dispose();
        store.reset();
    }
    // The device stops talking to the server (its outbox only grows), so the figures are the
    // application's own.
    void stopSync() {
        if (controller->syncEngine()) controller->syncEngine()->dispose();
        settle();
    }

    // Null until the navigator's current page is the home screen, so it doubles as the condition
    // to wait for after a sign-in. It is looked up on each call because coldStart() builds a new
    // window.
    HomeScreen* home() const {
        QWidget* page = view ? view->root()->currentPage() : nullptr;
        return page && page->objectName() == keys::rootHome() ? qobject_cast<HomeScreen*>(page) : nullptr;
    }
    // The store opened again to the home screen's first paint, session restored.
    double coldStart() {
        // Closing the old store stays outside the timer.
        closeStore();
        QElapsedTimer timer;
        timer.start();
        openStore();
        test::awaitTask(controller->start());
        waitUntil([&] { return home() != nullptr; }, 60000);
        settle();
        view->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The sync that follows a restored session is waited for after the figure has been read,
        // then stopped, so that it adds neither to this figure nor to the next operation.
        waitUntil([&] { return controller->syncEngine() && !controller->syncEngine()->isSyncing(); }, 60000);
        stopSync();
        return ms;
    }

    // One figure: the call, the event loop until idle, one full paint.
    template <class F>
    double measure(F&& call) {
        // Work left over from the previous step is finished first, or it would be charged to this
        // call.
        settle();
        QElapsedTimer timer;
        timer.start();
        call();
        settle();
        // repaint() paints at once, where update() would only queue a paint. Any paints the change
        // itself caused have already run inside settle() and count too.
        view->repaint();
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // For moves outside a figure, as it waits for idle itself. Operations that are measured call
    // home()->select() directly and leave the waiting to measure().
    void select(const ViewRef& ref) {
        home()->select(ref);
        settle();
    }
    void closeOverlays() {
        // The focus is read again before each key press, because closing one overlay can move it
        // to the next. Without a focused widget the key goes to the window.
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Escape);
        settle();
    }

    TempDir dir;
    FakeClock clock;
    TestServer server;
    MemorySecretStore secrets;
    // Built from `secrets`, so it has to be declared after it.
    SessionStore sessions{secrets};
    Account account;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
    double firstSignIn = 0;
    double signInTotal = 0;
};

// One application is alive at a time, and g_size tells which size it has, 0 meaning none yet.
std::unique_ptr<App> g_app;
int g_size = 0;
// Every sample in milliseconds, by table row and number of tasks.
std::map<std::pair<std::string, int>, std::vector<double>> g_results;
// Keeps the rows in order of registration, since the map above would sort them by name.
std::vector<std::string> g_order;

// Builds the application when the first benchmark of a size runs, so a size left out by the filter
// costs nothing. A call with another size destroys the current App, so references to it must not
// be kept from one benchmark to the next.
App& appOf(int tasks) {
    if (g_size != tasks) {
        // Freed before the new one is built; a plain assignment would hold both accounts in memory
        // for a while.
        g_app.reset();
        g_app = std::make_unique<App>(Shape{tasks, tasks == 10000 ? 7000 : 45000});
        g_size = tasks;
        g_results[{"first sign-in: pull applied to home painted", tasks}].push_back(g_app->firstSignIn);
        g_results[{"first sign-in: login to home painted (whole)", tasks}].push_back(g_app->signInTotal);
    }
    return *g_app;
}

void record(benchmark::State& state, const std::string& row, int tasks, double ms) {
    // The benchmarks are registered with manual time, so this value, in seconds, is what Google
    // Benchmark reports. It must be set in each iteration.
    state.SetIterationTime(ms / 1000.0);
    g_results[{row, tasks}].push_back(ms);
    if (qEnvironmentVariableIsSet("VERDANEL_BENCH_EACH")) std::fprintf(stderr, "%s %d %.1f\n", row.c_str(), tasks, ms);
}

ViewRef smart(SmartView v) { return SmartViewRef{v}; }

// ---- the operations ----

// Three changes in turn (a task completed or reopened, a habit ticked, a list renamed) with
// `page` open (`prepare` opens it).
void changeWith(benchmark::State& state, int tasks, const std::string& row, const std::function<void(App&)>& prepare) {
    App& app = appOf(tasks);
    prepare(app);
    int turn = 0;
    const QString taskId = idOf(u"task"_s, 2000 + 300);  // an open task of the big project
    for (auto _ : state) {
        // Turns 0, 3 and 6 change the task, 1, 4 and 7 the habit, 2, 5 and 8 the list. `even`
        // flips with each round of three, so the task is completed on turn 0, reopened on turn 3
        // and completed on turn 6.
        const int kind = turn % 3;
        const bool even = (turn / 3) % 2 == 0;
        double ms = 0;
        if (kind == 0) {
            // Read again on each turn, outside the figure, so the call starts from the task as the
            // last turn left it.
            const auto task = app.controller->task(taskId);
            ms = app.measure([&] { app.controller->setCompleted(*task, even); });
        } else if (kind == 1) {
            const QList<Habit> habits = app.controller->habits();
            ms = app.measure([&] { app.controller->toggleHabit(habits.first(), kToday); });
        } else {
            ms = app.measure([&] { app.controller->updateList(app.account.renamed, even ? u"Renombrada ✏️"_s : u"Otra vez"_s); });
        }
        // The three kinds share one row, so the table's median is taken over their mixed figures.
        record(state, row, tasks, ms);
        ++turn;
    }
    app.closeOverlays();
}

void openPage(benchmark::State& state, int tasks, const std::string& row, const std::function<void(App&)>& open,
              const std::function<void(App&)>& before = {}) {
    App& app = appOf(tasks);
    for (auto _ : state) {
        // Each opening starts from the same small list, so the page is really left and opened
        // again. `before` runs after that move and can set the view mode while the target page is
        // closed.
        app.select(ListViewRef{app.account.renamed});
        if (before) before(app);
        record(state, row, tasks, app.measure([&] { open(app); }));
    }
}

// Finds the page itself or, when it is wrapped, the first child of type T. Null when there is
// neither; callers then skip the benchmark.
template <class T>
T* pageOf(App& app) {
    QWidget* page = app.home()->page();
    if (!page) return nullptr;
    if (auto* t = qobject_cast<T*>(page)) return t;
    return page->findChild<T*>();
}

// The key may sit on the field or on a widget around it, so both are tried. Only visible widgets
// are considered, so the page or overlay has to be open already.
QLineEdit* lineEditOf(const QString& key) {
    QWidget* w = findVisibleByKey<QWidget>(key);
    if (!w) return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    return w->findChild<QLineEdit*>();
}

void typeInto(benchmark::State& state, int tasks, const std::string& row, const std::function<QLineEdit*(App&)>& field) {
    App& app = appOf(tasks);
    QLineEdit* edit = field(app);
    if (!edit) {
        state.SkipWithError("no field");
        return;
    }
    edit->setFocus(Qt::OtherFocusReason);
    settle();
    const QString text = QStringLiteral("comprar pan");
    int i = 0;
    for (auto _ : state) {
        // The phrase has 11 characters and the callers ask for 11 iterations, so by default it is
        // typed exactly once, each figure with one more character in the field. With more repeats
        // the field is emptied after each phrase, outside the figure.
        const QChar ch = text.at(i++ % text.size());
        record(state, row, tasks, app.measure([&] { QTest::keyClick(edit, ch.toLatin1()); }));
        if (i % text.size() == 0) {
            edit->clear();
            settle();
        }
    }
    // The text is removed and the overlay closed so that the next benchmark doesn't start with a
    // half-typed search.
    edit->clear();
    app.closeOverlays();
    app.select(smart(SmartView::myDay));
}

void registerAll(int tasks) {
    const QString size = tasks == 10000 ? u"10k"_s : u"50k"_s;
    auto reg = [&](const std::string& row, auto&& fn, int iterations) {
        // registerAll() runs once per size with the same rows, so a row is added only the first
        // time.
        if (std::find(g_order.begin(), g_order.end(), row) == g_order.end()) g_order.push_back(row);
        const std::string name = "app_scale/" + size.toStdString() + "/" + row;
        // Everything is captured by value, as the benchmark runs long after registerAll() has
        // returned. The iteration count is fixed, so the library doesn't choose its own; an unset
        // VERDANEL_BENCH_REPEAT reads as 0 and counts as 1.
        benchmark::RegisterBenchmark(name.c_str(), [tasks, row, fn](benchmark::State& s) { fn(s, tasks, row); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations * std::max(1, qEnvironmentVariableIntValue("VERDANEL_BENCH_REPEAT")));
    };
    auto change = [&](const std::string& row, std::function<void(App&)> prepare) {
        reg(row, [prepare](benchmark::State& s, int t, const std::string& r) { changeWith(s, t, r, prepare); }, 9);
    };
    auto open = [&](const std::string& row, std::function<void(App&)> fn, std::function<void(App&)> before = {}) {
        reg(row, [fn, before](benchmark::State& s, int t, const std::string& r) { openPage(s, t, r, fn, before); }, 5);
    };
    // These take the App and read the ids when called, because at registration no account exists
    // yet.
    const auto list = [](App& a) { return ViewRef(ListViewRef{a.account.bigList}); };
    const auto project = [](App& a) { return ViewRef(ListViewRef{a.account.bigProject}); };

    change("change, My Day open", [](App& a) { a.select(smart(SmartView::myDay)); });
    change("change, Todas open", [](App& a) { a.select(smart(SmartView::all)); });
    change("change, 2,000-task list open", [list](App& a) { a.select(list(a)); });
    change("change, board open", [project](App& a) {
        a.controller->setViewMode(project(a), u"board"_s);
        a.select(project(a));
    });
    change("change, Hábitos open", [](App& a) { a.select(HabitsViewRef{}); });
    change("change, Jardín open", [](App& a) { a.select(GardenViewRef{}); });
    change("change, Ajustes over home", [](App& a) {
        a.select(smart(SmartView::myDay));
        a.home()->openSettings();
        settle();
    });

    open("open My Day", [](App& a) { a.home()->select(smart(SmartView::myDay)); });
    open("open Todas", [](App& a) { a.home()->select(smart(SmartView::all)); });
    open("open the 2,000-task list", [list](App& a) { a.home()->select(list(a)); });
    open("open the calendar", [](App& a) { a.home()->select(smart(SmartView::planned)); },
         [](App& a) { a.controller->setViewMode(smart(SmartView::planned), u"calendar"_s); });
    // The board, Gantt and table rows open the same project, so each sets its own mode first and
    // doesn't depend on which row ran before it.
    open("open the board (600-task project)", [project](App& a) { a.home()->select(project(a)); },
         [project](App& a) { a.controller->setViewMode(project(a), u"board"_s); });
    open("open Gantt (600-task project)", [project](App& a) { a.home()->select(project(a)); },
         [project](App& a) { a.controller->setViewMode(project(a), u"gantt"_s); });
    open("open the table (600-task project)", [project](App& a) { a.home()->select(project(a)); },
         [project](App& a) { a.controller->setViewMode(project(a), u"table"_s); });
    open("open Hábitos", [](App& a) { a.home()->select(HabitsViewRef{}); });
    reg("habits grid (from the list)", [](benchmark::State& s, int t, const std::string& r) {
        App& app = appOf(t);
        for (auto _ : s) {
            app.select(HabitsViewRef{});
            HabitsPage* page = pageOf<HabitsPage>(app);
            if (!page) return s.SkipWithError("no habits page");
            // Puts the page in list mode and lets it settle, so that the figure holds only the
            // switch to the grid.
            page->setViewMode(HabitsViewMode::list);
            settle();
            record(s, r, t, app.measure([&] { page->setViewMode(HabitsViewMode::grid); }));
            page->setViewMode(HabitsViewMode::list);
        }
    }, 5);
    open("open Evolución", [](App& a) { a.home()->select(HistoryViewRef{}); });
    for (const auto& [tab, name] : {std::pair{ProgressTab::habitos, "Hábitos"}, std::pair{ProgressTab::timeline, "Historial"},
                                    std::pair{ProgressTab::logros, "Logros"}}) {
        // A plain copy for the lambda to capture: structured bindings can't be captured before
        // C++20.
        const ProgressTab chosen = tab;
        reg(std::string("Evolución tab ") + name, [chosen](benchmark::State& s, int t, const std::string& r) {
            App& app = appOf(t);
            for (auto _ : s) {
                app.select(HistoryViewRef{});
                ProgressPage* page = pageOf<ProgressPage>(app);
                if (!page) return s.SkipWithError("no progress page");
                // Starts from the summary tab each time, so choosing the tab is a real change.
                page->setTab(ProgressTab::resumen);
                settle();
                record(s, r, t, app.measure([&] { page->setTab(chosen); }));
            }
        }, 5);
    }
    open("open Jardín", [](App& a) { a.home()->select(GardenViewRef{}); });
    reg("scroll the 2,000-task list one screen", [list](benchmark::State& s, int t, const std::string& r) {
        App& app = appOf(t);
        app.select(list(app));
        QAbstractScrollArea* area = nullptr;
        // The page may hold several scroll areas; the visible one with the longest range is taken
        // to be the task list.
        for (auto* a : app.home()->page()->findChildren<QAbstractScrollArea*>())
            if (a->isVisible() && (!area || a->verticalScrollBar()->maximum() > area->verticalScrollBar()->maximum())) area = a;
        if (!area) return s.SkipWithError("no scroll area");
        for (auto _ : s) {
            QScrollBar* bar = area->verticalScrollBar();
            // When less than a full screen is left, it goes back to the top outside the figure.
            // With a viewport of 700 and a maximum of 2,000 the positions are 0, 700, 1400, then 0
            // again, so every figure moves a whole screen.
            if (bar->value() + area->viewport()->height() > bar->maximum()) bar->setValue(0);
            settle();
            record(s, r, t, app.measure([&] { bar->setValue(bar->value() + area->viewport()->height()); }));
        }
    }, 9);
    reg("type one character, quick add", [list](benchmark::State& s, int t, const std::string& r) {
        typeInto(s, t, r, [list](App& a) {
            a.select(list(a));
            return lineEditOf(keys::composerField());
        });
    }, 11);
    reg("type one character, search", [](benchmark::State& s, int t, const std::string& r) {
        typeInto(s, t, r, [](App& a) {
            a.select(SearchViewRef{});
            return lineEditOf(keys::taskListSearch());
        });
    }, 11);
    reg("type one character, palette", [](benchmark::State& s, int t, const std::string& r) {
        typeInto(s, t, r, [](App& a) {
            a.select(smart(SmartView::myDay));
            a.home()->openCommandPalette();
            // The palette must be on screen before its field can be found by key.
            settle();
            return lineEditOf(keys::paletteSearch());
        });
    }, 11);
    reg("cold start: store opened to first paint", [](benchmark::State& s, int t, const std::string& r) {
        App& app = appOf(t);
        // coldStart() replaces the store, controller and window but keeps the App, so the
        // reference stays valid.
        for (auto _ : s) record(s, r, t, app.coldStart());
    }, 3);
}

// Takes a copy because it sorts. An even count averages the middle two, so 1, 2, 3, 10 gives 2.5;
// no samples give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printTable(const std::vector<int>& sizes) {
    std::vector<std::string> rows = g_order;
    // These two rows come from appOf() and not from a registered benchmark, so they are missing
    // from g_order.
    rows.push_back("first sign-in: pull applied to home painted");
    rows.push_back("first sign-in: login to home painted (whole)");
    std::printf("\n| operation (median ms: call + events until idle + one full paint) |");
    for (int size : sizes) std::printf(" %dk |", size / 1000);
    std::printf("\n|---|");
    for (size_t i = 0; i < sizes.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const std::string& row : rows) {
        std::printf("| %s |", row.c_str());
        for (int size : sizes) {
            const auto it = g_results.find({row, size});
            // A dash marks a row without samples for this size, left out by the filter or skipped.
            if (it == g_results.end() || it->second.empty()) std::printf(" - |");
            else std::printf(" %.1f |", median(it->second));
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    qputenv("TZ", "Europe/Madrid");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<int> sizes{10000, 50000};
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Taken out of the arguments, or ReportUnrecognizedArguments() would refuse it and end the
        // run.
        if (std::string(argv[i]) == "--quick") sizes = {10000};
        else args.push_back(argv[i]);
    }
    // QApplication keeps a reference to the count and pointers into args, so both must live as
    // long as it does.
    int count = int(args.size());
    QApplication app(count, args.data());
    registerBundledFonts();
    TolvaMotion::setOverride(true);
    ThemeManager theme;
    theme.install();
    for (int size : sizes) registerAll(size);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable(sizes);
    // Widgets must be destroyed while the QApplication exists. Left to the global's own
    // destructor, the window would go after main() had ended.
    g_app.reset();
    return 0;
}
