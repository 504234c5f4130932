// The island raster's costs. Budgets (Release): the night picture of a 744 x 483 island with 40
// glows in at most 8 ms; a layout of 0, 12 or 80 plants in at most 5 ms; the empty island painted in
// at most 40 ms (with its house, pier and rowboat); the largest island (80 trees, every work) in at
// most 150 ms. The typical island, a whole tree sheet (294 portraits: 14 species x 7 levels x plain,
// dormant, dimmed), the works of the largest island alone and one work portrait are measured.

#include "bench_main.h"
#include "garden/island/obra_portrait.h"
#include "garden/island/painter.h"
#include "garden/island/tree_portrait.h"
#include "garden/island_fixture.h"
#include "garden/model/tree_species.h"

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

void BM_Layout(benchmark::State& state) {
    QList<GardenPlant> plants;
    for (int i = 0; i < state.range(0); ++i) {
        GardenPlant p;
        p.id = QStringLiteral("proyecto-%1").arg(i);
        p.stage = PlantStage(i % 8);
        p.species = speciesByKey("roble");
        plants.append(p);
    }
    OrderedMap<QString, int> spots;
    for (auto _ : state) {
        DioramaLayout layout(plants, 3, spots);
        benchmark::DoNotOptimize(layout.plants.data());
    }
}
BENCHMARK(BM_Layout)->Arg(0)->Arg(12)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state, const char* fixture) {
    const auto world = fixtures::loadWorld(QString::fromLatin1(fixture));
    for (auto _ : state) {
        DioramaArt art = paintDiorama(*world);
        benchmark::DoNotOptimize(art.indices.data());
    }
}
BENCHMARK_CAPTURE(BM_Paint, empty, "empty")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paint, typical, "typical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paint, max, "max")->Unit(benchmark::kMillisecond);

// The works of the largest island alone (every work at its top level, two scaffolds, snow), queued
// and drawn again and again on one painter without terrain, trees or bottles: the dispatcher's share
// of a paint, without the painter's buffers.
void BM_Works(benchmark::State& state) {
    const auto world = fixtures::loadWorld(QStringLiteral("max"));
    Painter painter(*world);
    for (auto _ : state) {
        painter.queue.clear();
        painter._obras();
        painter.drainQueue();
        benchmark::DoNotOptimize(painter.art.indices.data());
    }
}
BENCHMARK(BM_Works)->Unit(benchmark::kMillisecond);

void BM_TreeSheet(benchmark::State& state) {
    for (auto _ : state) {
        auto cells = fixtures::paintTreeSheet(Season::winter);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_TreeSheet)->Unit(benchmark::kMillisecond);

// One finished portrait, as the garden's portrait cache asks for it.
void BM_TreePortrait(benchmark::State& state) {
    const TreeSpecies& species = speciesByKey("roble");
    for (auto _ : state) {
        DioramaArt art = paintTreePortrait(species, 5, false, true, Season::summer);
        benchmark::DoNotOptimize(art.indices.data());
    }
}
BENCHMARK(BM_TreePortrait)->Unit(benchmark::kMicrosecond);

// One work portrait, as the market's portrait cache asks for it: the largest house.
void BM_ObraPortrait(benchmark::State& state) {
    for (auto _ : state) {
        DioramaArt art = paintObraPortrait(QStringLiteral("casa"), 4, Season::summer);
        benchmark::DoNotOptimize(art.indices.data());
    }
}
BENCHMARK(BM_ObraPortrait)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
