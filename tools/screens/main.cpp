// screens <output folder> [screen ...]: renders every built screen of the application at
// 1200 x 780 (the narrow ones at 400 x 800), light and dark, to <folder>/<screen>-<light|dark>.png.
// Each screen is reached by a real controller, through its own operations, against the in-process
// test server holding the small demo account; the clock is fixed on a summer day.
// screens --check: the same into a temporary folder, failing when a screen misses its state.
#include "app/view/verdanel_app.h"
#include "focus_check.h"
#include "core/day_moments.h"
#include "core/habit_calendar.h"
#include "core/recurrence.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "records/ids.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "ui/kit/keyboard_focus.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/keys.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/shell_pop_layer.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/navigator.h"
#include "garden/scene/diorama_garden.h"
#include "garden/scene/frame_painter.h"
#include "garden/scene/portraits.h"
#include "garden/model/tree_species.h"
#include "ui/garden/garden_view.h"
#include "ui/garden/island_panel.h"
#include "ui/habits/habit_editor.h"
#include "ui/habits/habit_actions.h"
#include "ui/habits/habits_page.h"
#include "ui/progress/progress_habits_tab.h"
#include "ui/progress/progress_page.h"
#include "ui/progress/achievement_badge.h"
#include "ui/habits/habit_moments_dialog.h"
#include "core/daylight.h"
#include "platform/color_scheme.h"
#include "platform/desktop.h"
#include "resize_check.h"
#include "services/files.h"
#include "support/todo_fake_server.h"
#include "ui/settings/data_transfer.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_slots.h"
#include "ui/shell/nav_widgets.h"
#include "ui/spaces/list_settings.h"
#include "ui/spaces/space_actions.h"
#include "ui/tasks/task_detail.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/filter_editor.h"
#include "ui/tasks/display_controls.h"
#include "ui/tasks/my_day_suggestions.h"
#include "ui/tasks/no_shells_hint.h"
#include "ui/tasks/project_banner.h"
#include "ui/tasks/quick_add_composer.h"
#include "ui/tasks/task_menu.h"
#include "ui/tasks/task_selection_bar.h"
#include "ui/tasks/task_tile.h"
#include "ui/tasks/task_tile_layout.h"
#include "ui/views/gantt_view.h"
#include "ui/views/calendar_view.h"
#include "ui/views/table_view.h"

#include <QApplication>
#include <QDir>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QEnterEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QBuffer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <ctime>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// The keyboard walk of every screen (focus_check.h), on the build made light (the dark one goes on to
// be resized, and the walk presses buttons), and what it cost.
focus_walk::FocusTally g_focus;
qint64 g_focusWallMs = 0;
double g_focusCpuS = 0;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void walkFocus(const QString& screen, QWidget* window) {
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds();
    const int before = g_focus.stops;
    const QStringList faults = focus_walk::checkFocus(window, g_focus);
    // The next builds start as a pointer user's would, with no outline shown.
    KeyboardFocus::setKeyboardMode(false);
    for (const QString& f : faults) std::printf("FALLO foco %s: %s\n", qPrintable(screen), qPrintable(f));
    std::printf("foco %s: %d paradas\n", qPrintable(screen), g_focus.stops - before);
    g_focusWallMs += wall.elapsed();
    g_focusCpuS += cpuSeconds() - cpu;
}

// A summer morning in Madrid.
const QDate kToday(2025, 7, 15);
const QTime kNow(10, 0);

// Everything one picture needs: its own database, controller and window.
struct Rig {
    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
    // What a picture screen built stays open while the rig lives, and `retake` pictures it again as
    // it stands (once the theme has switched under it); without `retake` the picture is built anew.
    std::vector<std::unique_ptr<QWidget>> kept;
    std::function<QImage()> retake;

    ~Rig() {
        retake = {};
        kept.clear();
        view.reset();
        if (controller) controller->dispose();
        controller.reset();
        flushEvents();
        if (store) store->dispose();
    }
};

// One screen: how the controller gets there and the key of an element that shows once it has;
// `then` runs once it shows (a popup menu opened then is painted into the picture where it stands).
// A screen with a `picture` is drawn by it instead of grabbing the application's window.
struct Screen {
    QString name;
    std::function<bool(Rig&, TestServer&)> reach;
    QString readyKey;
    std::function<bool(Rig&)> then = {};
    std::function<QImage(Rig&)> picture = {};
    QSize size = {1200, 780};  // the window's size
    // The screen's own changes stay on this device: the test server would not give back what they
    // show (a user it does not know, a reminder it does not move with its task's new date).
    bool localEdits = false;
    // The toast of the reward overlay is what the screen shows; any other one (a work the server
    // finished meanwhile) is let go before the picture, since it would leave between two pictures.
    bool showsToast = false;
};

// The narrow shell at 400 x 800: signed in, once the lists have arrived.
bool signInNarrow(Rig& rig, TestServer& server);

// Whether the window lays out the narrow shell: the steps of a narrow screen take the wide
// shell's way to the same place when the resize check builds it at the wide size.
bool narrowWindow(Rig& rig) { return rig.view->width() < home_layout::kDesktopWidth; }

bool signIn(Rig& rig, TestServer& server);
bool signInWithPicture(Rig& rig, TestServer& server);
bool showHabits(Rig& rig, bool empty, bool narrow, bool options = true);
bool showHabitsList(Rig& rig, bool narrow = false);
bool showHabitDetail(Rig& rig, bool quit);
bool showMomentsEditor(Rig& rig);
bool showSettings(Rig& rig);
bool showSpaceMenus(Rig& rig, int which);
bool showListSettings(Rig& rig, int which);
bool showMyDayHabits(Rig& rig, bool narrow);
bool showMyDayHabitsWithoutTasks(Rig& rig, bool narrow);
bool showHabitsNarrowed(Rig& rig);
bool seedHabitsOfTheDay(Rig& rig);
bool showHabitsGrid(Rig& rig, bool narrow);
bool showHabitsTimeline(Rig& rig);
bool showGarden(Rig& rig, bool empty, bool narrow);
QImage islandLights(Rig& rig);
bool showIsland(Rig& rig, IslandTab tab, bool narrow, std::optional<QString> focus = std::nullopt);
QImage islandLayers(Rig& rig);
QImage portraitSheet(Rig& rig);
std::optional<Task> dueTask(Rig& rig);
QWidget* homePage(Rig& rig);
QImage taskTiles(Rig& rig);
std::optional<Task> richTask(Rig& rig);
QImage taskBulk(Rig& rig);
bool selectTwo(Rig& rig);
std::optional<QString> seedTaskList(Rig& rig);
QImage taskListNarrow(Rig& rig);
QImage filterBar(Rig& rig);
// The task list of seedTaskList with more to show in a table: board columns, a start date, a due
// time already passed, an overdue task, subtasks, an assignee-free shared-looking row; table mode.
std::optional<QString> seedTable(Rig& rig) {
    const std::optional<QString> id = seedTaskList(rig);
    if (!id) return std::nullopt;
    AppController& c = *rig.controller;
    const QDate today = rig.clock.nowLocal().date();
    c.setColumns(*id, {QStringLiteral("Por hacer"), QStringLiteral("En curso"), QStringLiteral("Revisión")});
    const auto add = [&](const QString& title) { return c.addTask(ListViewRef{*id}, title).value_or(QString()); };
    const QString fence = add(QStringLiteral("Pintar la valla del jardín #casa #finde #pintura #exterior"));
    c.setStartDate(fence, today.addDays(-2));
    c.setDue(fence, today, QStringLiteral("09:30"));
    c.moveToColumn(*c.task(fence), QStringLiteral("En curso"));
    const QString seeds = add(QStringLiteral("Pedir semillas de otoño"));
    c.setDue(seeds, today.addDays(-3));
    c.moveToColumn(*c.task(seeds), QStringLiteral("Revisión"));
    const QString plan = add(QStringLiteral("Planificar los bancales de invierno #huerto"));
    c.setStartDate(plan, today.addDays(3));
    c.setDue(plan, today.addDays(20));
    for (const char* step : {"Medir los bancales", "Elegir variedades", "Comprar compost"})
        c.addSubtask(*c.task(plan), QString::fromUtf8(step));
    if (const QList<Task> steps = c.subtasks(plan); !steps.isEmpty()) c.setCompleted(steps.first(), true);
    const QString today1 = add(QStringLiteral("Recoger los calabacines"));
    c.setDue(today1, today);
    c.setViewMode(ListViewRef{*id}, QStringLiteral("table"));
    flushEvents();
    return id;
}

// A list's task page in a window `width` wide, pushed over a bare navigator (with its back arrow)
// or alone; `then` acts on the shown window before the picture is taken.
QImage listPagePicture(Rig& rig, const QString& listId, int width, bool pushedPage,
                       const std::function<bool(QWidget*)>& then = {}) {
    auto window = std::make_unique<QWidget>();
    new AppScope(rig.controller.get(), window.get());
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, TolvaTokens::of(window.get()).bg);
    window->setPalette(pal);
    window->resize(width, 780);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* host = window.get();
    QVBoxLayout* column = layout;
    if (pushedPage) {
        auto* nav = new Navigator(new QWidget, window.get());
        layout->addWidget(nav);
        window->show();
        host = new QWidget;
        column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        nav->push(host);
    }
    TaskPageArgs args;
    args.ref = ListViewRef{listId};
    args.onOpenTask = [](const QString&) {};
    args.onOpenView = [](const ViewRef&) {};
    column->addWidget(new TaskListPage(args, host));
    window->show();
    processFor(100);
    flushEvents();
    if (then && !then(window.get())) return {};
    QWidget* shown = window.get();
    rig.kept.push_back(std::move(window));
    rig.retake = [shown] { return shown->grab().toImage(); };
    return rig.retake();
}

QImage tableCompact(Rig& rig) {
    const std::optional<QString> list = seedTable(rig);
    if (!list) return {};
    return listPagePicture(rig, *list, 600, true);
}

FilterDef filterOf(const char* json);
QImage composerPicture(Rig& rig);
QImage bannerPicture(Rig& rig);
QImage hintPicture(Rig& rig);
std::optional<QString> seedGanttProject(Rig& rig);
GanttView* showGanttProject(Rig& rig);
QImage ganttNarrowSheet(Rig& rig);
bool showBoard(Rig& rig, bool toEnd);
bool showHabitEditorForm(Rig& rig, bool quit);
bool showCalendar(Rig& rig, bool week);
QImage calendarNarrow(Rig& rig);
std::optional<QString> seedTable(Rig& rig);
QImage tableCompact(Rig& rig);
bool openDatedTask(Rig& rig);
bool unfoldHistory(Rig& rig);
bool clickKey(Rig& rig, const QString& key);
bool showProgress(Rig& rig, PeriodKind kind, bool narrow);
bool showHistory(Rig& rig, PeriodKind kind);
bool showAchievements(Rig& rig, bool narrow);
bool signInWithServerLists(Rig& rig, TestServer& server);
bool showServerPage(Rig& rig, QStringView row);
bool showImport(Rig& rig, bool confirmation);
bool showTodoCode(Rig& rig);
QImage badgeSheet(Rig& rig);
bool showProgressHabits(Rig& rig, bool quit, bool narrow, bool bottom = false);
QImage detailFull(Rig& rig);

bool ok(const Awaited<void>& result) { return result.done && !result.error; }
template <typename T>
bool ok(const Awaited<T>& result) {
    return result.done && !result.error;
}

// --- The settings scrolled to their end, and the tokens page without tokens ----------------------

// The settings page scrolled with the wheel to its end (what follows the last row).
bool showSettingsEnd(Rig& rig) {
    if (!showSettings(rig)) return false;
    auto* screen = rig.view->findChild<QWidget*>(keys::settingsScreen());
    auto* scroll = screen ? screen->findChild<QScrollArea*>() : nullptr;
    if (!scroll) return false;
    QScrollBar* bar = scroll->verticalScrollBar();
    for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
        const QPoint at = scroll->viewport()->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(scroll->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        flushEvents();
    }
    processFor(100);
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

// Signed in (on the narrow shell with `narrow`), with the server keeping no API token.
bool signInWithoutTokens(Rig& rig, TestServer& server, bool narrow) {
    server.route("GET", QStringLiteral("/me/api-tokens"),
                 [](const ServerRequest&, const QString&) { return ServerResponse::json(200, QJsonArray{}); });
    return narrow ? signInNarrow(rig, server) : signIn(rig, server);
}

// The tokens page of the settings in its empty state, whose text wraps.
bool showEmptyTokens(Rig& rig) {
    if (!showSettings(rig) || !clickKey(rig, keys::settingsRow(u"tokens"))) return false;
    const bool empty = waitUntil([&] {
        QWidget* w = rig.view->findChild<QWidget*>(keys::remoteEmpty());
        return w && w->isVisible();
    });
    processFor(100);
    return empty;
}

QList<Screen> screens() {
    return {
        {QStringLiteral("connect"), [](Rig&, TestServer&) { return true; }, keys::connectServerStep()},
        {QStringLiteral("connect-login"),
         [](Rig& rig, TestServer& server) { return ok(awaitTask(rig.controller->connect(server.url()))); },
         keys::connectLoginStep()},
        // Signed in, then out again: the sign-in step of the same server.
        {QStringLiteral("connect-signed-out"),
         [](Rig& rig, TestServer& server) {
             if (!signIn(rig, server)) return false;
             awaitTask(rig.controller->logout());
             return true;
         },
         keys::connectLoginStep()},
        // An invitation link opened while signed out, on a server with two browser providers.
        {QStringLiteral("connect-invite"),
         [](Rig& rig, TestServer& server) {
             const QString token = QStringLiteral("invitacion-demo");
             server.routePublic("GET", QStringLiteral("/invitations/") + token, [](const ServerRequest&, const QString&) {
                 return ServerResponse::json(200, QJsonObject{{"valid", true},
                                                              {"invited_by", "Bruno"},
                                                              {"list_name", "Compra compartida"},
                                                              {"list_emoji", ""}});
             });
             const QJsonObject info = server.serverInfo();
             server.serverInfo().insert("providers",
                                        QJsonArray{QJsonObject{{"id", "google"}, {"name", "Google"}},
                                                   QJsonObject{{"id", "gitea"}, {"name", "Gitea"}}});
             const bool done = ok(awaitTask(rig.controller->openInvite(PendingInvite{server.url(), token})));
             server.serverInfo() = info;
             return done && rig.controller->serverInfo().has_value();
         },
         keys::loginInvitePreview()},
        // Signed in as Ana: the home screen with its pinned sidebar (grouped by type) and My Day.
        {QStringLiteral("home"),
         [](Rig& rig, TestServer& server) {
             if (!signIn(rig, server)) return false;
             rig.controller->setSidebarGroupMode(QStringLiteral("type"));
             return true;
         },
         keys::navSection(u"smart")},
        // The same sidebar grouped by area.
        {QStringLiteral("home-areas"),
         [](Rig& rig, TestServer& server) {
             if (!signIn(rig, server)) return false;
             rig.controller->setSidebarGroupMode(QStringLiteral("area"));
             return true;
         },
         keys::navSection(u"noarea")},
        // The narrow shell: the lists hub of the tasks tab.
        {QStringLiteral("mobile-hub"), signInNarrow, keys::listsHub(), {}, {}, {400, 800}},
        // The island tab chosen in the tab bar (on a wide window, the island chosen in the sidebar).
        {QStringLiteral("mobile-tabs"), signInNarrow, keys::listsHub(),
         [](Rig& rig) {
             const bool narrow = narrowWindow(rig);
             if (!narrow) {
                 auto* home = rig.view->findChild<HomeScreen*>();
                 if (!home) return false;
                 home->select(GardenViewRef{});
             } else {
                 auto* tab = rig.view->findChild<QAbstractButton*>(keys::mobileTabGarden());
                 if (!tab) return false;
                 tab->click();
             }
             return waitUntil([&] {
                 QWidget* w = rig.view->findChild<QWidget*>(narrow ? keys::mobileGarden() : keys::gardenView());
                 return w && w->isVisible();
             });
         },
         {}, {400, 800}},
        // A list opened from the hub at 400 wide, with its floating add button (on a wide window,
        // the list chosen in the sidebar).
        {QStringLiteral("mobile-list"), signInNarrow, keys::listsHub(),
         [](Rig& rig) {
             const std::optional<QString> id = seedTaskList(rig);
             auto* home = rig.view->findChild<HomeScreen*>();
             if (!id || !home) return false;
             const bool narrow = narrowWindow(rig);
             if (narrow) home->openMobileView(ListViewRef{*id});
             else home->select(ListViewRef{*id});
             return waitUntil([&] {
                 QWidget* w = rig.view->findChild<QWidget*>(narrow ? keys::addFab() : keys::taskListPage());
                 return w && w->isVisible();
             });
         },
         {}, {400, 800}},
        // The hub's quick capture: the inbox with its quick-add sheet, a line being typed and "Hoy" on
        // (on a wide window, the inbox chosen in the sidebar with the same line in its composer).
        {QStringLiteral("mobile-sheet"), signInNarrow, keys::hubQuickCapture(),
         [](Rig& rig) {
             if (!narrowWindow(rig)) {
                 auto* home = rig.view->findChild<HomeScreen*>();
                 if (!home || !rig.controller->inbox()) return false;
                 home->select(ListViewRef{rig.controller->inbox()->id});
                 QLineEdit* field = nullptr;
                 if (!waitUntil([&] {
                         field = rig.view->findChild<QLineEdit*>(keys::composerField());
                         return field && field->isVisible();
                     }))
                     return false;
                 QuickAddRequests::instance().request();
                 flushEvents();
                 field->setText(QStringLiteral("Llamar a Ana mañana a las 10 #casa"));
                 return true;
             }
             auto* capture = rig.view->findChild<QAbstractButton*>(keys::hubQuickCapture());
             if (!capture) return false;
             capture->click();
             if (!waitUntil([&] {
                     QWidget* w = rig.view->findChild<QWidget*>(keys::mobileComposer());
                     return w && w->isVisible();
                 }))
                 return false;
             auto* field = rig.view->findChild<QLineEdit*>(keys::mobileComposer());
             auto* today = rig.view->findChild<QAbstractButton*>(keys::mobileComposerToday());
             if (!field || !today) return false;
             today->click();
             field->setText(QStringLiteral("Llamar a Ana mañana a las 10 #casa"));
             return true;
         },
         {}, {400, 800}},
        // The command palette over the home screen, searching "co": places, tasks and actions. It
        // belongs to the wide shell: on a narrow window the same place is the home screen's view alone.
        {QStringLiteral("palette"), signIn, keys::homePage(),
         [](Rig& rig) {
             auto* home = rig.view->findChild<HomeScreen*>();
             if (!home || !waitUntil([&] { return rig.controller->lists().size() >= 5; })) return false;
             if (narrowWindow(rig)) return true;
             home->openCommandPalette();
             auto* field = rig.view->findChild<QLineEdit*>(keys::paletteSearch());
             if (!field) return false;
             field->setText(QStringLiteral("co"));
             return true;
         }},
        // The toast of shells the server granted for a habit, as the controller announces them.
        {QStringLiteral("shell-toast"), signIn, keys::homePage(),
         [](Rig& rig) {
             emit rig.controller->shellGains(ShellGain{3, QStringLiteral("habito")});
             return true;
         },
         {}, {1200, 780}, false, true},
        // The central page whose data could not be read (a damaged or unreadable file): its error state.
        {QStringLiteral("home-read-failure"), signIn, keys::homePage(),
         [](Rig& rig) {
             AppScope::showReadFailure(homePage(rig));
             return true;
         }},
        // The task menu of a task with a due date, opened over the home screen.
        {QStringLiteral("home-task-menu"), signIn, keys::homePage(),
         [](Rig& rig) {
             const std::optional<Task> task = dueTask(rig);
             if (!task) return false;
             showTaskContextMenu(homePage(rig), *task, rig.view->mapToGlobal(QPoint(520, 160)), [] {}, [] {});
             return true;
         }},
        // "Mover a…" of that task: the lists it may go to, a check on its own.
        {QStringLiteral("home-move"), signIn, keys::homePage(),
         [](Rig& rig) {
             const std::optional<Task> task = dueTask(rig);
             if (!task) return false;
             moveTasksTo(homePage(rig), {*task});
             return true;
         }},
        // Deleting it once it repeats: skip this time or delete the series.
        {QStringLiteral("home-delete-series"), signIn, keys::homePage(),
         [](Rig& rig) {
             std::optional<Task> task = dueTask(rig);
             if (!task) return false;
             rig.controller->setRecurrence(*task, QStringLiteral("FREQ=WEEKLY"));
             task = rig.controller->task(task->id);
             if (!task) return false;
             deleteTasksConfirmed(homePage(rig), {*task});
             return true;
         }},
        // The planned tasks with two of them selected: the selection bar over the list.
        {QStringLiteral("home-selection"), signIn, keys::homePage(), [](Rig& rig) { return selectTwo(rig); }},
        // Its "Más": the bulk menu, opening upwards from the button.
        {QStringLiteral("home-bulk-menu"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!selectTwo(rig)) return false;
             QAbstractButton* more = nullptr;
             if (!waitUntil([&] { return (more = rig.view->findChild<QAbstractButton*>(keys::selectionMore())); }))
                 return false;
             more->click();
             return true;
         }},
        // The detail of a task with steps, My Day, labels, a reminder, notes and a photo, beside
        // the list (the window is wider than 1080).
        {QStringLiteral("task-detail-pane"), signIn, keys::homePage(),
         [](Rig& rig) {
             const std::optional<Task> task = richTask(rig);
             auto* home = rig.view->findChild<HomeScreen*>();
             if (!task || !home) return false;
             // My Day shows with the task open: beside it when wide, pushed above it when narrow.
             home->select(SmartViewRef{SmartView::myDay});
             home->openTask(task->id);
             return waitUntil([&] {
                 QWidget* w = rig.view->findChild<QWidget*>(keys::detailAdd());
                 return w && w->isVisible();
             });
         }},
        // The same task's detail as a page of its own.
        {QStringLiteral("task-detail-page"), signIn, keys::homePage(),
         [](Rig& rig) {
             const std::optional<Task> task = richTask(rig);
             if (!task) return false;
             const QString id = task->id;
             openPage(homePage(rig), [id](QWidget* context) {
                 return homeSlots().taskDetailPage(id, false, {}, context);
             });
             return waitUntil([&] {
                 QWidget* w = rig.view->findChild<QWidget*>(keys::detailAdd());
                 return w && w->isVisible();
             });
         }},
        // The whole detail of a task with a time, a repeat rule, reminders, comments and its
        // history unfolded, taller than the window, with the composer under it.
        {QStringLiteral("task-detail-full"), signIn, keys::homePage(),
         [](Rig& rig) { return openDatedTask(rig) && unfoldHistory(rig); }, detailFull, {1200, 780}, true},
        // Its due chooser.
        {QStringLiteral("task-due-chooser"), signIn, keys::homePage(),
         [](Rig& rig) { return openDatedTask(rig) && clickKey(rig, keys::detailRow(u"vence")); }, {}, {1200, 780}, true},
        // Its reminder chooser, with the relative rows.
        {QStringLiteral("task-reminder-chooser"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!openDatedTask(rig) || !clickKey(rig, keys::detailAdd())) return false;
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                     for (QAction* a : menu->actions())
                         if (a->data().toString() == QLatin1String("reminder")) {
                             a->trigger();
                             menu->close();
                             flushEvents();
                             return true;
                         }
             return false;
         },
         {}, {1200, 780}, true},
        // The time picker of the due time.
        {QStringLiteral("time-picker"), signIn, keys::homePage(),
         [](Rig& rig) {
             return openDatedTask(rig) && clickKey(rig, keys::detailRow(u"vence")) &&
                    clickKey(rig, keys::dueChoice(u"hora"));
         },
         {}, {1200, 780}, true},
        // The custom repeat rule of that task.
        {QStringLiteral("repeat-dialog"), signIn, keys::homePage(),
         [](Rig& rig) {
             return openDatedTask(rig) && clickKey(rig, keys::repeatRow()) && clickKey(rig, keys::repeatCustom());
         },
         {}, {1200, 780}, true},
        // Task rows in their states, wide (left) and narrow (right), outside any page.
        {QStringLiteral("task-tiles"), signIn, keys::homePage(), {}, taskTiles},
        // Acting on many tasks outside any page: a row dragged over another with its drop line,
        // the selection bar wide (full and icon-only) and stacked on a narrow window.
        {QStringLiteral("task-bulk"), signIn, keys::homePage(), {}, taskBulk},
        // A project in the Gantt mode: phases, bars, a bracket over subtasks, milestones, the
        // project's dates, an unfolded parent and the undated tray, in the home screen.
        {QStringLiteral("gantt-wide"), signIn, keys::homePage(),
         [](Rig& rig) {
             GanttView* view = showGanttProject(rig);
             if (!view) return false;
             // Unfolding rebuilds the rows: the ids are taken first.
             QStringList parents;
             for (const GanttRow& row : view->model().rows)
                 if (!row.group && row.task.subtaskCount > 0 && row.task.startDate) parents << row.task.id;
             for (const QString& id : parents) view->toggleExpanded(id);
             flushEvents();
             return true;
         }},
        // The same project with a task's pane open beside it: the chart keeps its labels, month
        // captions and target marker inside the narrower page.
        {QStringLiteral("gantt-pane"), signIn, keys::homePage(),
         [](Rig& rig) {
             GanttView* view = showGanttProject(rig);
             auto* home = rig.view->findChild<HomeScreen*>();
             if (!view || !home) return false;
             QString first;
             for (const GanttRow& row : view->model().rows)
                 if (!row.group && row.task.startDate) {
                     first = row.task.id;
                     break;
                 }
             if (first.isEmpty()) return false;
             home->openTask(first);
             return waitUntil([&] {
                 QWidget* w = rig.view->findChild<QWidget*>(keys::detailAdd());
                 return w && w->isVisible();
             });
         }},
        // The same project on a narrow window, with the bar sheet of a tapped bar.
        {QStringLiteral("gantt-narrow-sheet"), signIn, keys::homePage(), {}, ganttNarrowSheet},
        // The task list page of a list grouped by label, its done section unfolded, in the home screen.
        {QStringLiteral("task-list-wide"), signIn, keys::homePage(),
         [](Rig& rig) {
             auto* home = rig.view->findChild<HomeScreen*>();
             const std::optional<QString> list = seedTaskList(rig);
             if (!home || !list) return false;
             rig.controller->setGroupMode(ListViewRef{*list}, QStringLiteral("label"));
             home->select(ListViewRef{*list});
             TaskListPage* page = nullptr;
             const bool shown = waitUntil([&] {
                 for (TaskListPage* p : rig.view->findChildren<TaskListPage*>())
                     if (p->ref().listId() == *list && p->isVisible()) page = p;
                 return page != nullptr;
             });
             if (!shown) return false;
             page->toggleDone();
             flushEvents();
             return true;
         }},
        // "Todas" with a view filter of five conditions: the chips above the tasks wrap to a second row.
        {QStringLiteral("filter-bar-page"), signIn, keys::homePage(),
         [](Rig& rig) {
             auto* home = rig.view->findChild<HomeScreen*>();
             if (!home) return false;
             // One condition first, the rest added while the page shows: the bar grows a row.
             const ViewRef view = SmartViewRef{SmartView::all};
             rig.controller->setViewFilter(view, filterOf(R"({"important":true})"));
             home->select(view);
             if (!waitUntil([&] { return rig.view->findChild<ActiveFilterBar*>() != nullptr; })) return false;
             rig.controller->setViewFilter(view, filterOf(R"({"labels":["casa","compras"],"important":true,)"
                                                          R"("due":"week","progress":[50,100],"text":"R&D"})"));
             flushEvents();
             // The wide picture is taken at 880, where the chips wrap; a narrow window stays as it is.
             if (!narrowWindow(rig)) rig.view->resize(880, rig.view->height());
             flushEvents();
             return true;
         }},
        // A project shown as a board: three named columns with cards, "Hecho" with a completed one.
        {QStringLiteral("board"), signIn, keys::homePage(), [](Rig& rig) { return showBoard(rig, false); }},
        {QStringLiteral("board-end"), signIn, keys::homePage(), [](Rig& rig) { return showBoard(rig, true); }},
        // The habit editor over the home screen: a new habit with an area, a moment, days, a target,
        // steps and a reminder; a habit to quit; the same new habit in the narrow shell's sheet.
        {QStringLiteral("habit-editor"), signIn, keys::homePage(), [](Rig& rig) { return showHabitEditorForm(rig, false); }},
        {QStringLiteral("habit-editor-quit"), signIn, keys::homePage(),
         [](Rig& rig) { return showHabitEditorForm(rig, true); }},
        {QStringLiteral("mobile-habit-editor"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showHabitEditorForm(rig, false); }, {}, {400, 800}},
        // The progress page's summary: this week, and this year with its heatmap and weekday card,
        // over a year of completed tasks and daily habits; the week also in the narrow shell.
        {QStringLiteral("progress-resumen-week"), signIn, keys::homePage(),
         [](Rig& rig) { return showProgress(rig, PeriodKind::week, false); }},
        {QStringLiteral("progress-resumen-year"), signIn, keys::homePage(),
         [](Rig& rig) { return showProgress(rig, PeriodKind::year, false); }},
        // The progress page's habits tab over a year of habits to build (moments, an area, a weekly
        // one) and two habits to quit: the positive view, the relapse card, the narrow shell.
        {QStringLiteral("progress-habitos"), signIn, keys::homePage(),
         [](Rig& rig) { return showProgressHabits(rig, false, false); }},
        {QStringLiteral("progress-habitos-tabla"), signIn, keys::homePage(),
         [](Rig& rig) { return showProgressHabits(rig, false, false, true); }},
        {QStringLiteral("progress-habitos-dejar"), signIn, keys::homePage(),
         [](Rig& rig) { return showProgressHabits(rig, true, false); }},
        {QStringLiteral("mobile-progress-habitos"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showProgressHabits(rig, false, narrowWindow(rig)); }, {}, {400, 800}},
        {QStringLiteral("mobile-progress-resumen-week"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showProgress(rig, PeriodKind::week, narrowWindow(rig)); }, {}, {400, 800}},
        {QStringLiteral("mobile-progress-resumen-month"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showProgress(rig, PeriodKind::month, narrowWindow(rig)); }, {}, {400, 800}},
        // The progress page's history: this month's weeks and this year's months (only the newest
        // open), over the same year of activity with a harvest and an unlocked achievement.
        {QStringLiteral("progress-historial-month"), signIn, keys::homePage(),
         [](Rig& rig) { return showHistory(rig, PeriodKind::month); }},
        {QStringLiteral("progress-historial-year"), signIn, keys::homePage(),
         [](Rig& rig) { return showHistory(rig, PeriodKind::year); }},
        // The achievements tab: a few goals unlocked by the server, one reached before its row, the
        // rest pending; the same on the narrow shell; and every badge, locked and in its three tiers.
        {QStringLiteral("progress-logros"), signIn, keys::homePage(), [](Rig& rig) { return showAchievements(rig, false); }},
        {QStringLiteral("mobile-progress-logros"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showAchievements(rig, narrowWindow(rig)); }, {}, {400, 800}},
        {QStringLiteral("achievement-badges"), signIn, keys::homePage(), {}, badgeSheet},
        // The habits page without habits: its empty state with the ready-made chips.
        {QStringLiteral("habits-empty"), signIn, keys::homePage(), [](Rig& rig) { return showHabits(rig, true, false); }},
        // Habits of both kinds, filtered to those to build in one area, with the filter menu open.
        {QStringLiteral("habits"), signIn, keys::homePage(), [](Rig& rig) { return showHabits(rig, false, false); }},
        // The list of the day by moment: a counted habit half way, a habit to quit and the settled
        // section open.
        {QStringLiteral("habits-list"), signIn, keys::homePage(), [](Rig& rig) { return showHabitsList(rig); }},
        // The same list on the narrow shell.
        {QStringLiteral("mobile-habits-list"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showHabitsList(rig, true); }, {}, {400, 800}},
        // The action menu of the counted habit of that list, opened beside its row.
        {QStringLiteral("habits-actions"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!showHabitsList(rig)) return false;
             auto* page = rig.view->findChild<HabitsPage*>();
             for (const Habit& h : rig.controller->habits())
                 if (h.target > 1)
                     if (QWidget* row = rig.view->findChild<QWidget*>(keys::habitRow(h.id)))
                         showHabitActionsAt(page, h, page->state().selectedDay, row->mapToGlobal(QPoint(520, 30)));
             processFor(100);
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (qobject_cast<QMenu*>(top) && top->isVisible()) return true;
             return false;
         }},
        // The relapse dialog of the habit to quit over that list, for an earlier day.
        {QStringLiteral("habits-relapse"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!showHabitsList(rig)) return false;
             auto* page = rig.view->findChild<HabitsPage*>();
             for (const Habit& h : rig.controller->habits())
                 if (h.isNegative())
                     confirmHabitRelapse(page, h, page->state().selectedDay.addDays(-2));
             processFor(100);
             return rig.view->findChild<QWidget*>(keys::relapseConfirm()) != nullptr;
         }},
        // The detail beside that list: the counted habit with its steps, notes and month; then the
        // habit to quit with its clean time and relapses.
        {QStringLiteral("habit-detail"), signIn, keys::homePage(), [](Rig& rig) { return showHabitDetail(rig, false); }},
        {QStringLiteral("habit-detail-quit"), signIn, keys::homePage(),
         [](Rig& rig) { return showHabitDetail(rig, true); }},
        // The same on the narrow shell: the pushed page, its options dot and the options sheet.
        // The grid of 14 days: daily habits with runs, a skip, a failed day and a half-way amount, a
        // weekly habit in spans, a habit to quit, and the daily pulse under them.
        {QStringLiteral("habits-grid"), signIn, keys::homePage(), [](Rig& rig) { return showHabitsGrid(rig, false); }},
        {QStringLiteral("mobile-habits-grid"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showHabitsGrid(rig, true); }, {}, {400, 800}},
        // The week timeline with an earlier day selected: its bars, "Hoy" and that day's summary.
        {QStringLiteral("habits-timeline"), signIn, keys::homePage(), [](Rig& rig) { return showHabitsTimeline(rig); }},
        // The same habits, filtered, with the options sheet open; on a wide window the page with its
        // filters alone (the wide page has no such sheet: its filter, group and sort are menus).
        {QStringLiteral("mobile-habits"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showHabits(rig, false, narrowWindow(rig), narrowWindow(rig)); }, {}, {400, 800}},
        // The day moments' editor over the habits page: a moment overlapping the morning, one just
        // deleted with its undo box, and the restore button; then as the narrow shell's sheet.
        {QStringLiteral("habit-moments"), signIn, keys::homePage(), showMomentsEditor},
        {QStringLiteral("mobile-habit-moments"), signInNarrow, keys::listsHub(), showMomentsEditor, {}, {400, 800}},
        // The settings page: as a dialog over the home screen, then pushed in the narrow shell.
        {QStringLiteral("settings"), signIn, keys::homePage(), showSettings},
        {QStringLiteral("mobile-settings"), signInNarrow, keys::listsHub(), showSettings, {}, {400, 800}},
        // The settings page scrolled to its end with the wheel; the tokens page without tokens.
        {QStringLiteral("settings-end"), signIn, keys::homePage(), showSettingsEnd},
        {QStringLiteral("settings-tokens-empty"),
         [](Rig& rig, TestServer& server) { return signInWithoutTokens(rig, server, false); }, keys::homePage(),
         showEmptyTokens},
        {QStringLiteral("mobile-settings-tokens-empty"),
         [](Rig& rig, TestServer& server) { return signInWithoutTokens(rig, server, true); }, keys::listsHub(),
         showEmptyTokens, {}, {400, 800}},
        // The day-and-night dialog over the settings page, in fixed-hours mode with the hours stored.
        {QStringLiteral("settings-daylight"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!showSettings(rig) || !clickKey(rig, keys::settingsRow(u"dia-noche"))) return false;
             processFor(100);
             return true;
         }},
        // The server-backed pages of the settings: connected devices, API tokens and webhooks, and
        // the new-webhook dialog over its page.
        {QStringLiteral("settings-sesiones"), signInWithServerLists, keys::homePage(),
         [](Rig& rig) { return showServerPage(rig, u"dispositivos"); }},
        {QStringLiteral("settings-tokens"), signInWithServerLists, keys::homePage(),
         [](Rig& rig) { return showServerPage(rig, u"tokens"); }},
        {QStringLiteral("settings-webhooks"), signInWithServerLists, keys::homePage(),
         [](Rig& rig) { return showServerPage(rig, u"webhooks"); }},
        {QStringLiteral("settings-webhook-dialog"), signInWithServerLists, keys::homePage(),
         [](Rig& rig) {
             if (!showServerPage(rig, u"webhooks") || !clickKey(rig, keys::remoteButton())) return false;
             const bool shown = waitUntil([&] { return rig.view->findChild<QWidget*>(keys::webhookUrl()) != nullptr; });
             if (!shown) return false;
             for (const char16_t* event : {u"task_completed", u"task_created"}) clickKey(rig, keys::webhookEvent(event));
             processFor(100);
             return true;
         }},
        // "Importar" from the settings: the chooser (To Do off on this server), then a CSV file's
        // confirmation with the default list and a list of its own.
        {QStringLiteral("settings-import"), signIn, keys::homePage(),
         [](Rig& rig) { return showImport(rig, false); }},
        {QStringLiteral("settings-import-confirm"), signIn, keys::homePage(),
         [](Rig& rig) { return showImport(rig, true); }},
        // The Microsoft To Do code dialog, waiting for the sign-in on Microsoft's page.
        {QStringLiteral("settings-import-todo"),
         [](Rig& rig, TestServer& server) {
             server.serverInfo().insert("microsoft_todo_client_id", "cliente-de-prueba");
             return signIn(rig, server);
         },
         keys::homePage(), showTodoCode},
        // The menus and pickers of spaces over the home screen grouped by area: a list's menu at its
        // sidebar row, the area's menu at its header, the list's area picker and the merge chooser.
        {QStringLiteral("space-menu"), signIn, keys::homePage(), [](Rig& rig) { return showSpaceMenus(rig, 0); }},
        {QStringLiteral("space-area-menu"), signIn, keys::homePage(), [](Rig& rig) { return showSpaceMenus(rig, 1); }},
        {QStringLiteral("space-area-picker"), signIn, keys::homePage(),
         [](Rig& rig) { return showSpaceMenus(rig, 2); }},
        {QStringLiteral("space-merge"), signIn, keys::homePage(), [](Rig& rig) { return showSpaceMenus(rig, 3); }},
        // A space's settings page as a dialog over the home screen: the owner's list with people
        // (an editor, a viewer, an agent, one through the area) and recent activity; the same list
        // seen by a viewer; the area with its spaces and notes; then the invitation dialog of a
        // plain-http server with its QR code and warning.
        {QStringLiteral("list-settings-owner"), signIn, keys::homePage(), [](Rig& rig) { return showListSettings(rig, 0); }},
        {QStringLiteral("list-settings-viewer"), signIn, keys::homePage(),
         [](Rig& rig) { return showListSettings(rig, 1); }},
        {QStringLiteral("list-settings-area"), signIn, keys::homePage(), [](Rig& rig) { return showListSettings(rig, 2); }},
        {QStringLiteral("list-settings-invitation"), signIn, keys::homePage(),
         [](Rig& rig) { return showListSettings(rig, 3); }},
        {QStringLiteral("mobile-list-settings-owner"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showListSettings(rig, 0); }, {}, {400, 800}},
        // The profile picture's dialog over the settings page, for a user who has a picture.
        {QStringLiteral("settings-avatar"), signInWithPicture, keys::homePage(),
         [](Rig& rig) {
             if (!showSettings(rig) || !clickKey(rig, keys::settingsAvatar())) return false;
             processFor(150);
             return true;
         }},
        // My Day at 15:00 with its habits card: the afternoon's habits, a pending morning one, the
        // later and done folds, a counted habit with "+1" and open steps; then narrow.
        // The garden: projects at every stage in two areas, one selected, filtered to two stages
        // and grouped by area; narrow, the sheet at rest under the island; and the empty garden.
        {QStringLiteral("garden"), signIn, keys::homePage(), [](Rig& rig) { return showGarden(rig, false, false); }},
        {QStringLiteral("mobile-garden"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showGarden(rig, false, narrowWindow(rig)); }, {}, {400, 800}},
        {QStringLiteral("garden-empty"), signIn, keys::homePage(), [](Rig& rig) { return showGarden(rig, true, false); }},
        // The garden's island in its six light moods (dawn, morning, day, afternoon, dusk, night).
        {QStringLiteral("isla-luces"), signIn, keys::homePage(), [](Rig& rig) { return showGarden(rig, false, false); },
         islandLights},
        // The island panel over the garden: the market with shells to spend, the house being built
        // and the mill selected; the same as the narrow shell's sheet; the collection and the rules.
        {QStringLiteral("island-market"), signIn, keys::homePage(),
         [](Rig& rig) { return showIsland(rig, IslandTab::mercado, false, QStringLiteral("molino")); }},
        {QStringLiteral("mobile-island-market"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showIsland(rig, IslandTab::mercado, narrowWindow(rig), QStringLiteral("gallinas")); }, {}, {400, 800}},
        {QStringLiteral("island-collection"), signIn, keys::homePage(),
         [](Rig& rig) { return showIsland(rig, IslandTab::coleccion, false); }},
        {QStringLiteral("island-rules"), signIn, keys::homePage(),
         [](Rig& rig) { return showIsland(rig, IslandTab::conchas, false); }},
        // The garden by night (23:30), wide and narrow: the island's name, the summary and the
        // header's glyphs over the dark sea. The market with the terrace selected at 1200 and the
        // mill at 400: their buttons ("Faltan 4 árboles cosechados") wrap instead of being cut.
        {QStringLiteral("garden-night"), signIn, keys::homePage(),
         [](Rig& rig) {
             rig.clock.setLocal(kToday, QTime(23, 30));
             return showGarden(rig, false, false);
         }},
        {QStringLiteral("mobile-garden-night"), signInNarrow, keys::listsHub(),
         [](Rig& rig) {
             rig.clock.setLocal(kToday, QTime(23, 30));
             return showGarden(rig, false, narrowWindow(rig));
         },
         {}, {400, 800}},
        {QStringLiteral("island-market-long"), signIn, keys::homePage(),
         [](Rig& rig) { return showIsland(rig, IslandTab::mercado, false, QStringLiteral("terraza")); }},
        {QStringLiteral("mobile-island-market-long"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showIsland(rig, IslandTab::mercado, narrowWindow(rig), QStringLiteral("molino")); }, {}, {400, 800}},
        // The island with every live layer at a fixed clock (a whale surfacing, a flock crossing),
        // by day and by night; and a sheet of tree and work portraits.
        {QStringLiteral("isla-capas"), signIn, keys::homePage(), [](Rig& rig) { return showGarden(rig, false, false); },
         islandLayers},
        {QStringLiteral("retratos"), signIn, keys::homePage(), [](Rig& rig) { return showGarden(rig, false, false); },
         portraitSheet},
        {QStringLiteral("my-day-habits"), signIn, keys::homePage(), [](Rig& rig) { return showMyDayHabits(rig, false); }},
        {QStringLiteral("mobile-my-day-habits"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showMyDayHabits(rig, true); }, {}, {400, 800}},
        // The habits page filtered by an area on a wide window, then narrowed to 400: the same
        // page in the narrow shell, the filter in force and the options dot lit. And My Day with
        // today's habits and no task: the habits card over the empty state, wide and narrow.
        {QStringLiteral("mobile-habits-narrowed"), signIn, keys::homePage(), showHabitsNarrowed},
        {QStringLiteral("my-day-habits-no-tasks"), signIn, keys::homePage(),
         [](Rig& rig) { return showMyDayHabitsWithoutTasks(rig, false); }},
        {QStringLiteral("mobile-my-day-habits-no-tasks"), signInNarrow, keys::listsHub(),
         [](Rig& rig) { return showMyDayHabitsWithoutTasks(rig, true); }, {}, {400, 800}},
        // A list in calendar mode in the home screen: the month board with chips, a repeating
        // task's previews, "+N más" and the agenda; then the same list as a week.
        {QStringLiteral("calendar-month"), signIn, keys::homePage(), [](Rig& rig) { return showCalendar(rig, false); }},
        {QStringLiteral("calendar-week"), signIn, keys::homePage(), [](Rig& rig) { return showCalendar(rig, true); }},
        // The calendar on a narrow window: the compact grid with its dots and the agenda under it.
        {QStringLiteral("calendar-narrow"), signIn, keys::homePage(), {}, calendarNarrow},
        // The month with a task open in the pane: the view is too narrow for the board beside its
        // agenda and shows the compact grid over the agenda.
        {QStringLiteral("calendar-pane"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!showCalendar(rig, false)) return false;
             auto* home = rig.view->findChild<HomeScreen*>();
             auto* view = rig.view->findChild<CalendarView*>(keys::calView());
             if (!home || !view || view->inputs().tasks.isEmpty()) return false;
             home->openTask(view->inputs().tasks.first().id);
             return waitUntil([&] { return !view->wideLayout(); });
         }},
        // The same list as a table: phases, dates with their highlights, labels, a task unfolded
        // with its subtasks and the done section open, in the home screen; then compact.
        {QStringLiteral("table-wide"), signIn, keys::homePage(),
         [](Rig& rig) {
             auto* home = rig.view->findChild<HomeScreen*>();
             const std::optional<QString> list = seedTable(rig);
             if (!home || !list) return false;
             home->select(ListViewRef{*list});
             TaskTableView* table = nullptr;
             const bool shown = waitUntil([&] {
                 table = rig.view->findChild<TaskTableView*>();
                 return table && table->isVisible();
             });
             if (!shown) return false;
             for (const TableRow& r : table->model().rows)
                 if (r.task.subtaskCount > 0) {
                     table->toggleExpanded(r.task.id);
                     break;
                 }
             table->toggleDone();
             flushEvents();
             return true;
         }},
        {QStringLiteral("table-compact"), signIn, keys::homePage(), {}, tableCompact},
        // The same list on a narrow window, pushed over the shell: the app bar and one card of rows.
        {QStringLiteral("task-list-narrow"), signIn, keys::homePage(), {}, taskListNarrow},
        // The saved-filter dialog of a new smart list: icon, name, the templates, no conditions yet.
        {QStringLiteral("filter-dialog"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!waitUntil([&] { return rig.controller->lists().size() >= 3; })) return false;
             editFilter(homePage(rig));
             return true;
         }},
        // The view filter of My Day in its panel under a button of the page, with a few conditions and
        // the store's lists as chips; behind it the page filters live and shows the active chips.
        {QStringLiteral("filter-panel"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!waitUntil([&] { return rig.controller->lists().size() >= 3; })) return false;
             const ViewRef view = SmartViewRef{SmartView::myDay};
             FilterDef def = filterOf(R"({"due":"week","important":true,"progress":[50,100]})");
             for (const TaskList& l : rig.controller->lists())
                 if (!l.isArea() && !l.isInbox) {
                     def = def.withValue(QStringLiteral("lists"), QJsonArray{l.id});
                     break;
                 }
             rig.controller->setViewFilter(view, def);
             auto* anchor = new QWidget(homePage(rig));
             anchor->setGeometry(700, 90, 40, 36);
             anchor->show();
             showViewFilter(homePage(rig), view, anchor);
             return true;
         }},
        // The active filter bar of a view with four conditions, outside any page.
        {QStringLiteral("filter-bar"), signIn, keys::homePage(), {}, filterBar},
        // The inline composer with the chips of a typed line, its other two forms, and display bars.
        {QStringLiteral("task-composer"), signIn, keys::homePage(), {}, composerPicture},
        // A project's banner, wide (left) and narrow, unfolded and folded (right).
        {QStringLiteral("project-banner"), signIn, keys::homePage(), {}, bannerPicture},
        // The My Day suggestions over the home screen.
        {QStringLiteral("my-day-suggestions"), signIn, keys::homePage(),
         [](Rig& rig) {
             if (!waitUntil([&] { return !rig.controller->plainTasks().isEmpty(); })) return false;
             AppController& c = *rig.controller;
             const QString inbox = rig.store->inbox(c.user()->id)->id;
             const QDate today = rig.clock.nowLocal().date();
             const QString late = *c.addTask(ListViewRef{inbox}, QStringLiteral("Renovar el seguro del coche"));
             c.setDue(late, today.addDays(-2));
             const QString soon = *c.addTask(ListViewRef{inbox}, QStringLiteral("Preparar la reunión de vecinos"));
             c.setDue(soon, today.addDays(2), QStringLiteral("19:00"));
             const QString star = *c.addTask(ListViewRef{inbox}, QStringLiteral("Buscar un fontanero"));
             c.toggleImportant(*c.task(star));
             flushEvents();
             showMyDaySuggestions(homePage(rig), [](const QString&) {});
             return true;
         }},
        // The kit's date picker, as the project banner opens it for a target date.
        {QStringLiteral("date-picker"), signIn, keys::homePage(),
         [](Rig& rig) {
             DatePickerOptions o;
             o.first = QDate(2020, 1, 1);
             o.last = QDate(2035, 1, 1);
             o.helpText = QStringLiteral("Fecha objetivo");
             o.today = rig.clock.nowLocal().date();
             showDatePicker(homePage(rig), o.today.addDays(5), [](std::optional<QDate>) {}, o);
             return true;
         }},
        // The card that proposes to stop a shopping list from earning shells.
        {QStringLiteral("no-shells-hint"), signIn, keys::homePage(), {}, hintPicture},
    };
}

bool signIn(Rig& rig, TestServer& server) {
    if (!ok(awaitTask(rig.controller->connect(server.url()))) ||
        !ok(awaitTask(rig.controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword))))
        return false;
    // The sign-in's first pull goes on after the login answers: the screens that write into the
    // inbox wait for it, however slow the build (a sanitizer's) makes it.
    return waitUntil([&] { return rig.controller->inbox().has_value(); });
}

// Signed in with a profile picture the server holds: a leafy green square.
bool signInWithPicture(Rig& rig, TestServer& server) {
    if (!signIn(rig, server)) return false;
    const QString ana = rig.controller->user()->id;
    QImage picture(320, 320, QImage::Format_RGB32);
    picture.fill(QColor(0x7f, 0xb0, 0x69));
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3e, 0x7a, 0x4a));
        p.drawEllipse(QRectF(60, 40, 200, 240));
        p.setBrush(QColor(0xf2, 0xd0, 0x8a));
        p.drawEllipse(QRectF(130, 120, 60, 60));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server.route("GET", QStringLiteral("/users/%1/avatar").arg(ana), [png](const ServerRequest&, const QString&) {
        ServerResponse r;
        r.body = png;
        r.contentType = "image/png";
        return r;
    });
    server.route("PUT", QStringLiteral("/me/avatar"), [ana](const ServerRequest&, const QString&) {
        return ServerResponse::json(200, QJsonObject{{"id", ana},
                                                     {"display_name", "Ana"},
                                                     {"email", "ana@verdanel.test"},
                                                     {"avatar_url", QStringLiteral("/api/v1/users/%1/avatar").arg(ana)}});
    });
    return ok(awaitTask(rig.controller->setAvatar(png)));
}

bool signInNarrow(Rig& rig, TestServer& server) {
    if (!signIn(rig, server)) return false;
    return waitUntil([&] { return rig.controller->inbox().has_value() && rig.controller->lists().size() >= 5; });
}

// A column of rows on the page background, in a window of `width`.
struct TileSheet {
    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;
    TileSheet(AppController* controller, int width, int height) : window(std::make_unique<QWidget>()) {
        new AppScope(controller, window.get());
        window->setAutoFillBackground(true);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, TolvaTokens::of(window.get()).bg);
        window->setPalette(pal);
        window->resize(width, height);
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(16, 8, 16, 8);
        column->setSpacing(0);
    }
    void caption(const QString& text) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, TolvaTokens::of(window.get()).inkFaint);
        label->setPalette(pal);
        label->setContentsMargins(4, 6, 0, 2);
        column->addWidget(label);
    }
    TaskTile* row(const TaskTileInputs& in, bool hovered = false) {
        auto* tile = new TaskTile;
        column->addWidget(tile);
        tile->setInputs(in);
        if (hovered) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(tile, &enter);
        }
        return tile;
    }
    QImage shot() {
        column->addStretch(1);
        window->show();
        processFor(50);
        flushEvents();
        return window->grab().toImage();
    }
};

QImage taskTiles(Rig& rig) {
    AppController& c = *rig.controller;
    const QString ana = c.user()->id;
    const QString inbox = rig.store->inbox(ana)->id;
    const auto add = [&](const QString& title) { return *c.addTask(ListViewRef{inbox}, title); };
    const auto input = [&](const QString& id) {
        TaskTileInputs in;
        in.task = *c.task(id);
        in.list = c.listById(in.task.listId);
        in.canEdit = true;
        return in;
    };
    const QDate today = rig.clock.nowLocal().date();

    const QString plainId = add(QStringLiteral("Llamar al fontanero"));
    const QString overdue = add(QStringLiteral("Pagar la factura de la luz #casa"));
    c.setDue(overdue, today, QStringLiteral("09:00"));
    c.setLabels(overdue, {QStringLiteral("casa"), QStringLiteral("urgente")});
    const QString dueToday = add(QStringLiteral("Recoger el pedido"));
    c.setDue(dueToday, today);
    c.addToMyDay(dueToday);
    c.toggleImportant(*c.task(dueToday));
    const QString range = add(QStringLiteral("Preparar el viaje a Lisboa"));
    c.setTaskDates(range, today.addDays(3), today.addDays(1));
    const QString repeat = add(QStringLiteral("Regar las plantas"));
    c.setRecurrence(*c.task(repeat), QStringLiteral("FREQ=DAILY"));
    const QString done = add(QStringLiteral("Sacar la basura"));
    c.setCompleted(*c.task(done), true);
    const QString parent = add(QStringLiteral("Montar el huerto del balcón"));
    c.addSubtask(*c.task(parent), QStringLiteral("Comprar sustrato"));
    const QString second = *c.addSubtask(*c.task(parent), QStringLiteral("Elegir semillas #huerto"));
    c.setDue(second, today.addDays(-1));
    c.setCompleted(*c.task(c.subtasks(parent).first().id), true);
    c.addComment(parent, QStringLiteral("¿Tomates o pimientos?"));
    const QString longTitle = add(QStringLiteral("Revisar el contrato del alquiler y anotar todas las dudas para la "
                                                 "reunión con la agencia del jueves por la tarde"));
    c.setDue(longTitle, today.addDays(2));
    flushEvents();

    // Wide: a 1200 window.
    TileSheet wide(&c, 1200, 780);
    wide.caption(QStringLiteral("Ancha · normal, encima, vencida, hoy, rango, repetida, hecha"));
    wide.row(input(plainId));
    wide.row(input(plainId), true)->setObjectName(QStringLiteral("encima"));
    wide.row(input(overdue));
    wide.row(input(dueToday));
    TaskTileInputs listed = input(range);
    listed.showList = true;
    listed.isOpen = true;
    wide.row(listed);
    wide.row(input(repeat));
    wide.row(input(done));
    wide.caption(QStringLiteral("Pasos desplegados con el redactor · título largo · solo lectura"));
    TaskTile* steps = wide.row(input(parent), true);
    steps->state().expanded = true;
    steps->state().adding = true;
    steps->rebuild();
    wide.row(input(longTitle));
    TaskTileInputs viewer = input(dueToday);
    viewer.canEdit = false;
    wide.row(viewer, true);
    wide.caption(QStringLiteral("Tarjeta agrupada"));
    for (int i = 0; i < 3; ++i) {
        TaskTileInputs g = input(i == 0 ? plainId : (i == 1 ? repeat : done));
        g.grouped = true;
        g.isFirst = i == 0;
        g.isLast = i == 2;
        wide.row(g);
    }
    const QImage left = wide.shot();

    // Narrow: a 420 window, one row caught mid-swipe each way.
    TileSheet narrow(&c, 420, 780);
    narrow.caption(QStringLiteral("Estrecha"));
    narrow.row(input(plainId));
    narrow.row(input(overdue));
    narrow.row(input(dueToday));
    TaskTile* open = narrow.row(input(parent));
    open->state().expanded = true;
    open->rebuild();
    narrow.row(input(done));
    // Board cards under the pointer: the trash on the line of the star and the title.
    // On a wide window (the board's), each card as wide as a column.
    TileSheet cards(&c, 900, 260);
    cards.caption(QStringLiteral("Tarjetas de tablero · encima"));
    for (const QString& id : {plainId, longTitle}) {
        TaskTileInputs card = input(id);
        card.compact = true;
        TaskTile* tile = cards.row(card, true);
        tile->setFixedWidth(272);
        tile->setFixedHeight(tile->heightForWidth(272));
        cards.column->setAlignment(tile, Qt::AlignLeft);
    }
    const QImage cardsShot = cards.shot().copy(0, 0, int(304 * cards.window->devicePixelRatioF()), int(260 * cards.window->devicePixelRatioF()));
    narrow.caption(QStringLiteral("Deslizando"));
    TaskTile* right = narrow.row(input(plainId));
    TaskTile* leftSwipe = narrow.row(input(dueToday));
    const QImage narrowShot = narrow.shot();

    QImage out(left.width() + narrowShot.width() + 8 + cardsShot.width() + 8, std::max(left.height(), narrowShot.height()),
               left.format());
    out.setDevicePixelRatio(left.devicePixelRatio());
    out.fill(TolvaTokens::of(wide.window.get()).border);
    QPainter p(&out);
    p.drawImage(QPointF(0, 0), left);
    p.drawImage(QPointF(left.width() / left.devicePixelRatio() + 8, 0), narrowShot);
    p.drawImage(QPointF((left.width() + narrowShot.width()) / left.devicePixelRatio() + 16, 0), cardsShot);
    // The swiped rows, painted again over their places with the swipe's offset.
    const QPointF origin(left.width() / left.devicePixelRatio() + 8, 0);
    const TolvaTokens t = TolvaTokens::of(narrow.window.get());
    const Brightness b = ThemeManager::instance()->brightness();
    for (auto [tile, offset] : {std::pair{right, 150.0}, std::pair{leftSwipe, -150.0}}) {
        const QPointF at = origin + QPointF(tile->mapTo(narrow.window.get(), QPoint(0, 0)));
        p.fillRect(QRectF(at, QSizeF(tile->size())), t.bg);
        p.save();
        p.translate(at);
        p.setClipRect(QRectF(QPointF(0, 0), QSizeF(tile->size())));
        TilePaintState s;
        s.swipeOffset = offset;
        paintTaskTile(p, tile->model(), tile->tileLayout(), t, b, s);
        p.restore();
    }
    p.end();
    return out;
}

// Shows the planned tasks and selects the first two.
bool selectTwo(Rig& rig) {
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home) return false;
    home->select(SmartViewRef{SmartView::planned});
    TaskListPage* page = nullptr;
    const bool shown = waitUntil([&] {
        page = rig.view->findChild<TaskListPage*>();
        return page && page->selection()->visible().size() >= 2;
    });
    if (!shown) return false;
    const QList<QString> ids = page->selection()->visible();
    page->selection()->toggle(ids[0]);
    page->selection()->toggle(ids[1]);
    return true;
}

QImage taskBulk(Rig& rig) {
    AppController& c = *rig.controller;
    const QString inbox = rig.store->inbox(c.user()->id)->id;
    const auto add = [&](const QString& title) { return *c.addTask(ListViewRef{inbox}, title); };
    QStringList ids;
    for (const char* title : {"Comprar tierra para macetas", "Podar el limonero", "Revisar el riego por goteo",
                              "Plantar los esquejes de menta", "Limpiar las hojas secas"})
        ids << add(QString::fromUtf8(title));
    c.addSubtask(*c.task(ids[2]), QStringLiteral("Cambiar los goteros del balcón"));
    c.addSubtask(*c.task(ids[2]), QStringLiteral("Probar el programador"));
    flushEvents();
    const QSet<QString> selected{ids[1], ids[3]};
    const auto input = [&](const QString& id) {
        TaskTileInputs in;
        in.task = *c.task(id);
        in.list = c.listById(in.task.listId);
        in.canEdit = true;
        in.canReorder = true;
        in.selected = selected.contains(id);
        in.selectionEmpty = false;
        return in;
    };

    // Wide: rows, one dragged onto the lower half of another, and the bar centred 20 above the
    // bottom; above it the same bar with too little room, icons only.
    TileSheet wide(&c, 1200, 780);
    wide.caption(QStringLiteral("Arrastrando «Limpiar las hojas secas» a la mitad de abajo de «Podar el limonero»"));
    QList<TaskTile*> rows;
    for (const QString& id : ids) rows << wide.row(input(id));
    rows[2]->state().expanded = true;
    rows[2]->rebuild();
    wide.caption(QStringLiteral("Barra de selección con poco sitio: solo iconos"));
    wide.shot();  // laid out and shown
    const QList<Task> picked{*c.task(ids[1]), *c.task(ids[3])};
    auto* iconBar = new TaskSelectionBar(wide.window.get());
    iconBar->setAllowedWidth(420);
    iconBar->setTasks(picked);
    auto* fullBar = new TaskSelectionBar(wide.window.get());
    fullBar->setAllowedWidth(1200);
    fullBar->setTasks(picked);
    const int w = wide.window->width(), h = wide.window->height();
    fullBar->move((w - fullBar->width()) / 2, h - 20 - fullBar->height());
    iconBar->move((w - iconBar->width()) / 2, fullBar->y() - 100 - iconBar->height());
    iconBar->show();
    fullBar->show();
    // The drag itself: a press on the last row and a move past the drag distance, then over the
    // second row's lower half.
    TaskTile* source = rows.last();
    const auto send = [](QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(source, QEvent::MouseButtonPress, QPoint(400, 20), Qt::LeftButton);
    send(source, QEvent::MouseMove, QPoint(430, 24), Qt::LeftButton);
    flushEvents();
    DragController::instance().moveTo(QPointF(rows[1]->mapTo(wide.window.get(), QPoint(520, rows[1]->height() * 3 / 4))));
    processFor(50);
    flushEvents();
    const QImage left = wide.window->grab().toImage();
    DragController::instance().cancel();

    // Narrow: the stacked bar 12 from the edges.
    TileSheet narrow(&c, 420, 780);
    narrow.caption(QStringLiteral("Estrecha: barra apilada"));
    for (const QString& id : ids) narrow.row(input(id));
    narrow.shot();
    auto* stacked = new TaskSelectionBar(narrow.window.get());
    stacked->setStacked(true);
    stacked->setAllowedWidth(420 - 24);
    stacked->setTasks(picked);
    stacked->move(12, 780 - 12 - stacked->height());
    stacked->show();
    processFor(50);
    flushEvents();
    const QImage right = narrow.window->grab().toImage();

    QImage out(left.width() + right.width() + 8, std::max(left.height(), right.height()), left.format());
    out.setDevicePixelRatio(left.devicePixelRatio());
    out.fill(TolvaTokens::of(wide.window.get()).border);
    QPainter p(&out);
    p.drawImage(QPointF(0, 0), left);
    p.drawImage(QPointF(left.width() / left.devicePixelRatio() + 8, 0), right);
    p.end();
    return out;
}

// A plain list of the demo account (not the inbox) with tasks added for the pictures of the list
// page: labels, a date, a star and two done tasks. Its id, once the first sync brought the lists.
std::optional<QString> seedTaskList(Rig& rig) {
    AppController& c = *rig.controller;
    if (!waitUntil([&] { return c.lists().size() >= 5; })) return std::nullopt;
    std::optional<QString> id;
    for (const TaskList& l : c.lists())
        if (!l.isInbox && l.kind == QStringLiteral("list") && l.canEdit()) {
            id = l.id;
            break;
        }
    if (!id) return std::nullopt;
    const QDate today = rig.clock.nowLocal().date();
    const auto add = [&](const QString& title) { return c.addTask(ListViewRef{*id}, title).value_or(QString()); };
    add(QStringLiteral("Comprar sustrato para las macetas #huerto"));
    const QString tomato = add(QStringLiteral("Trasplantar los tomates #huerto"));
    c.setDue(tomato, today.addDays(1));
    const QString bills = add(QStringLiteral("Pagar la comunidad #casa"));
    c.toggleImportant(*c.task(bills));
    add(QStringLiteral("Llamar al técnico de la caldera #casa"));
    const QString done1 = add(QStringLiteral("Regar el limonero"));
    c.setCompleted(*c.task(done1), true);
    const QString done2 = add(QStringLiteral("Cambiar las sábanas #casa"));
    c.setCompleted(*c.task(done2), true);
    flushEvents();
    return id;
}

QImage taskListNarrow(Rig& rig) {
    const std::optional<QString> list = seedTaskList(rig);
    if (!list) return {};
    return listPagePicture(rig, *list, 420, true);
}

// A project for the Gantt pictures, shown in the Gantt mode.
std::optional<QString> seedGanttProject(Rig& rig) {
    AppController& c = *rig.controller;
    if (!waitUntil([&] { return c.lists().size() >= 5; })) return std::nullopt;
    const QDate today = rig.clock.nowLocal().date();
    const QString id = c.createProject(QStringLiteral("Huerto de verano"), std::nullopt);
    c.setColumns(id, {QStringLiteral("Por hacer"), QStringLiteral("En curso"), QStringLiteral("Revisión")});
    c.updateListMeta(id, QJsonObject{{"start_date", isoDate(today.addDays(-9))},
                                     {"target_date", isoDate(today.addDays(24))}});
    auto add = [&](const char* title, std::optional<int> start, std::optional<int> due, const char* bucket = nullptr) {
        const QString t = *c.addTask(ListViewRef{id}, QString::fromUtf8(title));
        c.setTaskDates(t, due ? std::optional<QDate>(today.addDays(*due)) : std::nullopt,
                       start ? std::optional<QDate>(today.addDays(*start)) : std::nullopt);
        if (bucket) c.setBucket(t, QString::fromUtf8(bucket));
        return t;
    };
    const QString done = add("Preparar los bancales", -8, -4);
    add("Comprar semillas y sustrato", -3, -1);
    add("Sembrar tomates y pimientos", 0, 5, "En curso");
    const QString riego = add("Instalar el riego por goteo", 2, 9, "En curso");
    for (const auto& [title, s, d, finished] :
         {std::tuple{"Comprar mangueras", 2, 3, true}, std::tuple{"Montar los goteros", 4, 9, false}}) {
        const QString sub = *c.addSubtask(*c.task(riego), QString::fromUtf8(title));
        c.setTaskDates(sub, today.addDays(d), today.addDays(s));
        if (finished) c.setCompleted(*c.task(sub), true);
    }
    add("Entutorar las tomateras", 10, 15, "Revisión");
    const QString harvest = add("Primera cosecha", std::nullopt, 21, "Revisión");
    c.toggleImportant(*c.task(harvest));
    const QString compost = add("Compostera", std::nullopt, std::nullopt);
    for (const auto& [title, s, d] : {std::tuple{"Elegir el sitio", 1, 2}, std::tuple{"Montar la caja", 3, 6}}) {
        const QString sub = *c.addSubtask(*c.task(compost), QString::fromUtf8(title));
        c.setTaskDates(sub, today.addDays(d), today.addDays(s));
    }
    add("Revisar plagas", 12, 12);
    add("Pedir presupuesto de la malla", std::nullopt, std::nullopt);
    add("Leer sobre rotación de cultivos", std::nullopt, std::nullopt);
    c.setCompleted(*c.task(done), true);
    c.setViewMode(ListViewRef{id}, QStringLiteral("gantt"));
    flushEvents();
    return id;
}

// The Gantt project selected in the wide home screen, once its view shows.
GanttView* showGanttProject(Rig& rig) {
    auto* home = rig.view->findChild<HomeScreen*>();
    const std::optional<QString> project = seedGanttProject(rig);
    if (!home || !project) return nullptr;
    home->select(ListViewRef{*project});
    GanttView* view = nullptr;
    const bool shown = waitUntil([&] {
        view = rig.view->findChild<GanttView*>();
        return view && view->isVisible();
    });
    return shown ? view : nullptr;
}

QImage ganttNarrowSheet(Rig& rig) {
    const std::optional<QString> project = seedGanttProject(rig);
    if (!project) return {};
    return listPagePicture(rig, *project, 420, true, [](QWidget* window) {
        auto* view = window->findChild<GanttView*>();
        if (!view) return false;
        // Tap the bar of the first task that runs over several days.
        for (int i = 0; i < view->model().rows.size(); ++i) {
            const GanttRow& row = view->model().rows[i];
            if (row.group || row.task.isCompleted() || !row.task.startDate || row.task.subtaskCount > 0) continue;
            view->openBarSheet(row.task);
            break;
        }
        processFor(300);
        flushEvents();
        return true;
    });
}

// The list of `seedTaskList` with dated tasks around today, shown as a calendar.
std::optional<QString> seedCalendar(Rig& rig) {
    const std::optional<QString> list = seedTaskList(rig);
    if (!list) return std::nullopt;
    AppController& c = *rig.controller;
    const QDate today = rig.clock.nowLocal().date();
    const auto add = [&](const QString& title, int days, std::optional<QString> time = std::nullopt) {
        const QString id = c.addTask(ListViewRef{*list}, title).value_or(QString());
        c.setDue(id, today.addDays(days), time);
        return id;
    };
    add(QStringLiteral("Revisar el riego automático"), 0, QStringLiteral("09:30"));
    c.toggleImportant(*c.task(add(QStringLiteral("Entregar el informe trimestral"), 0)));
    add(QStringLiteral("Podar los rosales"), -2);
    add(QStringLiteral("Cita con el dentista"), 2, QStringLiteral("17:15"));
    const QString yoga = add(QStringLiteral("Clase de yoga"), -1, QStringLiteral("19:00"));
    c.setRecurrence(*c.task(yoga), QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE"));
    add(QStringLiteral("Comprar semillas de albahaca"), 3);
    add(QStringLiteral("Llamar a la abuela"), 3, QStringLiteral("12:00"));
    add(QStringLiteral("Preparar la mochila de la excursión"), 3);
    add(QStringLiteral("Renovar el seguro del coche"), 3);
    add(QStringLiteral("Limpiar los canalones"), 9);
    c.setCompleted(*c.task(add(QStringLiteral("Pedir cita en el taller"), -6)), true);
    add(QStringLiteral("Cena con Marta y Luis"), 11, QStringLiteral("21:00"));
    add(QStringLiteral("Pagar la luz"), 18);
    c.setViewMode(ListViewRef{*list}, QStringLiteral("calendar"));
    flushEvents();
    return list;
}

bool showCalendar(Rig& rig, bool week) {
    auto* home = rig.view->findChild<HomeScreen*>();
    const std::optional<QString> list = seedCalendar(rig);
    if (!home || !list) return false;
    home->select(ListViewRef{*list});
    CalendarView* view = nullptr;
    if (!waitUntil([&] {
            view = rig.view->findChild<CalendarView*>(keys::calView());
            return view && view->isVisible();
        }))
        return false;
    if (week) view->setWeekMode(true);
    flushEvents();
    return true;
}

QImage calendarNarrow(Rig& rig) {
    const std::optional<QString> list = seedCalendar(rig);
    if (!list) return {};
    return listPagePicture(rig, *list, 420, false);
}

FilterDef filterOf(const char* json) { return FilterDef::fromJson(QJsonDocument::fromJson(json).object()); }

QImage filterBar(Rig& rig) {
    const ViewRef view = SmartViewRef{SmartView::all};
    rig.controller->setViewFilter(
        view, filterOf(R"({"labels":["casa","compras"],"important":true,"due":"week","progress":[50,100],"text":"R&D"})"));
    TileSheet sheet(rig.controller.get(), 720, 120);
    sheet.caption(QStringLiteral("Filtro activo"));
    sheet.column->addWidget(new ActiveFilterBar(view, QMargins(0, 8, 0, 8)));
    return sheet.shot();
}

QImage composerPicture(Rig& rig) {
    AppController& c = *rig.controller;
    const QString inbox = rig.store->inbox(c.user()->id)->id;
    TileSheet sheet(&c, 1200, 780);
    sheet.caption(QStringLiteral("Tarjeta del redactor, con el foco y una línea escrita"));
    auto* card = new QuickAddComposer(ListViewRef{inbox}, ComposerRowStyle::card());
    sheet.column->addWidget(card);
    sheet.caption(QStringLiteral("Primera fila de la tarjeta de tareas, sin foco"));
    sheet.column->addWidget(new QuickAddComposer(ListViewRef{inbox}, ComposerRowStyle::firstRow()));
    sheet.caption(QStringLiteral("Fila de la tabla, con texto"));
    auto* table = new QuickAddComposer(ListViewRef{inbox}, ComposerRowStyle::tableRow());
    sheet.column->addWidget(table);
    table->field()->setText(QStringLiteral("Pagar el alquiler el viernes !"));

    const QList<DisplayChoice> groups{{"none", "Sin agrupar"}, {"due", "Por fecha"}, {"label", "Por etiqueta"}};
    const auto bar = [&](const QString& caption, QStringList modes, QString mode, QList<DisplayChoice> g,
                         QString group, bool showSort, QString sort, int filters) {
        sheet.caption(caption);
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        auto* b = new DisplayBar;
        auto* m = new DisplayMenuButton;
        DisplayInputs in;
        in.modes = modes;
        in.mode = mode;
        in.groups = g;
        in.group = group;
        in.showSort = showSort;
        in.sort = sort;
        in.filterCount = filters;
        in.hasFilter = filters > 0;
        b->setInputs(in);
        m->setInputs(in);
        h->addWidget(b);
        h->addSpacing(24);
        h->addWidget(m);
        h->addStretch(1);
        sheet.column->addWidget(row);
    };
    bar(QStringLiteral("Barra de vista: lista sin filtro · menú estrecho"), {"list", "table", "board", "calendar"},
        "list", groups, "none", true, "manual", 0);
    bar(QStringLiteral("Agrupada por fecha, ordenada por título, con tres condiciones"),
        {"list", "table", "board", "calendar"}, "table", groups, "due", true, "title", 3);
    bar(QStringLiteral("Búsqueda: solo el filtro"), {"list"}, "list", {}, "none", false, "manual", 0);

    sheet.window->show();
    QApplication::setActiveWindow(sheet.window.get());
    card->field()->setFocus();
    card->field()->setText(QStringLiteral("Llamar a Ana mañana a las 10 #casa"));
    return sheet.shot();
}

QImage bannerPicture(Rig& rig) {
    AppController& c = *rig.controller;
    const QString inbox = rig.store->inbox(c.user()->id)->id;
    const QString area = c.createArea(QStringLiteral("Familia"), QStringLiteral("👪"));
    const QString id = c.createProject(QStringLiteral("Reformar el baño"), area);
    const QDate today = rig.clock.nowLocal().date();
    c.setProjectStatus(id, ProjectStatus::growing);
    c.updateListMeta(id, QJsonObject{{"start_date", isoDate(today.addDays(-20))},
                                     {"target_date", isoDate(today.addDays(40))}});
    c.setListNotes(id, QStringLiteral("**Objetivo:** ducha a ras de suelo.\n- Pedir tres presupuestos\n- Elegir azulejos"));
    for (int i = 0; i < 5; ++i) {
        const QString t = *c.addTask(ListViewRef{id}, QStringLiteral("Paso %1").arg(i + 1));
        if (i < 3) c.setCompleted(*c.task(t), true);
    }
    const QString books = c.createProject(QStringLiteral("Leer 12 libros"), std::nullopt);
    c.setProjectKpi(books, QStringLiteral("libros"), 3, 12);
    Q_UNUSED(inbox);
    flushEvents();

    TileSheet wide(&c, 1200, 780);
    wide.caption(QStringLiteral("Ancha · proyecto con área, fechas, notas y tareas"));
    wide.column->addWidget(new ProjectVisionBanner(id, 24, false));
    wide.caption(QStringLiteral("Ancha · proyecto medido con KPI"));
    wide.column->addWidget(new ProjectVisionBanner(books, 24, false));
    wide.shot();

    TileSheet narrow(&c, 420, 780);
    narrow.caption(QStringLiteral("Estrecha · desplegada"));
    auto* open = new ProjectVisionBanner(id, 16, true);
    open->setExpanded(true);
    narrow.column->addWidget(open);
    narrow.caption(QStringLiteral("Estrecha · plegada (Gantt o calendario)"));
    narrow.column->addWidget(new ProjectVisionBanner(id, 16, true));
    narrow.shot();

    // Both sheets side by side on the border's colour, now and again after a switch of theme.
    QWidget* a = wide.window.get();
    QWidget* b = narrow.window.get();
    rig.kept.push_back(std::move(wide.window));
    rig.kept.push_back(std::move(narrow.window));
    rig.retake = [a, b] {
        const QImage left = a->grab().toImage(), right = b->grab().toImage();
        QImage out(left.width() + right.width() + 8, std::max(left.height(), right.height()), left.format());
        out.setDevicePixelRatio(left.devicePixelRatio());
        out.fill(TolvaTokens::of(a).border);
        QPainter p(&out);
        p.drawImage(QPointF(0, 0), left);
        p.drawImage(QPointF(left.width() / left.devicePixelRatio() + 8, 0), right);
        p.end();
        return out;
    };
    return rig.retake();
}

QImage hintPicture(Rig& rig) {
    AppController& c = *rig.controller;
    const QString list = c.createList(QStringLiteral("Compra semanal"), QStringLiteral("🛒"));
    flushEvents();
    TileSheet sheet(&c, 1200, 780);
    sheet.caption(QStringLiteral("Ancha"));
    sheet.column->addWidget(new NoShellsHint(list, 24));
    sheet.caption(QStringLiteral("Estrecha"));
    auto* narrow = new QWidget;
    narrow->setFixedWidth(420);
    auto* v = new QVBoxLayout(narrow);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new NoShellsHint(list, 16));
    sheet.column->addWidget(narrow);
    return sheet.shot();
}

// An open task of the demo account with a due date, once the first sync brought them.
std::optional<Task> dueTask(Rig& rig) {
    if (!waitUntil([&] { return !rig.controller->plainTasks().isEmpty(); })) return std::nullopt;
    const QList<Task> tasks = rig.controller->plainTasks();
    for (const Task& t : tasks)
        if (t.dueDate && !t.isCompleted() && !t.isSubtask()) return t;
    return tasks.first();
}

QWidget* homePage(Rig& rig) { return rig.view->findChild<QWidget*>(keys::homePage()); }

// The task with a due date, given everything the detail shows: My Day, labels, two steps (one
// done), a reminder an hour before it is due, notes and a photo.
std::optional<Task> richTask(Rig& rig) {
    const std::optional<Task> task = dueTask(rig);
    if (!task || !rig.controller->user()) return std::nullopt;
    AppController& c = *rig.controller;
    const QString id = task->id;
    c.addToMyDay(id);
    c.setLabels(id, {QStringLiteral("huerto"), QStringLiteral("urgente")});
    c.addSubtask(*task, QStringLiteral("Comprar abono"));
    if (const std::optional<QString> step = c.addSubtask(*task, QStringLiteral("Regar por la tarde")))
        if (const std::optional<Task> s = c.task(*step)) c.setCompleted(*s, true);
    c.addRelativeReminder(*task, 60);
    c.updateTask(id, QJsonObject{{"notes", QStringLiteral("Con agua de lluvia del depósito, al atardecer.")}});
    rig.store->putAttachment(QJsonObject{{"id", "foto-demo"}, {"task_id", id}, {"list_id", task->listId},
                                         {"user_id", c.user()->id}, {"name", "tomateras.jpg"}, {"size", 1572864},
                                         {"mime", "image/jpeg"}, {"created_at", "2025-07-14T18:00:00.000Z"}});
    flushEvents();
    return c.task(id);
}

// The garden page of the home screen (the island tab of the narrow shell).
bool showGarden(Rig& rig, bool empty, bool narrow) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    GardenView::filter() = GardenFilter{};
    bool planted = false;
    for (const TaskList& p : c.projects()) planted = planted || p.name == QLatin1String("Aprender acuarela");
    if (empty) {
        for (const TaskList& p : c.projects()) c.deleteList(p.id);
    } else if (!planted) {
        std::optional<QString> area;
        for (const TaskList& a : c.areas()) area = a.id;
        const QString familia = c.createArea(QStringLiteral("Familia"), QStringLiteral("👪"));
        const QString huerto = c.createProject(QStringLiteral("Huerto urbano en la terraza"), familia);
        c.setProjectKpi(huerto, QStringLiteral("macetas"), 3, 8);
        const QString mudanza = c.createProject(QStringLiteral("Mudanza <b>a Valencia</b>"), familia);
        c.setProjectStatus(mudanza, ProjectStatus::dormant);
        const QString libro = c.createProject(QStringLiteral("Escribir la novela"), area);
        c.setProjectStatus(libro, ProjectStatus::seed);
        const QString web = c.createProject(QStringLiteral("Web del estudio"), std::nullopt);
        c.setProjectStatus(web, ProjectStatus::harvested);
        c.createProject(QStringLiteral("Aprender acuarela"), std::nullopt);
    }
    flushEvents();
    if (narrow)
        home->openMobileView(GardenViewRef{});
    else
        home->select(GardenViewRef{});
    GardenView* view = nullptr;
    if (!waitUntil([&] {
            view = rig.view->findChild<GardenView*>();
            return view && view->isVisible();
        }))
        return false;
    if (empty) return !view->model().hasProjects;
    GardenFilter f;
    f.statuses = {ProjectStatus::growing, ProjectStatus::dormant};
    f.group = GardenGroup::area;
    view->setFilter(f);
    if (!view->model().visible.isEmpty()) view->tapPlant(view->model().visible.first().id);
    processFor(50);
    return view->model().selected.has_value();
}

// The garden's island six times, at fixed day hours (8:00 to 20:00) and a time of each light mood.
QImage islandLights(Rig& rig) {
    auto* view = rig.view->findChild<GardenView*>();
    if (!view) return {};
    GardenSceneInputs in = view->model().scene;
    in.insets = {};
    in.daylight = DaylightSetting{};
    in.daylight.dayStart = 8 * 60;
    in.daylight.dayEnd = 20 * 60;
    const QList<std::pair<QTime, QString>> moods{
        {QTime(7, 50), QStringLiteral("amanecer")}, {QTime(9, 0), QStringLiteral("mañana")},
        {QTime(13, 0), QStringLiteral("día")},      {QTime(17, 30), QStringLiteral("tarde")},
        {QTime(19, 30), QStringLiteral("atardecer")}, {QTime(23, 0), QStringLiteral("noche")}};
    const QSize tile(600, 390);
    QImage img(tile.width() * 3, tile.height() * 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    for (int i = 0; i < moods.size(); ++i) {
        FakeClock clock;
        clock.setLocal(kToday, moods[i].first);
        DioramaGarden island(nullptr, &clock);
        island.resize(tile);
        island.setInputs(in);
        const QPoint at((i % 3) * tile.width(), (i / 3) * tile.height());
        p.drawPixmap(at, island.grab());
        p.setPen(Qt::white);
        p.setFont(makeFont({kFigtreeFamily}, 14, 600));
        p.drawText(QRect(at + QPoint(12, 8), QSize(200, 24)), Qt::AlignLeft | Qt::AlignVCenter, moods[i].second);
    }
    return img;
}

// The island panel on `tab` over the garden, with 140 shells earned, the house being raised to
// its second level and the pier built up to it.
bool showIsland(Rig& rig, IslandTab tab, bool narrow, std::optional<QString> focus) {
    if (!showGarden(rig, false, narrow)) return false;
    AppController& c = *rig.controller;
    rig.store->database().exec(QStringLiteral("INSERT OR IGNORE INTO rewards (id, reason, subject, amount, day, week, at)"
                                              " VALUES ('pantalla', 'orden', '', 140, '2025-03-01', '2025-02-24',"
                                              " '2025-03-01T10:00:00.000Z')"));
    c.buildObra(30, obraBuildHours(QStringLiteral("muelle"), 2), QStringLiteral("muelle"), 2);
    rig.clock.advanceDays(1);
    c.buildObra(25, obraBuildHours(QStringLiteral("casa"), 2), QStringLiteral("casa"), 2);
    flushEvents();
    auto* view = rig.view->findChild<GardenView*>();
    if (!view) return false;
    showIslandPanel(view, tab, std::move(focus));
    processFor(300);
    return rig.view->findChild<IslandPanel*>() != nullptr;
}

// The garden's island with every work and animal, by day and by night, every live layer drawn at
// the clock's 18th second.
QImage islandLayers(Rig& rig) {
    auto* view = rig.view->findChild<GardenView*>();
    if (!view) return {};
    GardenSceneInputs in = view->model().scene;
    in.ambience.season = Season::summer;
    in.extras.spots = {{"casa", 2}, {"muelle", 2}, {"huerto", 1}, {"colmenas", 2}, {"molino", 1}, {"faro", 2}};
    in.extras.animals = {{"gallinas", 4}, {"gato", 1}, {"conejos", 2}, {"patos", 3}, {"ovejas", 2}, {"cabras", 2}, {"caballo", 1}};
    in.extras.obraLevels = {{"casa", 4}, {"muelle", 3}, {"huerto", 3}, {"colmenas", 3}, {"farolillos", 3},
                            {"velero", 3}, {"molino", 3}, {"faro", 3}, {"terraza", 3}};
    const auto scene = diorama::Scene::build(in);
    const QSize tile(960, 600);
    QImage img(tile.width() * 2, tile.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    for (int i = 0; i < 2; ++i) {
        const bool night = i == 1;
        QImage part(tile, QImage::Format_ARGB32_Premultiplied);
        QPainter q(&part);
        diorama::PainterSink sink(q);
        const auto frame = diorama::Frame::of(QSizeF(tile), scene->layout(), {}, 0, {}, 1);
        diorama::DioramaPainter painter({scene.get(), night ? island::DioramaLight::noche : island::DioramaLight::dia, frame,
                                         std::nullopt, night ? std::optional<QString>("animal:0") : std::nullopt,
                                         Season::summer, true});
        painter.paint(sink, QSizeF(tile), 18.0);
        q.end();
        p.drawImage(QPoint(i * tile.width(), 0), part);
        p.setPen(Qt::white);
        p.setFont(makeFont({kFigtreeFamily}, 14, 600));
        p.drawText(QRect(QPoint(i * tile.width() + 12, 8), QSize(200, 24)), Qt::AlignLeft | Qt::AlignVCenter,
                   night ? QStringLiteral("noche") : QStringLiteral("día"));
    }
    return img;
}

// Tree portraits (seed to complete, dormant, on a mound, in every season) and work and animal
// portraits in the market's card box.
QImage portraitSheet(Rig&) {
    QImage img(1000, 560, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&img);
    const TreeSpecies oak = speciesByKey(QStringLiteral("roble"));
    const TreeSpecies fir = speciesByKey(QStringLiteral("abeto"));
    int x = 16;
    for (int level = -1; level <= 5; ++level) {
        const diorama::TreeSprite tree{oak, level, false, 96, Season::summer, true};
        tree.painter().paint(p, QRectF(QPointF(x, 16), tree.viewSize()));
        x += 104;
    }
    const diorama::TreeSprite dormant{oak, 4, true, 96, Season::summer, false};
    dormant.painter().paint(p, QRectF(QPointF(x, 16), dormant.viewSize()));
    x = 16;
    for (Season season : {Season::spring, Season::summer, Season::autumn, Season::winter}) {
        const diorama::TreeSprite tree{fir, 5, false, 64, season, true};
        tree.painter().paint(p, QRectF(QPointF(x, 140), tree.viewSize()));
        const diorama::TreeSprite small{oak, 5, false, 53.76, season, false};
        small.painter().paint(p, QRectF(QPointF(x + 72, 150), small.viewSize()));
        x += 140;
    }
    const QStringList kinds{"casa", "muelle", "huerto", "colmenas", "farolillos", "velero", "molino", "faro", "terraza",
                            "gallinas", "gato", "conejos", "patos", "ovejas", "cabras", "caballo"};
    for (int i = 0; i < kinds.size(); ++i) {
        const QPointF at(16 + (i % 5) * 192, 230 + (i / 5) * 80);
        const QRectF box(at, QSizeF(176, 72));
        p.fillRect(box, QColor(0xFF, 0xFF, 0xFF));
        const diorama::ObraSprite fitted{kinds[i], 2, 176, 72, Season::summer};
        fitted.painter().paint(p, fitted.spriteRect().translated(at));
    }
    return img;
}

// The progress page (the narrow shell's third tab) over a year of activity: tasks completed on
// most days, three daily habits logged on many of them, the period of `kind` shown.
bool showProgress(Rig& rig, PeriodKind kind, bool narrow) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5 && c.inbox().has_value() && !c.allHabits().isEmpty(); }))
        return false;
    // The server is shared by every screen: this one's rows stay on this device.
    if (!waitUntil([&] { return !c.syncEngine()->isSyncing(); })) return false;
    c.syncEngine()->dispose();
    for (const Habit& h : c.allHabits()) c.deleteHabit(h.id);
    rig.clock.setLocal(kToday, QTime(15, 0));
    const QString inbox = c.inbox()->id;
    // A year of activity for the year, the strip's twelve weeks or months otherwise.
    const int span = kind == PeriodKind::week ? 84 : kind == PeriodKind::month ? 200 : 370;
    // Hundreds of rows: written without waiting for the disk.
    rig.store->database().execScript(QStringLiteral("PRAGMA synchronous = OFF;"));
    for (int d = 1; d <= span; ++d) {
        const QDate day = kToday.addDays(-d);
        const int n = (d * 7) % 5 + (day.dayOfWeek() == 2 ? 2 : 0) - (d % 11 == 0 ? 4 : 0);
        for (int i = 0; i < n; ++i) {
            const QString id = QStringLiteral("hecha-%1-%2").arg(d).arg(i);
            rig.store->mutate(QStringLiteral("task"), id, QStringLiteral("upsert"),
                              QJsonObject{{"list_id", inbox},
                                          {"title", QStringLiteral("Tarea %1").arg(d)},
                                          {"completed_at", QDateTime(day, QTime(10 + i, 0)).toUTC().toString(Qt::ISODateWithMs)}},
                              c.user()->id);
        }
    }
    AppController::NewHabit o;
    o.startedAt = QDateTime(kToday.addDays(-400), QTime(9, 0));
    o.icon = QStringLiteral("🧘");
    const QString meditate = c.createHabit(QStringLiteral("Meditar 10 minutos & respirar"), o);
    o.icon = QStringLiteral("book");
    const QString read = c.createHabit(QStringLiteral("Leer antes de dormir: «Cien años de soledad», un capítulo por noche"), o);
    o.icon = QStringLiteral("run");
    const QString run = c.createHabit(QStringLiteral("Correr por el Retiro"), o);
    for (const Habit& h : c.habits()) {
        const int every = h.id == meditate ? 1 : h.id == read ? 2 : 3;
        for (int d = 0; d <= std::min(span, 365); ++d) {
            if (d % every != 0 || (h.id == run && d % 13 == 0)) continue;
            c.setHabitLog(h, habitPeriodKey(h, kToday.addDays(-d)), {QStringLiteral("done"), {}, {}, {}, {}});
        }
    }
    flushEvents();
    if (narrow) home->selectMobileTab(2);
    else home->select(HistoryViewRef{});
    ProgressPage* page = nullptr;
    if (!waitUntil([&] {
            page = rig.view->findChild<ProgressPage*>();
            return page && page->isVisible();
        }))
        return false;
    if (kind != PeriodKind::week) {
        page->setPeriod(ProgressPeriod::current(kind, dates::Now(c.clock())));
        processFor(100);
        // The month's calendar in view on the narrow shell.
        auto* tab = qobject_cast<QScrollArea*>(page->tabWidget());
        if (narrow && tab) tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum() * 6 / 10);
    }
    processFor(100);
    return page->period().kind() == kind;
}

// The progress page's "Historial" tab over showProgress's activity, with a harvested project and
// an unlocked achievement this week.
bool showHistory(Rig& rig, PeriodKind kind) {
    if (!showProgress(rig, kind, false)) return false;
    AppController& c = *rig.controller;
    const QDateTime yesterday(kToday.addDays(-1), QTime(18, 30));
    rig.store->mutate(QStringLiteral("list"), QStringLiteral("huerto"), QStringLiteral("upsert"),
                      QJsonObject{{"name", QStringLiteral("Huerto del balcón")},
                                  {"kind", QStringLiteral("project")},
                                  {"status", QStringLiteral("harvested")},
                                  {"start_date", isoDate(kToday.addDays(-20))},
                                  {"harvested_at", isoUtc(yesterday)}},
                      c.user()->id);
    rig.store->database().exec(QStringLiteral("INSERT OR REPLACE INTO achievements (id, code, unlocked_at) VALUES (?, ?, ?)"),
                               QStringLiteral("logro-1"), QStringLiteral("habito_primero"), isoUtc(yesterday.addSecs(-3600)));
    auto* page = rig.view->findChild<ProgressPage*>();
    page->setTab(ProgressTab::timeline);
    processFor(150);
    return page->tabWidget() && page->tabWidget()->objectName() == keys::history();
}

// The progress page's "Logros" tab: four goals unlocked by the server (one with a stamp that does
// not read), twelve tasks done (a goal reached before the server's row) and the rest pending.
bool showAchievements(Rig& rig, bool narrow) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.inbox().has_value(); })) return false;
    if (!waitUntil([&] { return !c.syncEngine()->isSyncing(); })) return false;
    c.syncEngine()->dispose();
    const QString inbox = c.inbox()->id;
    for (int i = 0; i < 12; ++i)
        rig.store->mutate(QStringLiteral("task"), QStringLiteral("hecha-%1").arg(i), QStringLiteral("upsert"),
                          QJsonObject{{"list_id", inbox},
                                      {"title", QStringLiteral("Tarea %1").arg(i)},
                                      {"completed_at", QDateTime(kToday.addDays(-i), QTime(10, 0)).toUTC().toString(Qt::ISODateWithMs)}},
                          c.user()->id);
    const std::pair<const char*, const char*> rows[] = {{"habito_primero", "2025-03-02T08:15:00.000Z"},
                                                        {"habito_7", "2025-04-11T19:40:00.000Z"},
                                                        {"plantar_1", "2025-02-20T10:00:00.000Z"},
                                                        {"primera_obra", "sin fecha"}};
    for (const auto& [code, at] : rows)
        rig.store->database().exec(QStringLiteral("INSERT OR REPLACE INTO achievements (id, code, unlocked_at) VALUES (?, ?, ?)"),
                                   QString::fromLatin1(code), QString::fromLatin1(code), QString::fromLatin1(at));
    flushEvents();
    if (narrow) home->selectMobileTab(2);
    else home->select(HistoryViewRef{});
    ProgressPage* page = nullptr;
    if (!waitUntil([&] {
            page = rig.view->findChild<ProgressPage*>();
            return page && page->isVisible();
        }))
        return false;
    page->setTab(ProgressTab::logros);
    processFor(100);
    QWidget* tab = page->tabWidget();
    return tab && tab->objectName() == keys::progressAchievements() && tab->isVisible();
}

// Every badge on the theme's background: a row per art, locked at 52, then tiers 1, 2 and 3 at
// 52, and tier 3 at 40 and 100.
QImage badgeSheet(Rig& rig) {
    const TolvaTokens t = TolvaTokens::of(rig.view.get());
    const int rowH = 108, colW = 112;
    QImage img(colW * 6 + 24, rowH * 14 + 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(t.bg);
    QPainter p(&img);
    const QList<AchievementArt> arts = {AchievementArt::brote,  AchievementArt::llama,   AchievementArt::escudo,
                                        AchievementArt::semilla, AchievementArt::cesta,  AchievementArt::estaciones,
                                        AchievementArt::maceta, AchievementArt::lista,   AchievementArt::sello,
                                        AchievementArt::botella, AchievementArt::martillo, AchievementArt::casa,
                                        AchievementArt::velero, AchievementArt::isla};
    for (int i = 0; i < arts.size(); ++i) {
        AchievementDef def = achievementDefs().first();
        def.art = arts[i];
        const double y = 12 + i * rowH;
        const struct {
            bool unlocked;
            int tier;
            double size;
        } cells[] = {{false, 1, 52}, {true, 1, 52}, {true, 2, 52}, {true, 3, 52}, {true, 3, 40}, {true, 3, 100}};
        for (int j = 0; j < 6; ++j) {
            def.tier = cells[j].tier;
            paintAchievementBadge(p, QPointF(12 + j * colW, y), cells[j].size, def, cells[j].unlocked, t);
        }
    }
    p.end();
    return img;
}

// The progress page's habits tab: three daily habits and a weekly one logged over a year, in
// moments and an area, and two habits to quit with a few relapses; "Dejar" chosen when `quit`.
bool showProgressHabits(Rig& rig, bool quit, bool narrow, bool bottom) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5 && c.inbox().has_value() && !c.allHabits().isEmpty(); }))
        return false;
    if (!waitUntil([&] { return !c.syncEngine()->isSyncing(); })) return false;
    c.syncEngine()->dispose();
    for (const Habit& h : c.allHabits()) c.deleteHabit(h.id);
    rig.clock.setLocal(kToday, QTime(15, 0));
    rig.store->database().execScript(QStringLiteral("PRAGMA synchronous = OFF;"));
    const QList<HabitMoment> moments = c.habitMoments();
    const QString health = c.createArea(QStringLiteral("Salud & cuerpo"), QStringLiteral("💪"));
    AppController::NewHabit o;
    o.startedAt = QDateTime(kToday.addDays(-400), QTime(9, 0));
    o.icon = QStringLiteral("🧘");
    o.areaId = health;
    if (!moments.isEmpty()) o.moments = {moments.first().id};
    const QString meditate = c.createHabit(QStringLiteral("Meditar 10 minutos & respirar"), o);
    o.icon = QStringLiteral("book");
    o.areaId.reset();
    if (moments.size() > 2) o.moments = {moments[2].id};
    const QString read = c.createHabit(QStringLiteral("Leer antes de dormir: «Cien años de soledad», un capítulo por noche"), o);
    o.icon = QStringLiteral("run");
    o.areaId = health;
    o.moments = {};
    o.daysOfWeek = {1, 3, 5};
    c.createHabit(QStringLiteral("Correr por el Retiro"), o);
    o.icon = QString();
    o.areaId.reset();
    o.daysOfWeek = {1, 2, 3, 4, 5, 6, 7};
    o.period = QStringLiteral("weekly");
    if (moments.size() > 1) o.moments = {moments[1].id};
    c.createHabit(QStringLiteral("Limpiar la casa <b>a fondo</b>"), o);
    AppController::NewHabit q;
    q.kind = QStringLiteral("negative");
    q.icon = QStringLiteral("🚬");
    q.startedAt = QDateTime(kToday.addDays(-120), QTime(9, 0));
    const QString smoke = c.createHabit(QStringLiteral("Fumar"), q);
    q.icon = QString();
    q.startedAt = QDateTime(kToday.addDays(-40), QTime(9, 0));
    const QString scroll = c.createHabit(QStringLiteral("Redes sociales antes de dormir"), q);
    for (const Habit& h : c.habits()) {
        if (h.isNegative()) {
            for (int d : h.id == smoke ? QList<int>{70, 31, 30, 9, 1} : QList<int>{12, 3})
                c.recordHabitRelapse(h, QDateTime(kToday.addDays(-d), QTime(22, 0)), std::nullopt);
            continue;
        }
        const int step = h.isWeekly() ? 7 : 1;
        for (int d = 0; d <= 365; d += step) {
            const QDate day = kToday.addDays(-d);
            const bool done = h.id == meditate ? d % 9 != 4 : h.id == read ? (d * 5) % 7 < 4 : d % 11 > 2;
            c.setHabitLog(h, habitPeriodKey(h, day), {done ? QStringLiteral("done") : QStringLiteral("skipped"),
                                                      {}, {}, {}, {}});
            if (!done && d % 3 == 0) c.setHabitLog(h, habitPeriodKey(h, day), {QStringLiteral("pending"), {}, {}, {}, {}});
        }
    }
    Q_UNUSED(scroll);
    flushEvents();
    if (narrow) home->selectMobileTab(2);
    else home->select(HistoryViewRef{});
    ProgressPage* page = nullptr;
    if (!waitUntil([&] {
            page = rig.view->findChild<ProgressPage*>();
            return page && page->isVisible();
        }))
        return false;
    page->setTab(ProgressTab::habitos);
    processFor(100);
    auto* tab = qobject_cast<ProgressHabitsTab*>(page->tabWidget());
    if (!tab) return false;
    if (quit) {
        auto* dejar = tab->findChild<QAbstractButton*>(keys::habitsTabQuit());
        if (!dejar) return false;
        dejar->click();
        processFor(100);
        return tab->kind() == QStringLiteral("negative");
    }
    // The moments and the table in view.
    if (bottom) {
        tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum());
        processFor(50);
    }
    return tab->model().view == HabitsTabView::positive;
}

// Opens the habits page of the home screen (pushed on the narrow shell) and waits until it shows.
HabitsPage* openHabitsPage(Rig& rig, HomeScreen& home, bool narrow) {
    if (narrow) home.openMobileView(HabitsViewRef{});
    else home.select(HabitsViewRef{});
    HabitsPage* page = nullptr;
    const bool shown = waitUntil([&] {
        page = rig.view->findChild<HabitsPage*>();
        return page && page->isVisible();
    });
    if (!shown) return nullptr;
    processFor(50);
    return page;
}

// The habits page of the home screen (pushed on the narrow shell). Without `empty`: the demo's
// habit and a few more, a kind and an area filter, and with `options` the filter menu (wide) or the
// options sheet (narrow) open.
bool showHabits(Rig& rig, bool empty, bool narrow, bool options) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5 && !c.allHabits().isEmpty(); })) return false;
    std::optional<QString> area;
    for (const TaskList& a : c.areas()) area = a.id;
    if (empty) {
        for (const Habit& h : c.allHabits()) c.deleteHabit(h.id);
    } else {
        AppController::NewHabit o;
        o.icon = QStringLiteral("🧘");
        o.areaId = area;
        o.moments = {QString::fromLatin1(kMorningMomentId)};
        c.createHabit(QStringLiteral("Meditar 10 minutos & respirar"), o);
        o.icon = QStringLiteral("book");
        o.moments = {QString::fromLatin1(kNightMomentId)};
        c.createHabit(QStringLiteral("Leer antes de dormir: «Cien años de soledad», un capítulo por noche"), o);
        o.icon = QStringLiteral("run");
        o.moments = {};
        c.createHabit(QStringLiteral("Correr por el parque del Retiro"), o);
        AppController::NewHabit quit;
        quit.kind = QStringLiteral("negative");
        quit.areaId = area;
        c.createHabit(QStringLiteral("Dejar de fumar 🚭"), quit);
        c.setHabitGroupMode(QStringLiteral("area"));
    }
    HabitsPage* page = openHabitsPage(rig, *home, narrow);
    if (!page) return false;
    if (empty) return page->model().empty;
    page->onFilter(QStringLiteral("kind:positive"));
    if (area) page->onFilter(QStringLiteral("area:") + *area);
    processFor(50);
    if (!options) return true;
    if (!clickKey(rig, narrow ? keys::habitsMobileOptions() : keys::filterTool())) return false;
    return waitUntil([&] {
        QWidget* w = narrow ? rig.view->findChild<QWidget*>(keys::habitsOptionsSheet()) : nullptr;
        if (narrow) return w && w->isVisible();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(top) && top->isVisible()) return true;
        return false;
    });
}

// The habit editor filled in through its own controls.
bool showHabitEditorForm(Rig& rig, bool quit) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    std::optional<QString> area;
    for (const TaskList& a : c.areas()) area = a.id;
    showHabitEditor(home, HabitEditorArgs{std::nullopt, quit ? std::nullopt : area, std::nullopt});
    HabitEditor* editor = nullptr;
    if (!waitUntil([&] { return (editor = rig.view->findChild<HabitEditor*>()) && editor->isVisible(); })) return false;
    auto* name = editor->findChild<QLineEdit*>(keys::habitNameField());
    if (!name) return false;
    if (quit) {
        if (!clickKey(rig, keys::habitKind(u"negative"))) return false;
        name->setText(QStringLiteral("Redes sociales por la noche & el móvil en la cama"));
        auto* reason = editor->findChildren<QPlainTextEdit*>(keys::habitDescription()).value(0);
        if (reason) reason->setPlainText(QStringLiteral("Dormir mejor y leer más <b>antes</b> de apagar la luz."));
        flushEvents();
        return clickKey(rig, keys::habitPill(u"aviso")) && clickKey(rig, keys::timePickerOk());
    }
    name->setText(QStringLiteral("💧 Beber agua & infusiones"));
    bool done = clickKey(rig, keys::habitMoment(QString::fromLatin1(kMorningMomentId)));
    for (int day : {2, 4, 6, 7}) done = done && clickKey(rig, keys::habitDay(day));
    done = done && clickKey(rig, keys::habitPill(u"meta"));
    for (int i = 0; i < 6; ++i) done = done && clickKey(rig, keys::habitTargetMore());
    done = done && clickKey(rig, keys::habitUnitChip(u"vasos")) && clickKey(rig, keys::habitPill(u"pasos"));
    for (const char* step : {"Llenar la jarra por la mañana", "Un vaso con cada comida"}) {
        auto* field = editor->findChild<QLineEdit*>(keys::habitStepField());
        if (!field) return false;
        field->setText(QString::fromUtf8(step));
        done = done && clickKey(rig, keys::habitStepAdd());
    }
    done = done && clickKey(rig, keys::habitPill(u"aviso")) && clickKey(rig, keys::timePickerOk());
    processFor(50);
    // The form shows its lower half, as a dialog and as a sheet: the steps, the rows and the pills,
    // with the keyboard in the steps' field, the last one typed in (a resize keeps it in sight).
    if (auto* step = editor->findChild<QLineEdit*>(keys::habitStepField())) step->setFocus(Qt::OtherFocusReason);
    flushEvents();
    if (auto* scroll = editor->findChild<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    processFor(50);
    return done;
}

// The moments' editor opened over the habits page (its sheet on the narrow shell), with an overlap
// and an undo box to show.
bool showMomentsEditor(Rig& rig) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    c.saveHabitMoment(QStringLiteral("Gimnasio"), QStringLiteral("🏋️"), 13 * 60, 15 * 60);
    const QString gone = c.saveHabitMoment(QStringLiteral("Siesta & café <b>corto</b>"), QStringLiteral("☕"), 15 * 60, 16 * 60);
    const bool narrow = rig.view->width() < 840;
    HabitsPage* page = openHabitsPage(rig, *home, narrow);
    if (!page) return false;
    page->openMomentsDialog();
    if (!waitUntil([&] { return rig.view->findChild<QWidget*>(keys::momentDelete(gone)) != nullptr; })) return false;
    processFor(50);
    if (!clickKey(rig, keys::momentDelete(gone))) return false;
    processFor(100);
    return true;
}

// Signed in, with the server answering the lists that only it keeps: two devices, three tokens and
// three webhooks (one never delivered, one refused, one without an answer).
bool signInWithServerLists(Rig& rig, TestServer& server) {
    const auto answer = [&server](const QByteArray& method, const QString& path, const QJsonArray& rows) {
        server.route(method, path, [rows](const ServerRequest&, const QString&) { return ServerResponse::json(200, rows); });
    };
    answer("GET", QStringLiteral("/me/sessions"),
           QJsonArray{QJsonObject{{"id", "s1"}, {"device_name", "Portátil de Ana"}, {"platform", "linux"},
                                  {"last_seen_at", "2025-07-15T08:00:00Z"}, {"current", true}},
                      QJsonObject{{"id", "s2"}, {"device_name", "Móvil"}, {"platform", "android"},
                                  {"last_seen_at", "2025-07-13T19:42:00Z"}},
                      QJsonObject{{"id", "s3"}, {"device_name", "iPad de casa"}, {"platform", "ios"},
                                  {"last_seen_at", "2025-06-02T10:05:00Z"}}});
    answer("GET", QStringLiteral("/me/api-tokens"),
           QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Atajo del móvil"}, {"scope", "write"},
                                  {"last_used_at", "2025-07-14T07:30:00Z"}, {"expires_at", QJsonValue::Null}},
                      QJsonObject{{"id", "t2"}, {"name", "Copia nocturna & <b>informes</b>"}, {"scope", "read"},
                                  {"last_used_at", QJsonValue::Null}, {"expires_at", "2026-07-15T00:00:00Z"}},
                      QJsonObject{{"id", "t3"}, {"name", "n8n"}, {"scope", "read"},
                                  {"last_used_at", QJsonValue::Null}, {"expires_at", QJsonValue::Null}}});
    answer("GET", QStringLiteral("/me/webhooks"),
           QJsonArray{QJsonObject{{"id", "w1"}, {"url", "https://n8n.example.org/webhook/verdanel-tareas-completadas"},
                                  {"list_id", QJsonValue::Null}, {"events", QJsonArray{"task_completed", "task_created"}},
                                  {"last_at", "2025-07-15T07:55:00Z"}, {"last_status", 200}, {"last_error", QJsonValue::Null}},
                      QJsonObject{{"id", "w2"}, {"url", "https://hooks.example.com/otro"}, {"list_id", "fuera"},
                                  {"events", QJsonValue::Null}, {"last_at", "2025-07-14T18:00:00Z"},
                                  {"last_status", QJsonValue::Null}, {"last_error", "connection refused"}},
                      QJsonObject{{"id", "w3"}, {"url", "https://tordo.local/avisos"}, {"list_id", QJsonValue::Null},
                                  {"events", QJsonArray{"comment_added"}}, {"last_at", QJsonValue::Null},
                                  {"last_status", QJsonValue::Null}, {"last_error", QJsonValue::Null}}});
    return signIn(rig, server);
}

// The settings page, then the page its row `row` opens, once the server's list shows.
bool showServerPage(Rig& rig, QStringView row) {
    if (!showSettings(rig) || !clickKey(rig, keys::settingsRow(row))) return false;
    const bool loaded = waitUntil([&] {
        QWidget* w = rig.view->findChild<QWidget*>(keys::remoteItems());
        return w && w->isVisible();
    });
    processFor(100);
    return loaded;
}

// The To Do code dialog against the loopback fake, its polling held so the dialog stays open.
bool showTodoCode(Rig& rig) {
    static TodoFakeServer& todo = *new TodoFakeServer(qApp);
    static const bool listening = todo.listen();
    if (!listening || !rig.controller->serverInfo() || !rig.controller->serverInfo()->microsoftTodoClientId) return false;
    todo.deviceAnswer = QJsonObject{{"device_code", TodoFakeServer::kDeviceCode},
                                    {"user_code", TodoFakeServer::kUserCode},
                                    {"verification_uri", "https://microsoft.com/devicelogin"},
                                    {"interval", 5},
                                    {"expires_in", 900}};
    MsTodoSettings settings;
    settings.identityHost = todo.url();
    settings.graphRoot = todo.graphRoot();
    settings.openUrl = [](const QUrl&) { return true; };
    // The first poll waits longer than the picture takes, and ends with the importer (the rig's end).
    settings.sleep = [](std::chrono::milliseconds, WaitStop stop) -> QCoro::Task<> {
        co_await pauseFor(std::chrono::hours(1), stop);
    };
    dataTransferServices().todo = settings;
    if (!showSettings(rig)) return false;
    importTodoFlow(rig.view->findChild<SettingsScreen*>());
    const bool shown = waitUntil([&] { return rig.view->findChild<QWidget*>(keys::todoCodeDialog()) != nullptr; });
    processFor(150);
    return shown;
}

// "Importar" over the settings page; with `confirmation`, a picked CSV file's summary.
bool showImport(Rig& rig, bool confirmation) {
    static FakeFileDialogs dialogs;
    static FakeFileLauncher launcher;
    static Files files(dialogs, launcher);
    dataTransferServices().files = &files;
    const QString path = rig.dir.filePath(QStringLiteral("tareas de casa.csv"));
    QFile csv(path);
    if (!csv.open(QIODevice::WriteOnly)) return false;
    csv.write("Título,Lista,Fecha,Etiquetas\n"
              "Llamar al fontanero,Tareas,2026-03-05,casa\n"
              "Comprar tomates,🛒 Compra,,\n"
              "Pan integral,🛒 Compra,,\n"
              "Revisar la caldera,Tareas,,casa\n");
    csv.close();
    dialogs.answer = std::optional<QString>(path);
    if (!showSettings(rig) || !clickKey(rig, keys::settingsRow(u"importar"))) return false;
    if (!waitUntil([&] { return rig.view->findChild<QWidget*>(keys::importChoice(u"csv")) != nullptr; })) return false;
    processFor(100);
    if (!confirmation) return true;
    if (!clickKey(rig, keys::importChoice(u"csv"))) return false;
    const bool shown = waitUntil([&] {
        for (QLabel* l : rig.view->findChildren<QLabel*>())
            if (l->isVisible() && l->text().startsWith(QStringLiteral("Se crearán"))) return true;
        return false;
    });
    processFor(100);
    return shown;
}

// The demo's "Compra" in the sidebar grouped by area, then: 0 its menu, 1 its area's menu, 2 its
// area picker, 3 the merge chooser.
bool showSpaceMenus(Rig& rig, int which) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    c.setSidebarGroupMode(QStringLiteral("area"));
    std::optional<TaskList> compra;
    for (const TaskList& l : c.lists())
        if (l.name == QStringLiteral("Compra")) compra = l;
    if (!compra) return false;
    // The row is scrolled into the sidebar's view first; a menu that would reach past the window's
    // bottom opens upwards from the click, as it does at the bottom of a screen.
    const auto rightClick = [&rig](QWidget* w) {
        processFor(100);
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                scroll->ensureWidgetVisible(w, 0, 24);
                break;
            }
        processFor(50);
        const QPoint at = w->rect().center();
        QTest::mouseClick(w, Qt::RightButton, {}, at);
        processFor(50);
        const int bottom = rig.view->mapToGlobal(QPoint(0, rig.view->height())).y();
        const int click = w->mapToGlobal(at).y();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(top) && top->isVisible() && top->geometry().bottom() >= bottom)
                top->move(top->x(), click - top->height());
        return true;
    };
    QWidget* target = nullptr;
    if (which == 0) {
        waitUntil([&] { return (target = rig.view->findChild<QWidget*>(keys::navListRow(compra->id))) != nullptr; });
        if (!target || !rightClick(target)) return false;
    } else if (which == 1) {
        waitUntil([&] {
            for (auto* h : rig.view->findChildren<AreaSectionHeader*>())
                if (h->title() == QStringLiteral("Casa") && h->isVisible()) target = h;
            return target != nullptr;
        });
        if (!target || !rightClick(target)) return false;
    } else if (which == 2) {
        pickSpaceArea(home, *compra);
    } else {
        mergeListFlow(home, *compra, {});
    }
    processFor(150);
    return true;
}

// The settings page of "Compra" (0 as its owner, 1 as a viewer, 3 with the invitation dialog over
// it) or of the area "Casa" (2), with people and activity seeded in the local store.
bool showListSettings(Rig& rig, int which) {
    AppController& c = *rig.controller;
    QWidget* home = rig.view->findChild<HomeScreen*>();
    if (!home) home = rig.view->findChild<QWidget*>(keys::listsHub());
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    std::optional<TaskList> compra, casa;
    for (const TaskList& l : c.lists()) {
        if (l.name == QStringLiteral("Compra")) compra = l;
        if (l.name == QStringLiteral("Casa")) casa = l;
    }
    if (!compra || !casa) return false;
    const QString ana = c.user()->id;
    sql::Database& db = rig.store->database();
    auto exec = [&db](const QString& sql) { db.exec(sql.toUtf8()); };
    // The test server lists only Ana's own user: the people come back after every pull.
    const auto people = [exec] {
        exec(QStringLiteral("INSERT OR REPLACE INTO users (id, display_name, kind) VALUES ('bruno', 'Bruno Sáez', 'human'),"
                            " ('cora', 'Cora Ibáñez', 'human'), ('tordo', 'Tordo', 'agent'), ('dani', 'Dani', 'human')"));
    };
    people();
    QObject::connect(&c, &AppController::changed, &c, people);
    const QString members = QStringLiteral("INSERT OR REPLACE INTO members (list_id, user_id, role, via_group) VALUES "
                                           "('%1', 'bruno', 'editor', NULL), ('%1', 'cora', 'viewer', NULL),"
                                           " ('%1', 'tordo', 'editor', NULL), ('%1', 'dani', 'editor', '%2')");
    exec(members.arg(compra->id, casa->id));
    exec(QStringLiteral("INSERT OR REPLACE INTO members (list_id, user_id, role) VALUES ('%1', 'bruno', 'editor'),"
                        " ('%1', 'cora', 'viewer')").arg(casa->id));
    const QString at = isoUtc(c.clock().nowUtc().addSecs(-300));
    const QString earlier = isoUtc(c.clock().nowUtc().addSecs(-3 * 3600));
    exec(QStringLiteral("INSERT OR REPLACE INTO activity (id, list_id, actor_id, kind, data, at, rev) VALUES "
                        "('act1', '%1', 'bruno', 'task_completed', '{\"title\": \"Pan integral\"}', '%2', 900),"
                        " ('act2', '%1', '%4', 'task_created', '{\"title\": \"Tomates y albahaca\"}', '%3', 899),"
                        " ('act3', '%1', 'nadie', 'member_joined', '{}', '%3', 898)")
             .arg(compra->id, at, earlier, ana));
    if (which == 1)
        exec(QStringLiteral("UPDATE members SET role = 'viewer' WHERE list_id = '%1' AND user_id = '%2'").arg(compra->id, ana));
    if (which == 2) c.setListNotes(casa->id, QStringLiteral("## Para qué\nQue la casa funcione sola: **compra** semanal y huerto."));
    const QString id = which == 2 ? casa->id : compra->id;
    openPage(home, [id](QWidget* context) { return homeSlots().listSettingsPage(id, context); });
    if (!waitUntil([&] { return rig.view->findChild<QWidget*>(keys::listSettingsHeader()) != nullptr; })) return false;
    if (which == 3) {
        auto* page = rig.view->findChild<QWidget*>(keys::listSettingsPage());
        showInvitationDialog(page, *c.listById(compra->id),
                             QStringLiteral("http://192.168.1.40:8080/unirse/Zq3x9YbT2mKpL0aW"), 7);
        if (!waitUntil([&] { return rig.view->findChild<QWidget*>(keys::inviteQr()) != nullptr; })) return false;
    }
    processFor(150);
    return true;
}

// The settings page with a reminder offset, hidden views and fixed day hours stored.
bool showSettings(Rig& rig) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    settingsSlots().autostart = std::make_shared<FakeAutostart>();
    c.setAutoReminderOffset(60);
    c.setViewHidden(QStringLiteral("assigned"), true);
    c.setDaylight(DaylightSetting{std::nullopt, 7 * 60 + 30, 21 * 60 + 15});
    home->openSettings();
    if (!waitUntil([&] { return rig.view->findChild<QWidget*>(keys::settingsRow(u"servidor")) != nullptr; })) return false;
    processFor(100);
    return true;
}

// My Day in the afternoon with today's habits above the tasks.
bool showMyDayHabits(Rig& rig, bool narrow) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5 && !c.allHabits().isEmpty(); })) return false;
    for (const Habit& h : c.allHabits()) c.deleteHabit(h.id);
    rig.clock.setLocal(kToday, QTime(15, 0));
    const QDate today = habitGameDay(dates::Now(c.clock()));
    AppController::NewHabit o;
    o.startedAt = QDateTime(today.addDays(-20), QTime(9, 0));
    o.icon = QStringLiteral("💧");
    o.target = 8;
    o.unit = QStringLiteral("vasos");
    o.moments = {QString::fromLatin1(kAfternoonMomentId)};
    const QString water = c.createHabit(QStringLiteral("Beber agua"), o);
    o.icon = QStringLiteral("🧘");
    o.target = 1;
    o.unit = QStringLiteral("veces");
    o.moments = {QString::fromLatin1(kMorningMomentId)};
    c.createHabit(QStringLiteral("Meditar 10 minutos & respirar"), o);
    o.icon = QStringLiteral("book");
    o.moments = {QString::fromLatin1(kNightMomentId)};
    c.createHabit(QStringLiteral("Leer antes de dormir: «Cien años de soledad», un capítulo por noche"), o);
    o.icon = QStringLiteral("🥗");
    o.moments = {QString::fromLatin1(kAfternoonMomentId)};
    o.checklist = {{QStringLiteral("p1"), QStringLiteral("Lavar la verdura")},
                   {QStringLiteral("p2"), QStringLiteral("Preparar el táper <b>de mañana</b>")},
                   {QStringLiteral("p3"), QStringLiteral("Fregar")}};
    const QString steps = c.createHabit(QStringLiteral("Cocinar en casa"), o);
    o.checklist = {};
    o.icon = QStringLiteral("run");
    o.moments = {QString::fromLatin1(kMorningMomentId)};
    const QString run = c.createHabit(QStringLiteral("Correr por el Retiro"), o);
    o.icon = {};
    o.moments = {};
    c.createHabit(QStringLiteral("Llamar a mamá"), o);
    for (const Habit& h : c.habits()) {
        const QString key = habitPeriodKey(h, today);
        if (h.id == water) c.setHabitLog(h, key, {QStringLiteral("pending"), 5, {}, {}, {}});
        if (h.id == steps) c.setHabitLog(h, key, {QStringLiteral("pending"), {}, QStringList{QStringLiteral("p1")}, {}, {}});
        if (h.id == run) c.setHabitLog(h, key, {QStringLiteral("done"), {}, {}, {}, {}});
    }
    if (narrow) home->openMobileView(SmartViewRef{SmartView::myDay});
    else home->select(SmartViewRef{SmartView::myDay});
    if (!waitUntil([&] { return rig.view->findChild<QWidget*>(keys::myDayHabitTitle(steps)) != nullptr; })) return false;
    processFor(50);
    return clickKey(rig, keys::myDayHabitTitle(steps)) && (processFor(50), true);
}

// My Day without a task planned, under the habits of the day.
bool showMyDayHabitsWithoutTasks(Rig& rig, bool narrow) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !seedHabitsOfTheDay(rig)) return false;
    const ViewRef myDay = SmartViewRef{SmartView::myDay};
    for (const Task& t : c.tasksFor(myDay)) c.deleteTask(t.id);
    if (!c.tasksFor(myDay).isEmpty()) return false;
    if (narrow) home->openMobileView(myDay);
    else home->select(myDay);
    if (!waitUntil([&] {
            QWidget* card = rig.view->findChild<QWidget*>(keys::myDayHabitsCard());
            QWidget* empty = rig.view->findChild<QWidget*>(keys::taskListEmpty());
            return card && card->isVisible() && empty && empty->isVisible();
        }))
        return false;
    processFor(50);
    return true;
}

// The habits of the list screens, two of them in an area, filtered by that area on a wide window
// and then narrowed to 400.
bool showHabitsNarrowed(Rig& rig) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !seedHabitsOfTheDay(rig) || c.areas().isEmpty()) return false;
    const QString area = c.areas().first().id;
    for (const Habit& h : c.habits())
        if (h.target > 1 || h.isNegative()) c.updateHabit(h.id, {{"area_id", area}});
    HabitsPage* page = openHabitsPage(rig, *home, false);
    if (!page) return false;
    page->onFilter(QStringLiteral("area:") + area);
    processFor(50);
    rig.view->resize(400, 800);
    return waitUntil([&] {
        QWidget* narrow = rig.view->findChild<QWidget*>(keys::mobileHabits());
        return narrow && narrow->isVisible() && page->isVisible() && !page->model().wide;
    });
}

// The habits of the list screens: a counted habit half way, three more by moment and a habit to quit.
bool seedHabitsOfTheDay(Rig& rig) {
    AppController& c = *rig.controller;
    if (!waitUntil([&] { return c.lists().size() >= 5 && !c.allHabits().isEmpty(); })) return false;
    for (const Habit& h : c.allHabits()) c.deleteHabit(h.id);
    const QDate today = habitGameDay(dates::Now(c.clock()));
    const QDateTime start = QDateTime(today.addDays(-20), QTime(9, 0));
    AppController::NewHabit o;
    o.startedAt = start;
    o.icon = QStringLiteral("💧");
    o.target = 8;
    o.unit = QStringLiteral("vasos");
    o.moments = {QString::fromLatin1(kMorningMomentId)};
    const QString water = c.createHabit(QStringLiteral("Beber agua"), o);
    o.icon = QStringLiteral("🧘");
    o.target = 1;
    c.createHabit(QStringLiteral("Meditar 10 minutos & respirar"), o);
    o.icon = QStringLiteral("book");
    o.moments = {QString::fromLatin1(kNightMomentId)};
    o.reminderTime = QStringLiteral("22:30");
    c.createHabit(QStringLiteral("Leer antes de dormir: «Cien años de soledad», un capítulo por noche"), o);
    o.icon = QStringLiteral("run");
    o.moments = {};
    o.reminderTime.reset();
    const QString run = c.createHabit(QStringLiteral("Correr por el parque del Retiro"), o);
    AppController::NewHabit quit;
    quit.kind = QStringLiteral("negative");
    quit.startedAt = QDateTime(today.addDays(-12), QTime(8, 0));
    c.createHabit(QStringLiteral("Dejar de fumar 🚭"), quit);
    c.setHabitGroupMode(QStringLiteral("moment"));
    for (const Habit& h : c.allHabits()) {
        if (h.id == water) {
            for (int d = 1; d <= 4; ++d) c.setHabitLog(h, habitPeriodKey(h, today.addDays(-d)), {QStringLiteral("done"), 8, {}, {}, {}});
            c.setHabitLog(h, habitPeriodKey(h, today), {QStringLiteral("pending"), 3, {}, {}, {}});
        }
        if (h.id == run) c.toggleHabit(h, today);
    }
    return true;
}

// The habits list of today grouped by moment, with its settled section unfolded.
bool showHabitsList(Rig& rig, bool narrow) {
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !seedHabitsOfTheDay(rig)) return false;
    HabitsPage* page = openHabitsPage(rig, *home, narrow);
    if (!page) return false;
    page->toggleSettled();
    processFor(50);
    return true;
}

// The list of showHabitsList with one habit's detail beside it: the counted one, given steps, a
// few notes and a month of marks, or the habit to quit, given two relapses.
bool showHabitDetail(Rig& rig, bool quit) {
    if (!showHabitsList(rig)) return false;
    AppController& c = *rig.controller;
    auto* page = rig.view->findChild<HabitsPage*>();
    const QDate today = habitGameDay(dates::Now(c.clock()));
    std::optional<Habit> chosen;
    for (const Habit& h : c.habits())
        if (quit ? h.isNegative() : h.target > 1) chosen = h;
    if (!page || !chosen) return false;
    const Habit& h = *chosen;
    if (quit) {
        c.recordHabitRelapse(h, QDateTime(today.addDays(-30), QTime(23, 40)), QStringLiteral("Una fiesta & un mal día"));
        c.recordHabitRelapse(h, QDateTime(today.addDays(-13), QTime(8, 5)), std::nullopt);
        c.updateHabit(h.id, {{"description", QStringLiteral("Respirar mejor y ahorrar para el viaje.")}});
    } else {
        c.updateHabit(h.id, {{"checklist", QJsonArray{QJsonObject{{"id", "a"}, {"title", "Llenar la jarra por la mañana"}},
                                                      QJsonObject{{"id", "b"}, {"title", "Un vaso con cada comida"}}}}});
        for (int d = 5; d <= 18; ++d)
            c.setHabitLog(h, habitPeriodKey(h, today.addDays(-d)),
                          {d % 6 == 0 ? QStringLiteral("skipped") : d == 9 ? QStringLiteral("failed") : QStringLiteral("done"),
                           d % 6 == 0 || d == 9 ? 0 : 8, {}, {}, {}});
        c.setHabitLog(h, habitPeriodKey(h, today.addDays(-2)),
                      {{}, {}, {}, QStringLiteral("Con el calor me costó menos <b>beber</b> & llegar a 8."), {}});
        c.setHabitLog(h, habitPeriodKey(h, today), {{}, {}, QStringList{QStringLiteral("a")}, {}, {}});
    }
    flushEvents();
    page->_openDetail(h.id);
    processFor(100);
    QWidget* panel = rig.view->findChild<QWidget*>(keys::habitDetailPanel());
    if (!panel) return false;
    if (quit) {
        // Its lower half: the month and the history tab.
        if (!clickKey(rig, keys::habitTab(u"history"))) return false;
        processFor(50);
        if (auto* scroll = panel->findChild<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        processFor(50);
    }
    return true;
}

// The habits of the list screen with two weeks of history, a weekly habit and a habit to quit.
HabitsPage* openHabitsWithHistory(Rig& rig, bool narrow) {
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !seedHabitsOfTheDay(rig)) return nullptr;
    AppController& c = *rig.controller;
    const QDate today = habitGameDay(dates::Now(c.clock()));
    AppController::NewHabit weekly;
    weekly.icon = QStringLiteral("🌿");
    weekly.period = QStringLiteral("weekly");
    weekly.target = 3;
    weekly.startedAt = QDateTime(today.addDays(-30), QTime(9, 0));
    c.createHabit(QStringLiteral("Regar el huerto"), weekly);
    for (const Habit& h : c.allHabits()) {
        for (int d = 1; d <= 13; ++d) {
            const QDate day = today.addDays(-d);
            if (h.kind == QStringLiteral("negative")) {
                if (d == 9) c.setHabitLog(h, habitPeriodKey(h, day), {QStringLiteral("failed"), 0, {}, {}, {}});
                continue;
            }
            if (h.period == QStringLiteral("weekly")) continue;
            QString status = (d % 6 == 0) ? QStringLiteral("skipped") : QStringLiteral("done");
            if (h.name.startsWith(QStringLiteral("Leer")) && d % 4 == 1) status = QStringLiteral("failed");
            if (h.name.startsWith(QStringLiteral("Correr")) && d > 8) continue;
            c.setHabitLog(h, habitPeriodKey(h, day), {status, status == QStringLiteral("done") ? h.target : 0, {}, {}, {}});
        }
        if (h.period == QStringLiteral("weekly")) {
            c.setHabitLog(h, habitPeriodKey(h, today.addDays(-7)), {QStringLiteral("done"), 3, {}, {}, {}});
            c.setHabitLog(h, habitPeriodKey(h, today), {QStringLiteral("pending"), 1, {}, {}, {}});
        }
    }
    processFor(50);
    return openHabitsPage(rig, *home, narrow);
}

bool showHabitsGrid(Rig& rig, bool narrow) {
    HabitsPage* page = openHabitsWithHistory(rig, narrow);
    if (!page) return false;
    page->setViewMode(HabitsViewMode::grid);
    processFor(80);
    return rig.view->findChild<QWidget*>(keys::habitsGrid()) != nullptr;
}

bool showHabitsTimeline(Rig& rig) {
    HabitsPage* page = openHabitsWithHistory(rig, false);
    if (!page) return false;
    page->_selectTimelineDay(page->model().today.addDays(-3));
    processFor(80);
    return rig.view->findChild<QWidget*>(keys::habitsTimeline()) != nullptr;
}

// The project of the demo account on its board, with a few more cards in its columns.
bool showBoard(Rig& rig, bool toEnd) {
    AppController& c = *rig.controller;
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!home || !waitUntil([&] { return c.lists().size() >= 5; })) return false;
    std::optional<QString> project;
    for (const TaskList& l : c.lists())
        if (l.isProject()) project = l.id;
    if (!project) return false;
    const ListViewRef ref{*project};
    c.setColumns(*project, {QStringLiteral("Ideas"), QStringLiteral("Sembrando"), QStringLiteral("Creciendo")});
    const auto add = [&](const QString& title, const QString& column) {
        const QString id = c.addTask(ref, title).value_or(QString());
        if (!column.isEmpty()) c.setBucket(id, column);
        return id;
    };
    add(QStringLiteral("Elegir variedades de tomate #huerto"), QString());
    add(QStringLiteral("Germinar albahaca en la ventana"), QStringLiteral("Sembrando"));
    const QString lettuce = add(QStringLiteral("Trasplantar las lechugas"), QStringLiteral("Creciendo"));
    c.toggleImportant(*c.task(lettuce));
    add(QStringLiteral("Instalar el riego por goteo"), QStringLiteral("Creciendo"));
    const QString done = add(QStringLiteral("Limpiar las jardineras"), QStringLiteral("Sembrando"));
    c.setCompleted(*c.task(done), true);
    for (const Task& t : c.tasksFor(ref))
        if (t.title == QStringLiteral("Montar las jardineras")) c.setBucket(t.id, QStringLiteral("Sembrando"));
    c.setViewMode(ref, QStringLiteral("board"));
    home->select(ref);
    QScrollArea* board = nullptr;
    const bool shown = waitUntil([&] {
        board = rig.view->findChild<QScrollArea*>(keys::boardScroll());
        return board && board->isVisible();
    });
    if (!shown) return false;
    processFor(50);
    // Opened at its first column; the second picture scrolls to the end: "Hecho" and the tile that
    // adds a column.
    if (toEnd) board->horizontalScrollBar()->setValue(board->horizontalScrollBar()->maximum());
    return true;
}

// The rich task with a due time, a weekly rule with five occurrences left, a reminder the day
// before, two comments (one by Bea, whom a pull brought) and a few entries of history, open beside
// the list.
bool openDatedTask(Rig& rig) {
    const std::optional<Task> task = richTask(rig);
    auto* home = rig.view->findChild<HomeScreen*>();
    if (!task || !home) return false;
    AppController& c = *rig.controller;
    const QString id = task->id;
    c.setDue(id, kToday.addDays(2), QStringLiteral("18:30"));
    if (const std::optional<Task> t = c.task(id))
        c.setRecurrence(*t, QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=%1;COUNT=5").arg(weekdayCode(kToday.addDays(2).dayOfWeek())));
    if (const std::optional<Task> t = c.task(id)) c.addRelativeReminder(*t, 1440);
    const QString at = QDateTime(kToday, QTime(7, 40), Qt::UTC).toString(Qt::ISODateWithMs);
    const QString earlier = QDateTime(kToday.addDays(-1), QTime(17, 5), Qt::UTC).toString(Qt::ISODateWithMs);
    QJsonArray activity;
    const char* kinds[] = {"task_created", "task_assigned", "comment_added"};
    for (int i = 0; i < 3; ++i)
        activity.append(QJsonObject{{"id", QStringLiteral("actividad-%1").arg(i)}, {"list_id", task->listId},
                                    {"task_id", id}, {"actor_id", i == 2 ? QStringLiteral("bea") : c.user()->id},
                                    {"kind", kinds[i]},
                                    {"data", QJsonObject{{"title", task->title}, {"assignee_id", "bea"},
                                                         {"excerpt", "¿Con el agua del depósito?"}}},
                                    {"at", i == 2 ? at : earlier}, {"rev", 100000 + i}});
    const QJsonObject pulled{
        {"rev", rig.store->rev() + 1},
        // The users arrive whole: Ana herself and Bea.
        {"users", QJsonArray{QJsonObject{{"id", c.user()->id}, {"display_name", c.user()->displayName}, {"kind", "human"}},
                             QJsonObject{{"id", "bea"}, {"display_name", "Bea Robles"}, {"kind", "human"}}}},
        {"comments",
         QJsonArray{QJsonObject{{"id", "comentario-bea"}, {"task_id", id}, {"list_id", task->listId}, {"user_id", "bea"},
                                {"body", "¿Con el agua del depósito o con la del grifo?"}, {"created_at", at},
                                {"updated_at", at}, {"deleted_at", QJsonValue()}}}},
        {"activity", activity}};
    if (!rig.store->applyPull(pulled, c.user()->id, rig.store->rev())) return false;
    c.addComment(id, QStringLiteral("Con la del depósito, que ya está llena."));
    flushEvents();
    home->select(SmartViewRef{SmartView::myDay});
    home->openTask(id);
    return waitUntil([&] {
        QWidget* w = rig.view->findChild<QWidget*>(keys::repeatRow());
        return w && w->isVisible();
    });
}

bool clickKey(Rig& rig, const QString& key) {
    QAbstractButton* b = nullptr;
    if (!waitUntil([&] {
            for (auto* candidate : rig.view->findChildren<QAbstractButton*>(key))
                if (candidate->isVisible()) b = candidate;
            return b != nullptr;
        }))
        return false;
    b->click();
    flushEvents();
    return true;
}

bool unfoldHistory(Rig& rig) { return clickKey(rig, keys::historyToggle()); }

// The detail page whole: its bar, its scrolling body at full height and the composer.
QImage detailFull(Rig& rig) {
    auto* page = rig.view->findChild<TaskDetailPage*>();
    if (!page) return {};
    auto* scroll = page->findChild<QScrollArea*>();
    QWidget* composer = page->findChild<QWidget*>(keys::commentComposer());
    if (!scroll || !composer) return {};
    QWidget* body = scroll->widget();
    body->resize(scroll->viewport()->width(), body->heightForWidth(scroll->viewport()->width()) > 0
                                                  ? body->heightForWidth(scroll->viewport()->width())
                                                  : body->sizeHint().height());
    flushEvents();
    const int top = scroll->y();
    QImage img(page->width(), top + body->height() + composer->height(), QImage::Format_ARGB32_Premultiplied);
    img.fill(activeTheme().tokens.bgAlt);
    QPainter p(&img);
    p.drawPixmap(0, 0, page->grab(QRect(0, 0, page->width(), top)));
    p.drawPixmap(scroll->x(), top, body->grab());
    p.drawPixmap(composer->x(), top + body->height(), composer->grab());
    return img;
}

// The window's picture with the open popup menus painted where they stand.
QImage picture(QWidget* view) {
    QImage img = view->grab().toImage();
    QPainter p(&img);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu || !menu->isVisible()) continue;
        p.drawPixmap(menu->pos() - view->mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    return img;
}

// What one render gives: the screen built in its brightness, and the same screen once the desktop
// has switched to the other one while it was open.
struct Shots {
    QImage fresh;
    QImage switched;
};

QString lookName(Brightness b) { return b == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"); }

Brightness other(Brightness b) { return b == Brightness::dark ? Brightness::light : Brightness::dark; }

// Every visible widget's class, key and place in the window, one a line (for finding what a
// switch laid out again: `screens` writes them beside the pictures when SCREENS_GEOMETRY is set).
QString geometryDump(QWidget* window) {
    QStringList lines;
    const std::function<void(QWidget*, int)> walk = [&](QWidget* w, int depth) {
        if (!w->isVisible()) return;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        lines << QStringLiteral("%1%2 %3 %4,%5 %6x%7")
                     .arg(QString(depth, QLatin1Char(' ')), QString::fromLatin1(w->metaObject()->className()),
                          w->objectName())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
        for (QObject* child : w->children())
            if (child->isWidgetType()) walk(static_cast<QWidget*>(child), depth + 1);
    };
    walk(window, 0);
    return lines.join(QLatin1Char('\n'));
}

void dumpGeometry(Rig& rig, const QDir& out, const QString& name) {
    if (!qEnvironmentVariableIsSet("SCREENS_GEOMETRY")) return;
    QFile f(out.filePath(name + QStringLiteral(".txt")));
    if (f.open(QIODevice::WriteOnly)) f.write(geometryDump(rig.view.get()).toUtf8());
}

QImage shoot(const Screen& screen, Rig& rig, bool again = false) {
    if (screen.picture) return again && rig.retake ? rig.retake() : screen.picture(rig);
    return picture(rig.view.get());
}

// Lets what the screen's steps changed reach the server and come back: the picture shows the
// account as it settles, not a moment of its sync (a pull that lands later would change it).
// A run that ends may be followed by another one (the stream announces a revision the run's pull
// did not bring, and the engine syncs again a moment later), so the account has settled only once
// it stays idle for longer than that moment.
void settle(Rig& rig, bool localEdits) {
    const auto idle = [&] {
        SyncEngine* engine = rig.controller->syncEngine();
        return !engine || (!engine->isSyncing() && (localEdits || rig.store->pendingCount() == 0));
    };
    constexpr int kQuietMs = 400;  // above the engine's wait after an event (250 ms)
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (!idle()) {
                quiet.invalidate();
                return false;
            }
            if (!quiet.isValid()) quiet.start();
            return quiet.elapsed() >= kQuietMs;
        },
        5000);
    flushEvents();
}

// The screens' time stands still, as their motion does: a toast armed on this timer stays until
// the rig closes, so a screen that shows one still shows it when it is switched or resized, as a
// window looked at within the toast's time does.
class HeldTimer final : public OneShotTimer {
public:
    void start(int, std::function<void()> onFire) override { m_fire = std::move(onFire); }
    void cancel() override { m_fire = nullptr; }
    bool pending() const override { return bool(m_fire); }

private:
    std::function<void()> m_fire;
};

// Builds the screen in `rig` at `size`: the controller reaches it through the screen's own steps
// and the account settles. The theme follows the desktop ("Sistema"), as it does on a device nobody
// has set it on: the picture's brightness is the desktop's, and a switch of the desktop's scheme
// re-themes the open screen with no notice from the controller. `anyShell`: the screen is built at
// the other size of the resize check, where the key it waits for may belong to the other shell.
bool build(Rig& rig, const Screen& screen, QSize size, Brightness brightness, FakeColorScheme& scheme,
           TestServer& server, ThemeManager& theme, bool anyShell = false) {
    rig.clock.setLocal(kToday, kNow);
    rig.store = LocalStore::open(rig.dir.filePath(QStringLiteral("verdanel.db")), rig.clock);
    ControllerServices services;
    services.store = rig.store.get();
    services.clock = &rig.clock;
    services.hostName = [] { return QStringLiteral("pantallas"); };
    if (screen.localEdits) services.syncTimings.changeDelayMs = 3600 * 1000;
    rig.controller = std::make_unique<AppController>(services);
    scheme.setDark(brightness == Brightness::dark);
    rig.view = std::make_unique<VerdanelApp>(rig.controller.get(), &theme);
    rig.view->setColorScheme(&scheme);
    if (screen.showsToast && rig.view->shellPop())
        rig.view->shellPop()->setTimers([] { return std::make_unique<HeldTimer>(); });
    rig.view->resize(size);
    rig.view->show();
    if (!ok(awaitTask(rig.controller->start()))) return false;
    rig.controller->setThemeMode(ThemeMode::system);
    if (!screen.reach(rig, server)) return false;
    // Signing in brings the account's own theme preference: the desktop's wins.
    rig.controller->setThemeMode(ThemeMode::system);
    const bool ready = waitUntil([&] {
        QWidget* w = rig.view->findChild<QWidget*>(screen.readyKey);
        if (w && w->isVisible()) return true;
        auto* home = anyShell ? rig.view->findChild<HomeScreen*>() : nullptr;
        return home && home->isVisible();
    });
    if (!ready) return false;
    if (screen.then && !screen.then(rig)) return false;
    processFor(100);
    settle(rig, screen.localEdits);
    if (!screen.showsToast && rig.view->shellPop()) {
        ShellPopLayer* pop = rig.view->shellPop();
        waitUntil([&] { return !pop->toast().visible; }, 6000);
        flushEvents();
    }
    return true;
}

// A screen of the window (not a picture drawn apart) takes part in the resize check.
bool resizes(const Screen& screen) { return !screen.picture; }

// `resized`, when given, gets the screen resized live to the check's other size once it has
// switched theme (see resize_check.h).
bool render(const Screen& screen, Brightness brightness, TestServer& server, ThemeManager& theme, const QDir& out,
            Shots& shots, resize_check::SizedShots* resized = nullptr) {
    Rig rig;
    FakeColorScheme scheme;
    if (!build(rig, screen, screen.size, brightness, scheme, server, theme)) return false;
    const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(screen.name, lookName(brightness)));
    shots.fresh = shoot(screen, rig);
    dumpGeometry(rig, out, QStringLiteral("%1-%2-geo").arg(screen.name, lookName(brightness)));
    if (shots.fresh.isNull() || !shots.fresh.save(file) || QFileInfo(file).size() == 0) return false;

    // The desktop turns to the other scheme; once the fade has ended the screen must look as one
    // built in that theme does.
    scheme.setDark(brightness != Brightness::dark);
    if (!waitUntil([&] { return theme.brightness() != brightness && !rig.view->isThemeFading(); })) return false;
    processFor(100);
    flushEvents();
    shots.switched = shoot(screen, rig, true);
    dumpGeometry(rig, out, QStringLiteral("%1-%2-geo").arg(screen.name, lookName(other(brightness)) + QStringLiteral("-cambiada")));
    if (brightness == Brightness::light) walkFocus(screen.name, rig.view.get());
    if (resized && resizes(screen) && resize_check::resizableNow())
        *resized = resize_check::resizeLive(rig.view.get(), resize_check::resizeTarget(screen.size),
                                       [&] { return shoot(screen, rig, true); });
    rig.view->setColorScheme(nullptr);
    return !shots.switched.isNull();
}

// The screen built fresh at the resize check's other size, in `brightness`, with the view kept
// pushed as the resized one has it (`pushed`); false when its steps do not reach it there.
bool renderResized(const Screen& screen, Brightness brightness, TestServer& server, ThemeManager& theme,
                   bool pushed, resize_check::SizedShots& shots) {
    Rig rig;
    FakeColorScheme scheme;
    const bool built = build(rig, screen, resize_check::resizeTarget(screen.size), brightness, scheme, server, theme, true);
    if (built) resize_check::keepNavigation(rig.view.get(), pushed);
    if (built) shots = resize_check::shotsAsBuilt(rig.view.get(), [&] { return shoot(screen, rig); });
    if (rig.view) rig.view->setColorScheme(nullptr);
    return built && !shots.shown.isNull();
}

// Where two pictures of one screen differ beyond antialiasing: the bounds of each group of
// touching 8 x 8 cells holding a pixel whose channels differ by more than `kTolerance`, largest first.
constexpr int kTolerance = 40;
constexpr int kCell = 8;

QList<QRect> differences(const QImage& a0, const QImage& b0) {
    if (a0.size() != b0.size()) return {QRect(QPoint(0, 0), a0.size().expandedTo(b0.size()))};
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
    const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
    const int cols = (a.width() + kCell - 1) / kCell, rows = (a.height() + kCell - 1) / kCell;
    std::vector<char> hit(size_t(cols) * rows, 0);
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] == pb[x]) continue;
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            if (d > kTolerance) hit[size_t(y / kCell) * cols + x / kCell] = 1;
        }
    }
    QList<QRect> out;
    std::vector<int> stack;
    for (int start = 0; start < int(hit.size()); ++start) {
        if (hit[size_t(start)] != 1) continue;
        QRect bounds;
        stack.push_back(start);
        hit[size_t(start)] = 2;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int cx = at % cols, cy = at / cols;
            bounds |= QRect(cx * kCell, cy * kCell, kCell, kCell);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue;
                    const size_t n = size_t(ny) * cols + nx;
                    if (hit[n] == 1) {
                        hit[n] = 2;
                        stack.push_back(int(n));
                    }
                }
        }
        out << bounds.intersected(a.rect());
    }
    std::sort(out.begin(), out.end(), [](const QRect& l, const QRect& r) {
        return qint64(l.width()) * l.height() > qint64(r.width()) * r.height();
    });
    return out;
}

// The switched picture beside the fresh one and their differences marked, for looking at.
QImage diffSheet(const QImage& switched, const QImage& fresh, const QList<QRect>& rects) {
    const QSize size = switched.size().expandedTo(fresh.size());
    QImage sheet(size.width() * 2 + 8, size.height(), QImage::Format_ARGB32);
    sheet.fill(Qt::magenta);
    QPainter p(&sheet);
    p.drawImage(0, 0, switched);
    p.drawImage(size.width() + 8, 0, fresh);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    for (const QRect& r : rects) {
        p.drawRect(r);
        p.drawRect(r.translated(size.width() + 8, 0));
    }
    return sheet;
}

// index.html beside the pictures: every PNG of the folder (earlier runs' too), one row per screen
// with its light and dark pictures side by side, screens in name order.
bool writeContactSheet(const QDir& out) {
    QMap<QString, QMap<QString, QString>> rows;  // screen -> "light"/"dark"/other -> file
    for (const QString& file : out.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QString base = file.chopped(4);
        const qsizetype dash = base.lastIndexOf(QLatin1Char('-'));
        const QString look = dash > 0 ? base.mid(dash + 1) : QString();
        if (look == QLatin1String("light") || look == QLatin1String("dark")) rows[base.left(dash)][look] = file;
        else rows[base][QString()] = file;
    }
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>Verdanel: pantallas</title>\n"
        "<style>\nbody{font-family:sans-serif;margin:16px;background:#f4f4f0;color:#222}\n"
        "section{margin:0 0 28px}\nh2{font-size:15px;margin:0 0 6px}\n.pair{display:flex;gap:12px;align-items:flex-start}\n"
        "figure{margin:0}\nfigcaption{font-size:12px;color:#666}\nimg{max-width:600px;border:1px solid #ccc}\n"
        "</style>\n</head>\n<body>\n<h1>Pantallas (%1)</h1>\n").arg(rows.size());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        html += QStringLiteral("<section id=\"%1\">\n<h2>%1</h2>\n<div class=\"pair\">\n").arg(it.key().toHtmlEscaped());
        for (const QString& look : {QStringLiteral("light"), QStringLiteral("dark"), QString()}) {
            const QString file = it.value().value(look);
            if (file.isEmpty()) continue;
            html += QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2\" loading=\"lazy\"></a>"
                                   "<figcaption>%3</figcaption></figure>\n")
                        .arg(file.toHtmlEscaped(), it.key().toHtmlEscaped(),
                             look == QLatin1String("light") ? QStringLiteral("claro")
                             : look == QLatin1String("dark") ? QStringLiteral("oscuro")
                                                              : file.toHtmlEscaped());
        }
        html += QStringLiteral("</div>\n</section>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    QSaveFile index(out.filePath(QStringLiteral("index.html")));
    if (!index.open(QIODevice::WriteOnly)) return false;
    index.write(html.toUtf8());
    return index.commit();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("TZ", "Europe/Madrid");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    if (args.value(0) == QLatin1String("--compare") && (args.size() == 3 || args.size() == 4)) {
        // Two folders of pictures, screen by screen, as the switch check compares them; with a
        // third folder, each differing pair side by side there.
        const QDir a(args[1]), b(args[2]);
        const QString sheets = args.value(3);
        if (!sheets.isEmpty()) QDir().mkpath(sheets);
        int differing = 0;
        for (const QString& file : a.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            const QList<QRect> rects = differences(QImage(a.filePath(file)), QImage(b.filePath(file)));
            if (rects.isEmpty()) continue;
            ++differing;
            if (!sheets.isEmpty())
                diffSheet(QImage(a.filePath(file)), QImage(b.filePath(file)), rects).save(QDir(sheets).filePath(file));
            const QRect& r = rects.first();
            std::printf("%s: %lld zonas, la mayor %d,%d %dx%d\n", qPrintable(file), qint64(rects.size()), r.x(), r.y(),
                        r.width(), r.height());
        }
        std::printf("%d imágenes difieren\n", differing);
        return differing == 0 ? 0 : 1;
    }
    QTemporaryDir temp;
    QString folder = check ? temp.path() : args.value(0);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "uso: screens <carpeta> [pantalla ...] | screens --check | screens --compare <carpeta> <carpeta>\n");
        return 2;
    }
    const QStringList only = check ? QStringList() : args.mid(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "No se pudo crear %s\n", qPrintable(folder));
        return 1;
    }

    registerBundledFonts();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    TolvaMotion::setOverride(true);
    // A text cursor that blinks would show in one picture and not in the next: it stays lit.
    QApplication::setCursorFlashTime(0);
    ThemeManager theme;
    theme.install();

    // The server stamps what it stores with the screens' day, as the devices' clocks read it.
    FakeClock serverClock;
    serverClock.setLocal(kToday, kNow);
    int failures = 0;
    int compared = 0;
    int switchFaults = 0;
    const QDir out(folder);
    // Every picture's server on one port where it can be had, the same from run to run (the address
    // shows on some screens, so two runs' pictures compare equal): one outside the range the system
    // hands out by itself, any free one when another run holds it.
    quint16 port = 31415;
    // The pictures of a switch that differ go into a folder of their own, for looking at.
    const QDir diffs(out.filePath(QStringLiteral("cambio-de-tema")));
    if (!check) QDir(diffs).removeRecursively();
    // Each picture starts from the demo account as seeded: what an earlier one pushed (habits or
    // projects deleted, projects made) never reaches it, however far its pushes got. Every build of
    // a screen gets the same ids (the avatar's colour and the trees follow them): one stream for the
    // server's accounts and the demo account, another for the device.
    const auto serve = [&]() -> std::unique_ptr<TestServer> {
        setIdSeed(1);
        auto server = std::make_unique<TestServer>();
        server->setClock(serverClock);
        if (!server->listen(port) && !server->listen()) return nullptr;
        port = server->port();
        seedDemoAccount(*server, kToday);
        setIdSeed(2);
        return server;
    };
    // The pictures of a resize that differ go into a folder of their own too.
    resize_check::ResizeCheck resizeCheck(differences, diffSheet,
                                     check ? QString() : out.filePath(QStringLiteral("cambio-de-tamano")));
    if (!check) QDir(out.filePath(QStringLiteral("cambio-de-tamano"))).removeRecursively();
    for (const Screen& screen : screens()) {
        if (!only.isEmpty() && !only.contains(screen.name)) continue;
        Shots shots[2];
        bool rendered[2] = {false, false};
        // The dark build, once switched to light, is resized live; a light build at the other size
        // is what it must look like.
        resize_check::SizedShots resized;
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const std::unique_ptr<TestServer> server = serve();
            if (!server) {
                std::fprintf(stderr, "El servidor de pruebas no pudo escuchar.\n");
                return 1;
            }
            const int i = b == Brightness::dark ? 1 : 0;
            rendered[i] = render(screen, b, *server, theme, out, shots[i], i == 1 ? &resized : nullptr);
            std::printf("%s %s-%s\n", rendered[i] ? "ok  " : "FALLO", qPrintable(screen.name), qPrintable(lookName(b)));
            if (!rendered[i]) ++failures;
        }
        if (!rendered[0] || !rendered[1]) continue;
        if (!resizes(screen)) {
            resizeCheck.skip(screen.name, QStringLiteral("su imagen no es la de la ventana"));
        } else if (resized.shown.isNull()) {
            resizeCheck.skip(screen.name, QStringLiteral("un menú abierto se cierra al cambiar la ventana de tamaño"));
        } else if (check && resize_check::knownToDiffer(screen.name)) {
            resizeCheck.skip(screen.name, QStringLiteral("diferencia conocida, comparada por screens <carpeta>"));
        } else {
            resizeCheck.startBuild();
            const std::unique_ptr<TestServer> server = serve();
            if (!server) {
                std::fprintf(stderr, "El servidor de pruebas no pudo escuchar.\n");
                return 1;
            }
            resize_check::SizedShots fresh;
            const bool built = renderResized(screen, Brightness::light, *server, theme, !resized.back.isNull(), fresh);
            resizeCheck.endBuild();
            if (built)
                resizeCheck.compare(screen.name, screen.size, resize_check::resizeTarget(screen.size), resized, fresh);
            else
                resizeCheck.skip(screen.name, QStringLiteral("sus pasos no la alcanzan a ese tamaño"));
        }
        // Each look reached by a switch against the same look built fresh.
        ++compared;
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const Shots& from = shots[b == Brightness::dark ? 1 : 0];
            const Shots& to = shots[b == Brightness::dark ? 0 : 1];
            const QList<QRect> rects = differences(from.switched, to.fresh);
            if (rects.isEmpty()) continue;
            ++switchFaults;
            QStringList where;
            for (const QRect& r : rects.mid(0, 6))
                where << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            std::printf("FALLO %s: pasada de %s a %s, difiere de la construida en %s en %lld zonas: %s\n",
                        qPrintable(screen.name), qPrintable(lookName(b)), qPrintable(lookName(other(b))),
                        qPrintable(lookName(other(b))), qint64(rects.size()), qPrintable(where.join(QStringLiteral("; "))));
            if (!check && QDir().mkpath(diffs.path()))
                diffSheet(from.switched, to.fresh, rects)
                    .save(diffs.filePath(QStringLiteral("%1-%2-a-%3.png").arg(screen.name, lookName(b), lookName(other(b)))));
        }
    }
    std::printf("Cambio de tema: %d pantallas comparadas en los dos sentidos, %d cambios con diferencias\n", compared,
                switchFaults);
    std::printf("Foco: %d pantallas recorridas con el teclado, %d paradas, %d fallos (%.1f s, CPU %.1f s)\n", g_focus.screens,
                g_focus.stops, g_focus.faults, double(g_focusWallMs) / 1000, g_focusCpuS);
    failures += g_focus.faults;
    resizeCheck.summary();
    failures += switchFaults + resizeCheck.faults();
    if (!check) {
        if (!writeContactSheet(out)) {
            std::fprintf(stderr, "No se pudo escribir %s\n", qPrintable(out.filePath(QStringLiteral("index.html"))));
            ++failures;
        }
        std::printf("Imágenes en %s\n", qPrintable(QDir(folder).absolutePath()));
    }
    return failures == 0 ? 0 : 1;
}
