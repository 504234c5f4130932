// gtest main for UI tests: the application's own application object on the offscreen platform,
// the Madrid time zone, reduced motion on. Layers that need more set-up (fonts, theme) register it through
// verdanel::test::guiSetupHooks() from a static initialiser in their own test files.
#include "ui/kit/guarded_application.h"

#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>

#include "support/gui_setup.h"

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VERDANEL_REDUCED_MOTION", "1", 1);
    verdanel::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("verdanel-tests"));
    ::testing::InitGoogleMock(&argc, argv);
    for (const auto& hook : verdanel::test::guiSetupHooks()) hook();
    return RUN_ALL_TESTS();
}
