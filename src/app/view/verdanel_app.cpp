#include "app/view/verdanel_app.h"

#include <QDebug>

#include "data/sqlite_db.h"
#include "garden/scene/scene.h"
#include "platform/color_scheme.h"
#include "records/clock.h"
#include "services/notification_service.h"
#include "ui/habits/habit_detail.h"
#include "ui/habits/habit_editor.h"
#include "ui/habits/habit_moments_dialog.h"
#include "ui/habits/habits_list_view.h"
#include "ui/habits/habits_grid_view.h"
#include "ui/habits/habits_page.h"
#include "ui/garden/garden_view.h"
#include "ui/progress/progress_habits_tab.h"
#include "ui/garden/project_composer.h"
#include "ui/progress/progress_page.h"
#include "ui/progress/history_view.h"
#include "ui/progress/progress_page_slots.h"
#include "ui/progress/progress_achievements_tab.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/habits/my_day_habits_card.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/density.h"
#include "ui/kit/fade_snapshot.h"
#include "ui/kit/guarded_application.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/shell/connect_screen.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"
#include "ui/spaces/list_settings.h"
#include "ui/shell/mobile_shell.h"
#include "ui/shell/nav_panel.h"
#include "ui/shell/palette_dialog.h"
#include "ui/shell/shell_pop_layer.h"
#include "ui/settings/avatar_editor.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_slots.h"
#include "ui/settings/data_transfer.h"
#include "ui/settings/server_pages.h"
#include "ui/spaces/space_actions.h"
#include "platform/system_platform.h"
#include "ui/tasks/filter_editor.h"
#include "ui/tasks/my_day_suggestions.h"
#include "ui/tasks/quick_add_sheet.h"
#include "ui/tasks/task_bulk_slots.h"
#include "ui/views/board_view.h"
#include "ui/tasks/task_detail.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_parts.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/calendar_view.h"
#include "ui/views/table_view.h"
#include "ui/views/gantt_view.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace verdanel {

namespace {

const QString kDefaultZone = QStringLiteral("Europe/Madrid");

// A circular progress spinner: a quarter arc turning once a second (standing still under reduced motion).
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(36, 36);
        if (!TolvaMotion::reduced()) {
            auto* timer = new QTimer(this);
            timer->setInterval(30);
            QObject::connect(timer, &QTimer::timeout, this, [this] {
                m_angle = (m_angle + 11) % 360;
                update();
            });
            timer->start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens tokens = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        QPen track(tokens.border, 4);
        p.setPen(track);
        p.drawEllipse(box);
        QPen arc(tokens.accent, 4, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arc);
        p.drawArc(box, (90 - m_angle) * 16, -100 * 16);
    }

private:
    int m_angle = 0;
};

QWidget* loadingPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new Spinner(page), 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

}  // namespace

void fillHomeSlots() {
    HomeSlots& table = homeSlots();
    if (!table.navigationPanel)
        table.navigationPanel = [](const NavigationPanelArgs& args, QWidget* parent) -> QWidget* {
            return new NavPanel(args, parent);
        };
    if (!table.taskListPage)
        table.taskListPage = [](const TaskPageArgs& args, QWidget* parent) -> QWidget* {
            return new TaskListPage(args, parent);
        };
    if (!table.commandPalette)
        table.commandPalette = [](QWidget* context) { openCommandPaletteOn(qobject_cast<HomeScreen*>(context)); };
    if (!table.showMyDaySuggestions)
        table.showMyDaySuggestions = [](QWidget* context, std::function<void(const QString&)> onOpen) {
            showMyDaySuggestions(context, std::move(onOpen));
        };
    if (!table.habitsPage)
        table.habitsPage = [](const SectionPageArgs& args, QWidget* parent) -> QWidget* {
            return new HabitsPage(args, parent);
        };
    if (!table.progressPage)
        table.progressPage = [](const SectionPageArgs& args, QWidget* parent) -> QWidget* {
            return new ProgressPage(args, parent);
        };
    if (!table.mobileShell)
        table.mobileShell = [](const MobileShellArgs& args, QWidget* parent) -> QWidget* {
            return new MobileShell(args, parent);
        };
    fillGardenSlots(table);
    fillHistorySlot(progressPageSlots());
    fillAchievementsSlot(progressPageSlots());
    if (!table.settingsScreen)
        table.settingsScreen = [](QWidget* context) -> QWidget* { return new SettingsScreen(context); };
    fillServerSettingsSlots(settingsSlots());
    fillDataTransferSlots(settingsSlots());
    fillAvatarSlots();
    fillSpaceSlots();
    if (!spaceSlots().plantProject)
        spaceSlots().plantProject = [](QWidget* context, OpenView onOpen, const QString& areaId) {
            plantProject(context, std::move(onOpen), areaId);
        };
    if (!settingsSlots().autostart) settingsSlots().autostart = createAutostart(QCoreApplication::applicationFilePath());
    fillHabitEditorSlots();
    fillTaskListParts();
    fillHabitsListSlots(habitsPageSlots());
    fillHabitsGridSlots(habitsPageSlots());
    fillHabitDetailSlots(habitsPageSlots());
    fillHabitMomentsSlots(habitsPageSlots());
    fillMyDayHabitsSlots(taskListSlots());
    fillTaskBulkSlots(taskListSlots());
    fillBoardViewSlot(taskListSlots());
    fillCalendarViewSlot(taskListSlots());
    fillTableViewSlot(taskListSlots());
    fillGanttViewSlot(taskListSlots());
    fillProgressHabitsSlot(progressPageSlots());

    if (!table.editFilter)
        table.editFilter = [](QWidget* context, const std::optional<SavedFilter>& existing,
                              std::function<void(std::optional<QString>)> done) {
            editFilter(context, existing, std::nullopt, std::move(done));
        };

    // The task list page's view filter: the chips of its conditions, and a saved filter described.
    TaskListSlots& page = taskListSlots();
    if (!page.activeFilterBar)
        page.activeFilterBar = [](TaskListPage* p) -> QWidget* {
            auto* bar = new ActiveFilterBar(p->ref(), {}, {}, p);
            const QPointer<TaskListPage> guard(p);
            auto follow = [bar, guard] {
                if (!guard) return;
                const TaskListPageModel& m = guard->model();
                bar->setInsets(QMargins(m.pad, m.wide ? 0 : 4, m.pad, 12));
                bar->setHiddenConditions(QSet<QString>(m.hiddenFilterKeys.begin(), m.hiddenFilterKeys.end()));
                bar->setView(guard->ref());
            };
            follow();
            QObject::connect(p, &TaskListPage::refreshed, bar, follow);
            return bar;
        };
    if (!page.addButton) page.addButton = [](TaskListPage* p) -> QWidget* { return quickAddFab(p); };
    if (!page.describeFilter)
        page.describeFilter = [](const FilterDef& definition) {
            return describeFilter(definition, AppScope::read<AppController>(nullptr));
        };
    // In the pane another task opens in the same place, through the home screen.
    const auto paneOpenTask = [](QWidget* inside) -> std::function<void(const QString&)> {
        QPointer<QWidget> host(inside);
        return [host](const QString& id) {
            for (QWidget* w = host; w; w = w->parentWidget()) {
                if (auto* home = qobject_cast<HomeScreen*>(w)) {
                    home->openTask(id);
                    return;
                }
            }
        };
    };
    if (!table.taskDetailPage)
        table.taskDetailPage = [paneOpenTask](const QString& taskId, bool pane, std::function<void()> onClose,
                                              QWidget* parent) -> QWidget* {
            return new TaskDetailPage(taskId, pane, std::move(onClose), pane ? paneOpenTask(parent) : nullptr, parent);
        };
    if (!table.placeTaskDetail)
        table.placeTaskDetail = [paneOpenTask](QWidget* page, bool pane, std::function<void()> onClose) {
            auto* detail = qobject_cast<TaskDetailPage*>(page);
            if (!detail) return false;
            detail->setPane(pane, std::move(onClose), pane ? paneOpenTask(detail) : nullptr);
            return true;
        };
}

Season appSeason(const AppController& controller, const QDate& today) {
    const QString zone = controller.user() ? controller.user()->timezone : kDefaultZone;
    SeasonOptions options;
    options.south = isSouthernHemisphere(zone);
    return seasonOf(today, options);
}

Brightness appBrightness(ThemeMode mode, bool systemDark) {
    switch (mode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
    }
    return systemDark ? Brightness::dark : Brightness::light;
}

// ---------------------------------------------------------------------------------------------
// RootSwitch

RootSwitch::RootSwitch(AppController* controller, QWidget* parent) : QWidget(parent), m_controller(controller) {
    // Registered with the scope: refreshed after every notice of the controller.
    AppScope::of<AppController>(this, [this] { refresh(); });
    refresh();
}

bool RootSwitch::isFading() const {
    return m_fade.running();
}

QWidget* RootSwitch::buildPage(AppPhase phase) {
    QWidget* page = nullptr;
    switch (phase) {
    case AppPhase::loading:
        page = loadingPage(this);
        page->setObjectName(keys::rootLoading());
        break;
    case AppPhase::signedOut:
        page = new ConnectScreen(this);
        page->setObjectName(keys::rootConnect());
        break;
    case AppPhase::signedIn:
        // When the first reads of the user's data fail (a damaged or unreadable file), a page that
        // says so instead of ending the application.
        page = AppScope::buildPage(this, [](QWidget* parent) -> QWidget* { return new HomeScreen(parent); });
        page->setObjectName(keys::rootHome());
        break;
    }
    page->setGeometry(rect());
    return page;
}

void RootSwitch::refresh() {
    if (!m_controller) return;
    const AppPhase phase = m_controller->phase();
    if (m_shown == phase) return;
    const bool first = !m_shown.has_value();
    m_shown = phase;

    // A fade still running ends at once: its outgoing page goes, its incoming one starts leaving.
    if (isFading()) {
        m_fade.stop();
        finishFade();
    }
    m_leaving = m_current;
    m_current = buildPage(phase);
    m_current->show();

    const int duration = TolvaMotion::ofMs(kFadeMs);
    if (first || !m_leaving || duration <= 0) {
        finishFade();
        return;
    }
    // The old page fades out as a picture above the new one (pages hold effects of their own,
    // which an opacity effect around them could not paint).
    m_snapshot = new FadeSnapshot(m_leaving, TolvaTokens::of(this).bg, this);
    m_leaving->hide();
    m_snapshot->setOpacity(1.0);
    m_fade.start(duration);
}

void RootSwitch::finishFade() {
    if (m_leaving) {
        m_leaving->hide();
        m_leaving->deleteLater();
        m_leaving = nullptr;
    }
    if (m_snapshot) {
        m_snapshot->hide();
        m_snapshot->deleteLater();
        m_snapshot = nullptr;
    }
}

void RootSwitch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_current) m_current->setGeometry(rect());
    if (m_leaving) m_leaving->setGeometry(rect());
    if (m_snapshot) m_snapshot->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// VerdanelApp

namespace {

// The last resort: a store failure that escapes an event handler without its own boundary
// (AppController::guardReads) is told once by the controller of the window it happened in, and the
// application goes on; the store has already marked the file when it was damaged. Any other failure
// is left as it was.
void guardStoreFailures() {
    GuardedApplication::setFailureHandler([](QObject* receiver, const std::exception& error) {
        if (!dynamic_cast<const sql::SqlError*>(&error)) return false;
        QObject* o = receiver;
        while (o && !o->isWidgetType()) o = o->parent();
        if (auto* c = AppScope::read<AppController>(static_cast<QWidget*>(o))) c->reportReadFailure(error);
        else qDebug().noquote() << QStringLiteral("almacén: ") + QString::fromLocal8Bit(error.what());
        return true;
    });
}

}  // namespace

VerdanelApp::VerdanelApp(AppController* controller, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_theme(theme) {
    setWindowTitle(QStringLiteral("Verdanel"));
    setWindowIcon(QIcon(QStringLiteral(":/verdanel/marca/icono.svg")));
    resize(1200, 780);
    // Narrow windows get the narrow shell, down to about a phone's width.
    setMinimumWidth(360);
    move(10, 10);

    m_scope = new AppScope(controller, this);
    guardStoreFailures();
    fillHomeSlots();

    // The page stack (every page and dialog), with the root switch as its home page, inside the
    // reward overlay for the whole run.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(nullptr, this);
    m_root = new RootSwitch(controller, m_navigator);
    m_navigator->setRoot(m_root);
    m_shellPop = new ShellPopLayer(controller, m_navigator, this);
    layout->addWidget(m_shellPop);

    if (controller) {
        // Subscribed before the controller can speak: messages said during start reach the user.
        connect(controller, &AppController::messages, this, &VerdanelApp::showMessage);
        connect(controller, &AppController::changed, this, &VerdanelApp::applyTheme);
        installInviteServerCheck(controller, this);
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &VerdanelApp::onApplicationState);
    applyTheme();
}

VerdanelApp::~VerdanelApp() {
    // The islands kept painted for this window's pages go with it.
    diorama::Scene::forgetPainted();
}

void VerdanelApp::setColorScheme(ColorSchemeSource* scheme) {
    if (m_colorScheme) disconnect(m_colorScheme, nullptr, this, nullptr);
    m_colorScheme = scheme;
    if (scheme) connect(scheme, &ColorSchemeSource::changed, this, &VerdanelApp::applyTheme);
    applyTheme();
}

void VerdanelApp::setNotifications(NotificationService* notifications) {
    // Connected after the controller's own handler, whose navigation request is delivered on a
    // later turn: the window is in front by the time the page changes.
    if (notifications) connect(notifications, &NotificationService::action, this, &VerdanelApp::bringToFront);
}

void VerdanelApp::bringToFront() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

bool VerdanelApp::isThemeFading() const {
    return m_themeFade.running();
}

void VerdanelApp::applyTheme() {
    if (!m_theme || !m_controller) return;
    // Qt 6.4 has no colour-scheme reader of its own: the desktop's preference comes from the
    // platform's source (the settings portal on Linux).
    const bool systemDark = m_colorScheme && m_colorScheme->prefersDark();
    const Brightness brightness = appBrightness(m_controller->themeMode(), systemDark);
    const Season season = appSeason(*m_controller, m_controller->clock().today());
    if (brightness == m_theme->brightness() && season == m_theme->season()) return;

    // The old look fades out as a picture above the new one.
    const int duration = TolvaMotion::ofMs(kThemeFadeMs);
    if (isThemeFading()) {
        m_themeFade.stop();
        finishThemeFade();
    }
    if (duration > 0 && isVisible()) {
        // The whole window, dialogs and snackbars included, so nothing blinks out during the fade.
        m_themeSnapshot = new FadeSnapshot(this, TolvaTokens::of(this).bg, this);
        m_themeSnapshot->setGeometry(rect());
        m_themeSnapshot->setOpacity(1.0);
        m_themeSnapshot->show();
    }
    m_theme->set(brightness, season);
    if (m_themeSnapshot) {
        m_themeFade.start(duration);
    }
}

void VerdanelApp::finishThemeFade() {
    if (!m_themeSnapshot) return;
    m_themeSnapshot->hide();
    m_themeSnapshot->deleteLater();
    m_themeSnapshot = nullptr;
}

void VerdanelApp::showMessage(const QString& text) {
    // One snackbar at a time: the host closes the one on screen and shows this one.
    SnackbarRequest request;
    request.text = text;
    SnackbarHost::of(this)->show(std::move(request));
}

void VerdanelApp::onApplicationState(Qt::ApplicationState state) {
    if (!m_controller) return;
    if (state == Qt::ApplicationActive) m_controller->onResume();
    else if (state == Qt::ApplicationSuspended) m_controller->onPause();
}

void VerdanelApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_themeSnapshot) m_themeSnapshot->setGeometry(rect());
    followWidthDensity(this, kCompactWidth);
}

void VerdanelApp::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // exit() rather than quit(): quitting asks every other window to close first and stops when
    // one of them refuses, while the application lives exactly as long as this window.
    if (m_quitWhenClosed && event->isAccepted()) QCoreApplication::exit(0);
}

}  // namespace verdanel
