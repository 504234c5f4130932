// Set-up of the UI test executable: bundled fonts, Spanish locale, reduced motion, the kit's
// theme and style.
#include "harness.h"

#include <QLocale>

#include "support/gui_setup.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"

namespace verdanel::test {

ThemeManager& testTheme() {
    static ThemeManager* manager = new ThemeManager;
    manager->set(Brightness::light, Season::summer);
    manager->install();
    return *manager;
}

namespace {

const GuiSetupHook kUiSetup([] {
    registerBundledFonts();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    TolvaMotion::setOverride(true);
    testTheme();
});

}  // namespace

}  // namespace verdanel::test
