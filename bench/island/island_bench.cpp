// The island raster's costs. Budgets (Release): the night picture of a 744 x 483 island with 40
// glows in at most 8 ms.

#include "bench_main.h"
#include "garden/island/painter.h"

using namespace verdanel;
using namespace verdanel::island;

namespace {

void BM_PixelsNight(benchmark::State& state) {
    Painter painter(744, 483, Season::autumn, kIslandSeed, false);
    // A varied picture: every base colour somewhere, 40 lights of several sizes.
    for (size_t i = 0; i < painter.art.indices.size(); ++i) painter.art.indices[i] = uint8_t((i * 7 + i / 744) % 111);
    for (int g = 0; g < 40; ++g) painter.art.glows.push_back({30 + (g * 97) % 690, 20 + (g * 53) % 440, 4 + g % 9});
    for (auto _ : state) {
        auto px = painter.art.pixels(DioramaLight::noche);
        benchmark::DoNotOptimize(px.data());
    }
}
BENCHMARK(BM_PixelsNight)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
