// The live island's costs on the largest island (80 trees, every work and animal, five bottles,
// winter). Budgets (Release): a scene switch (layout, paint, the first light's image) in at most
// 200 ms; a frame at 1920 x 1080 with every live layer at most 5 ms median and 8 ms p95; a hit
// test at most 50 us.

#include <benchmark/benchmark.h>
#include "garden/model/tree_species.h"
#include "garden/scene/frame_painter.h"
#include "garden/scene/hit_test.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <chrono>

using namespace verdanel;
using namespace verdanel::diorama;

namespace {

KindValues pairs(const QJsonValue& v) {
    KindValues out;
    for (const QJsonValue& e : v.toArray()) out.append({e.toArray().at(0).toString(), e.toArray().at(1).toInt()});
    return out;
}

// The scene inputs of the "max" island fixture.
GardenSceneInputs maxIsland() {
    QFile f(QStringLiteral(VERDANEL_SOURCE_DIR "/tests/garden/fixtures/max.json"));
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    static const QStringList stages{"seed", "sprout", "seedling", "sapling", "young", "tree", "complete", "harvested"};
    GardenSceneInputs in;
    for (const QJsonValue& v : o.value("plants").toArray()) {
        const QJsonObject p = v.toObject();
        GardenPlant plant;
        plant.id = p.value("id").toString();
        plant.name = plant.id;
        plant.stage = PlantStage(std::max<qsizetype>(0, stages.indexOf(p.value("stage").toString())));
        plant.species = speciesByKey(p.value("species").toString());
        plant.dormant = p.value("dormant").toBool();
        plant.thirsty = p.value("thirsty").toBool();
        in.plants.append(plant);
    }
    in.ambience = {Season::winter, o.value("christmas").toBool()};
    in.extras.bottles = o.value("bottles").toInt();
    in.extras.spots = pairs(o.value("spots"));
    in.extras.animals = pairs(o.value("animals"));
    in.extras.obraLevels = pairs(o.value("obraLevels"));
    for (const QJsonValue& v : o.value("andamios").toArray())
        in.extras.andamios.append({v.toArray().at(0).toString(), v.toArray().at(1).toInt(), v.toArray().at(2).toInt()});
    for (const QJsonValue& v : o.value("adornos").toArray()) in.extras.adornos.append(v.toString());
    in.extras.expeditionAway = o.value("expeditionAway").toBool();
    for (const QJsonValue& v : o.value("hidden").toArray()) in.hidden.append(v.toString());
    return in;
}

Scene& maxScene() {
    static std::unique_ptr<Scene> scene = Scene::build(maxIsland());
    return *scene;
}

void BM_SceneSwitch(benchmark::State& state) {
    const GardenSceneInputs in = maxIsland();
    for (auto _ : state) {
        auto scene = Scene::build(in);
        benchmark::DoNotOptimize(scene->image(DioramaLight::dia).constBits());
    }
}
BENCHMARK(BM_SceneSwitch)->Unit(benchmark::kMillisecond);

// One frame at 1920 x 1080 with the garden's insets, motion on, the clock moving 50 ms a frame;
// the light and the hover outline given by the argument (0 day, 1 night with a hovered work).
void BM_Frame1080(benchmark::State& state) {
    Scene& scene = maxScene();
    const QSize size(1920, 1080);
    const QMarginsF insets(24, 148, 408, 48);
    const Frame frame = Frame::of(QSizeF(size), scene.layout(), insets, 0, {}, 1);
    const bool night = state.range(0) == 1;
    PainterSpec spec{&scene, night ? DioramaLight::noche : DioramaLight::dia, frame,
                     scene.layout().plants.front().plant.id, night ? std::optional<QString>("obra:casa") : std::nullopt,
                     Season::winter, true};
    DioramaPainter painter(spec);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    double t = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPainter p(&target);
        PainterSink sink(p);
        painter.paint(sink, QSizeF(size), t);
        p.end();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        t += 0.05;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}
BENCHMARK(BM_Frame1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Hit tests over a grid of the island's view at the third zoom level, every kind answering.
void BM_HitAt(benchmark::State& state) {
    Scene& scene = maxScene();
    const Frame frame = Frame::of(QSizeF(1920, 1080), scene.layout(), QMarginsF(24, 148, 408, 48), 2, {}, 1);
    std::vector<QPointF> points;
    for (int y = 0; y < 1080; y += 37)
        for (int x = 0; x < 1920; x += 41) points.push_back(QPointF(x, y));
    const HitOptions options{true, true, true, 12.5, true};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hitAt(points[i], frame, scene, options));
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_HitAt)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
