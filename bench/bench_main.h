#pragma once

// What every benchmark's main() does: a Qt application object (for queued notices and the
// event loop), then Google Benchmark with the command-line options.

#include "platform/memory_tuning.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace verdanel::bench {

inline int runBenchmarks(int argc, char** argv) {
    keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace verdanel::bench
