// The entry point: builds the long-lived services in a fixed order, creates the one controller,
// puts the application view on screen and then starts the controller.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/data_folder.h"
#include "platform/desktop.h"
#include "platform/single_instance.h"
#include "platform/system_platform.h"
#include "services/deep_links.h"
#include "services/notification_service.h"
#include "services/session_store.h"
#include "state/app_controller.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QTranslator>
#include <QVBoxLayout>
#include <memory>

using namespace verdanel;

namespace {

// Everything the entry point builds; it lives until the process ends.
struct Application {
    ThemeManager theme;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<NotificationFacility> facility;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<SchemeRegistrar> registrar;
    std::unique_ptr<DeepLinks> links;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<SessionStore> sessions;
    DesktopUrlOpener urlOpener;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
    std::unique_ptr<QWidget> failure;
};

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
}

// Steps 7 to 12 of the start-up, each awaited before the next.
QCoro::Task<> startUpSteps(Application& app, QString folder) {
    // 7. Notifications: the system's time zone and the tap that launched the application.
    app.facility = createNotificationFacility();
    app.notifications = std::make_unique<NotificationService>(*app.facility);
    co_await app.notifications->init();

    // 8. Deep links: the verdanel: scheme for this user; links wait until the controller is ready.
    app.registrar = createSchemeRegistrar();
    app.links = std::make_unique<DeepLinks>(*app.registrar, *app.instance);
    app.links->init(QCoreApplication::applicationFilePath());

    // 9. The saved session, in the secure storage.
    app.secrets = createSecretStore(folder);
    app.sessions = std::make_unique<SessionStore>(*app.secrets);

    // 10. The controller, in its loading phase.
    ControllerServices services;
    services.links = app.links.get();
    services.notifications = app.notifications.get();
    services.sessions = app.sessions.get();
    services.store = app.store.get();
    services.urlOpener = &app.urlOpener;
    app.controller = std::make_unique<AppController>(services);

    // 11. The application view: the loading page is on screen from now on.
    app.view = std::make_unique<VerdanelApp>(app.controller.get(), &app.theme);
    app.view->show();
    QPointer<VerdanelApp> view = app.view.get();
    QObject::connect(app.links.get(), &DeepLinks::activationRequested, view, [view] {
        if (!view) return;
        view->showNormal();
        view->raise();
        view->activateWindow();
    });

    // 12. Restores the session or turns signed out, then releases the held-back links.
    co_await app.controller->start();
}

QCoro::Task<> startUp(Application& app, QString folder) {
    try {
        co_await startUpSteps(app, folder);
    } catch (const std::exception& e) {
        app.view.reset();
        showStartupFailure(app, QStringLiteral("No se pudo iniciar Verdanel."), QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // 1. The UI layer, before any other platform call.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verdanel"));
    QApplication::setOrganizationName(QStringLiteral("Verdanel"));

    Application app;
    // A second start hands its link (if any) to the running instance and ends here.
    app.instance = std::make_unique<SingleInstance>();
    if (app.instance->handOverOrListen(SingleInstance::linkFromArguments(QCoreApplication::arguments()))) return 0;

    // 2-3. Spanish formatting, and Qt's own texts (dialogs, standard buttons) in Spanish.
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
        return qapp.exec();
    }

    // 5-6. The database, migrated by the store.
    const QString dbPath = QDir(folder).filePath(QStringLiteral("verdanel.db"));
    try {
        app.store = LocalStore::open(dbPath);
    } catch (const std::exception& e) {
        showStartupFailure(app, QStringLiteral("No se pudo abrir la base de datos de Verdanel."),
                           dbPath + QStringLiteral("\n") + QString::fromLocal8Bit(e.what()));
        return qapp.exec();
    }

    auto started = startUp(app, folder);
    const int code = qapp.exec();
    if (app.controller) app.controller->dispose();
    app.view.reset();
    return code;
}
