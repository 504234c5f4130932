#pragma once

// The main of the benchmarks that build widgets: the offscreen platform unless one is set, the
// bundled fonts, no animations, the installed theme, and Madrid's time zone, as the screens use.

#include "platform/memory_tuning.h"

#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace verdanel::bench {

// The fixture of a widget benchmark: made on first use and released while the application still
// exists (a function-local static would outlive it and take its widgets down after it).
template <class Fixture>
Fixture& widgetFixture() {
    static Fixture* made = nullptr;
    if (!made) {
        made = new Fixture;
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
}

inline int runWidgetBenchmarks(int argc, char** argv) {
    keepFreedMemoryForReuse();
    qputenv("TZ", "Europe/Madrid");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBundledFonts();
    TolvaMotion::setOverride(true);
    ThemeManager theme;
    theme.install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace verdanel::bench
