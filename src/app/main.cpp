// The entry point: builds the long-lived services in a fixed order, creates the one controller,
// puts the application view on screen and then starts the controller.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <QVBoxLayout>
#include <memory>

using namespace verdanel;

namespace {

// A start-up step that failed, named on screen instead of the application.
QWidget* startupFailure(const QString& step, const QString& detail) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Verdanel"));
    window->resize(640, 240);
    window->move(10, 10);
    auto* layout = new QVBoxLayout(window);
    auto* text = new QLabel(step + QStringLiteral("\n\n") + detail, window);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    // 1. The UI layer, before any other platform call.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verdanel"));
    QApplication::setOrganizationName(QStringLiteral("Verdanel"));
    QApplication::setQuitOnLastWindowClosed(true);

    // 2-3. Spanish formatting, and Qt's own texts (dialogs, standard buttons) in Spanish.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    registerBundledFonts();
    ThemeManager theme;
    theme.install();

    // 4. The application-support folder of this user.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        startupFailure(QStringLiteral("No se pudo crear la carpeta de datos de Verdanel."), folder)->show();
        return app.exec();
    }

    // 5-6. The database, migrated by the store.
    const QString dbPath = QDir(folder).filePath(QStringLiteral("verdanel.db"));
    std::unique_ptr<LocalStore> store;
    try {
        store = LocalStore::open(dbPath);
    } catch (const std::exception& e) {
        startupFailure(QStringLiteral("No se pudo abrir la base de datos de Verdanel."),
                       dbPath + QStringLiteral("\n") + QString::fromLocal8Bit(e.what()))
            ->show();
        return app.exec();
    }

    // 7-9. Notifications, deep links (held back until the controller is ready) and the saved
    // session join here as the services are built; without them the application starts signed out
    // and receives no links or notification taps.
    ControllerServices services;
    services.store = store.get();

    // 10. The controller, in its loading phase.
    AppController controller(services);

    // 11. The application view: the loading page is on screen from now on.
    VerdanelApp view(&controller, &theme);
    view.show();

    // 12. Restores the session or turns signed out, then releases the held-back links.
    auto started = controller.start();

    const int code = app.exec();
    controller.dispose();
    return code;
}
