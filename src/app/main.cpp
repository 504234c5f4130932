// The entry point. A start first hands its link to the running instance and ends there; otherwise
// it becomes the running instance, builds the long-lived services in a fixed order, creates the one
// controller, puts the application window on screen, starts the controller and runs the event loop
// until the window is closed. Afterwards everything goes again, in the reverse order.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/data_folder.h"
#include "platform/desktop.h"
#include "platform/memory_tuning.h"
#include "platform/dialogs/qt_file_dialogs.h"
#include "platform/single_instance.h"
#include "platform/system_platform.h"
#include "services/deep_links.h"
#include "services/files.h"
#include "services/notification_service.h"
#include "services/photo_capture.h"
#include "services/session_store.h"
#include "state/app_controller.h"
#include "ui/kit/fonts.h"
#include "ui/kit/guarded_application.h"
#include "ui/kit/theme.h"
#include "ui/settings/data_transfer.h"
#include "ui/settings/avatar_editor.h"
#include "ui/tasks/task_detail.h"
#include "verdanel_version.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLockFile>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QTranslator>
#include <QVBoxLayout>
#include <memory>

#ifdef Q_OS_WIN
#include "platform/windows/win_runner.h"

#include <QAbstractNativeEventFilter>
#include <optional>
#endif

using namespace verdanel;

namespace {

// Everything the entry point builds, declared in the order it is built: the members are destroyed
// in the reverse order.
struct Application {
    std::unique_ptr<SingleInstance> instance;
    // One writer per data folder, also across sessions whose runtime folders (and so their
    // single-instance sockets) differ: held until after the store is closed.
    std::unique_ptr<QLockFile> folderLock;
#ifdef Q_OS_WIN
    std::optional<win::ComApartment> com;
#endif
    ThemeManager theme;
    std::unique_ptr<LocalStore> store;
    // The desktop services, in the order they are built.
    std::unique_ptr<SchemeRegistrar> registrar;
    std::unique_ptr<DeepLinks> links;
    std::unique_ptr<FileDialogs> fileDialogs;
    std::unique_ptr<FileLauncher> fileLauncher;
    std::unique_ptr<Files> files;
    std::unique_ptr<CameraService> cameras;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<SessionStore> sessions;
    std::unique_ptr<NotificationFacility> facility;
    std::unique_ptr<NotificationService> notifications;
    DesktopUrlOpener urlOpener;
    std::unique_ptr<ColorSchemeSource> colorScheme;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
    std::unique_ptr<QWidget> failure;
};

#ifdef Q_OS_WIN
// Turns the title bar dark or light again when the desktop's colours change.
class SystemThemeFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "windows_generic_MSG") win::followSystemTheme(*static_cast<const MSG*>(message));
        return false;
    }
};
#endif

// A start-up step that failed, named on screen instead of the application.
void showStartupFailure(Application& app, const QString& step, const QString& detail) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Verdanel"));
    window->resize(640, 240);
    window->move(10, 10);
    auto* layout = new QVBoxLayout(window.get());
    auto* text = new QLabel(step + QStringLiteral("\n\n") + detail, window.get());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    window->show();
    app.failure = std::move(window);
    qWarning().noquote() << QStringLiteral("verdanel: ") + step + QLatin1Char(' ') + detail;
}

// The failure window's sentence for a database that could not be opened, by its cause.
QString openFailureSentence(const std::exception& error) {
    const auto* sqlError = dynamic_cast<const sql::SqlError*>(&error);
    switch (sqlError ? sqlError->fault() : sql::StorageFault::other) {
    case sql::StorageFault::damaged:
        return QStringLiteral("El archivo de datos de Verdanel está dañado y no se puede usar. No se ha modificado: "
                              "muévelo a otra carpeta y vuelve a abrir Verdanel para empezar con uno nuevo; lo que "
                              "ya se envió al servidor volverá a descargarse.");
    case sql::StorageFault::unwritable:
        return QStringLiteral("Verdanel no puede escribir en su archivo de datos. Comprueba que tu usuario puede "
                              "escribir en él y en su carpeta, y vuelve a abrir Verdanel.");
    case sql::StorageFault::noSpace:
        return QStringLiteral("No queda espacio en el disco para abrir los datos de Verdanel. Libera espacio y "
                              "vuelve a abrir Verdanel.");
    case sql::StorageFault::unreadable:
        return QStringLiteral("Verdanel no puede leer su archivo de datos. Comprueba el disco y vuelve a abrir "
                              "Verdanel.");
    case sql::StorageFault::other:
        break;
    }
    return QStringLiteral("No se pudo abrir la base de datos de Verdanel.");
}

// Steps 6 to 8: the services, the controller and the window, each awaited before the next.
QCoro::Task<> startUpSteps(Application& app, QString folder) {
    // 6. The desktop services the application talks to, one each, in this order.
    //    Deep links: the verdanel: scheme for this user and the links of later starts, held back
    //    until the controller is ready. First, so that no link handed over meanwhile is missed.
    app.registrar = createSchemeRegistrar();
    app.links = std::make_unique<DeepLinks>(*app.registrar, *app.instance);
    app.links->init(QCoreApplication::applicationFilePath());
    //    Emoji picker: the design kit's own, inside the window; nothing to build.
    //    File dialogs: Qt's, over the application window, and the desktop's file opener.
    app.fileDialogs = std::make_unique<QtFileDialogs>([&app]() -> QWidget* { return app.view.get(); });
    app.fileLauncher = createFileLauncher();
    app.files = std::make_unique<Files>(*app.fileDialogs, *app.fileLauncher);
    //    Camera: the photos attached to tasks. The task detail reaches both through its services.
    app.cameras = createCameraService();
    taskDetailServices().files = app.files.get();
    dataTransferServices().files = app.files.get();
    taskDetailServices().cameras = app.cameras.get();
    avatarEditorServices().files = app.files.get();
    //    Secure storage: the saved session.
    app.secrets = createSecretStore(folder);
    app.sessions = std::make_unique<SessionStore>(*app.secrets);
    //    The database file was there but empty (step 4 left it unopened). A device with a saved
    //    session was signed in, and its file held that account's data, changes not yet sent among
    //    them: that is told like a damaged file, with its window and words, and the file is left as
    //    it is. Without a session there was nothing to lose (signing out empties the store), and a
    //    new store is made in it, as on a first start.
    if (!app.store) {
        const bool signedIn = (co_await app.sessions->load()).has_value();
        app.store = LocalStore::open(QDir(folder).filePath(QStringLiteral("verdanel.db")), Clock::real(),
                                     signedIn ? LocalStore::EmptyFile::Refuse : LocalStore::EmptyFile::Use);
    }
    //    Time zone: the system's, read by the notification service together with the tap that
    //    launched the application.
    app.facility = createNotificationFacility();
    app.notifications = std::make_unique<NotificationService>(*app.facility);
    co_await app.notifications->init();
    //    Share: the clipboard, used in place by the screens; nothing to build.
    //    URL opener: the desktop's browser (app.urlOpener).

    // 7. The controller, in its loading phase, and the window: shown once its theme and first
    //    page (the loading page) exist. Qt's window brings its window class, the scaling to the
    //    screen's DPI, the resizing of its content and the focus; on Linux the desktop draws the
    //    title bar in its own theme (Qt 6.4 has no call for it), on Windows the title bar follows
    //    the user's app mode.
    ControllerServices services;
    services.links = app.links.get();
    services.notifications = app.notifications.get();
    services.sessions = app.sessions.get();
    services.store = app.store.get();
    services.urlOpener = &app.urlOpener;
    app.controller = std::make_unique<AppController>(services);
    app.view = std::make_unique<VerdanelApp>(app.controller.get(), &app.theme);
    //    The "system" theme mode follows the desktop's light or dark preference as it changes, and a
    //    notification's tap or button brings the window to the front.
    app.colorScheme = createColorScheme();
    app.view->setColorScheme(app.colorScheme.get());
    app.view->setNotifications(app.notifications.get());
#ifdef Q_OS_WIN
    win::applySystemTheme(reinterpret_cast<HWND>(app.view->winId()));
#endif
    // 8. Closing the window ends the application, whatever other window is open.
    app.view->setQuitWhenClosed(true);
    app.view->show();
    QPointer<VerdanelApp> view = app.view.get();
    QObject::connect(app.links.get(), &DeepLinks::activationRequested, view, [view] {
        if (!view) return;
        view->showNormal();
        view->raise();
        view->activateWindow();
    });

    // Restores the session or turns signed out, then releases the held-back links.
    co_await app.controller->start();
}

QCoro::Task<> startUp(Application& app, QString folder) {
    try {
        co_await startUpSteps(app, folder);
    } catch (const std::exception& e) {
        app.view.reset();
        // A fault of the database file met while starting (a damaged page read by the first screen).
        const auto* sqlError = dynamic_cast<const sql::SqlError*>(&e);
        if (sqlError && sqlError->fault() != sql::StorageFault::other)
            showStartupFailure(app, openFailureSentence(e), QDir(folder).filePath(QStringLiteral("verdanel.db")));
        else
            showStartupFailure(app, QStringLiteral("No se pudo iniciar Verdanel."), QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();
    // 1. A second start hands its link (or only itself, to bring the window forward) to the
    //    running instance and ends with 0, before the application object, a display connection,
    //    a font, the store or a window exist. The arguments are read as Qt reads them.
    QStringList startArguments;
    for (int i = 1; i < argc; ++i) startArguments << QString::fromLocal8Bit(argv[i]);
    if (SingleInstance::handOverBeforeStart(SingleInstance::defaultSocketPath(),
                                            SingleInstance::linkFromArguments(startArguments)))
        return 0;

    //    Nobody took it: the application object, then the full hand-over under a lock (two starts
    //    at the same moment, a socket left behind by a dead instance), which may still find a
    //    running instance, or else makes this process the running one.
    GuardedApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verdanel"));
    QApplication::setOrganizationName(QStringLiteral("Verdanel"));
    QApplication::setApplicationVersion(QStringLiteral(VERDANEL_VERSION_TEXT));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/verdanel/marca/icono.svg")));
    // 5. (read here, as step 1 needs them) The entry arguments: the command line in order, without
    //    the program path. The start link is the first of them that is a verdanel: link.
    const QStringList entryArguments = QCoreApplication::arguments().mid(1);

    Application app;
    app.instance = std::make_unique<SingleInstance>();
    if (app.instance->handOverOrListen(SingleInstance::linkFromArguments(entryArguments))) return 0;

#ifdef Q_OS_WIN
    // 2. Output for a start from a console (or under a debugger).
    win::prepareConsole();
    // 3. COM for this thread, as a single-threaded apartment.
    app.com.emplace();
    SystemThemeFilter themeFilter;
    qapp.installNativeEventFilter(&themeFilter);
#endif

    // 4. What the application runs on: its assets (fonts, icon fonts, the logo) from the binary's
    //    resources, Spanish formatting and Qt's own texts in Spanish, the desktop's motion setting,
    //    the theme, this user's data folder and the database in it (migrated by the store).
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    TolvaMotion::setDesktopReducedMotion(prefersReducedMotion());
    registerBundledFonts();
    app.theme.install();

    // 4. The application-support folder of this user: "Verdanel" under the user's data location,
    // user-only (the application and organisation names would double it as "Verdanel/Verdanel").
    QString folderError;
    const QString folder =
        prepareDataFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), &folderError);
    if (folder.isEmpty()) {
        showStartupFailure(app, QStringLiteral("No se pudo crear la carpeta de datos de Verdanel."), folderError);
        qapp.exec();
        return 1;
    }
    app.folderLock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("verdanel.lock")));
    app.folderLock->setStaleLockTime(0);  // stale only when its process is gone
    if (!app.folderLock->tryLock(0) && app.folderLock->error() == QLockFile::LockFailedError) {
        showStartupFailure(app,
                           QStringLiteral("Verdanel ya está abierto con esta carpeta de datos en otra sesión de tu "
                                          "usuario. Ciérralo allí para abrirlo aquí."),
                           folder);
        qapp.exec();
        return 1;
    }
    const QString dbPath = QDir(folder).filePath(QStringLiteral("verdanel.db"));
    // A file that is there but empty waits for the saved session (step 6) to tell what it means.
    if (!LocalStore::isEmptyFile(dbPath)) {
        try {
            app.store = LocalStore::open(dbPath);
        } catch (const std::exception& e) {
            const auto* sqlError = dynamic_cast<const sql::SqlError*>(&e);
            const bool named = sqlError && sqlError->fault() != sql::StorageFault::other;
            showStartupFailure(app, openFailureSentence(e),
                               named ? dbPath : dbPath + QStringLiteral("\n") + QString::fromLocal8Bit(e.what()));
            qapp.exec();
            return 1;
        }
    }

    // 6-8. The services, the controller and the window (startUpSteps).
    auto started = startUp(app, folder);

    // 9. The event loop, until the window is closed.
    const int code = qapp.exec();

    // 10. Everything in the reverse order: the controller stops its work first (sync, timers,
    //     requests), then the window goes, then the rest as `app` is destroyed.
    if (app.controller) app.controller->dispose();
    app.view.reset();
    return app.failure ? 1 : code;
}
