#pragma once

// The main of the benchmarks that build widgets: the offscreen platform unless one is set, the
// bundled fonts, no animations, the installed theme, and Madrid's time zone, as the screens use.

#include "platform/memory_tuning.h"

#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QList>
#include <functional>
#include <benchmark/benchmark.h>

namespace verdanel::bench {

// Work that must run while the application still lives, once the benchmarks are done: a fixture
// that holds widgets releases them here rather than after the application is gone.
inline QList<std::function<void()>>& atWidgetBenchmarksEnd() {
    static QList<std::function<void()>> work;
    return work;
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
    for (const auto& work : atWidgetBenchmarksEnd()) work();
    return 0;
}

}  // namespace verdanel::bench
