// Set-up of the UI test executable: bundled fonts, Spanish locale, reduced motion, the kit's
// theme and style; and, before every test, the process-wide state an earlier test may have left
// behind put back, so the tests pass in any order.
#include "harness.h"

#include <QApplication>
#include <QCursor>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/gui_setup.h"
#include "support/wait.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/transition.h"

namespace verdanel::test {

ThemeManager& testTheme() {
    static ThemeManager* manager = new ThemeManager;
    manager->set(Brightness::light, Season::summer);
    manager->install();
    return *manager;
}

QPoint parkedPointer() { return {-500, -500}; }

namespace {

// Puts back what the previous test may have changed for the whole process.
class FreshState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // A drag left running would take every later press, move and release.
        if (DragController::instance().isActive()) DragController::instance().cancel();
        for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
        // The buttons QTest believes held: a press a test never released would make every
        // later QTest::mouseMove a drag.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        // The pointer off every window: a test's first hover is then a real move (one to where
        // the pointer already stands brings no event), and no widget starts out under it.
        QCursor::setPos(parkedPointer());
        TolvaMotion::setOverride(true);
        TolvaMotion::setDesktopReducedMotion(false);
        AnimationClock::install(nullptr);
        // Every test starts in the light summer theme, whatever the one before switched to.
        testTheme();
        flushEvents();
    }
};

const GuiSetupHook kUiSetup([] {
    registerBundledFonts();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    TolvaMotion::setOverride(true);
    testTheme();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
});

}  // namespace

}  // namespace verdanel::test
