// The island's live layers: the sea, the fish and sea animals, the animals, the clouds and birds.
#include "garden/diorama_fixture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <set>

using namespace verdanel;
using namespace verdanel::diorama;
using namespace verdanel::test;
using island::DioramaLight;

namespace {

enum Step { kSwell = 1, kIncoming = 2, kBeach = 3, kShoreFish = 6, kDeep = 7, kAnimals = 12, kShadows = 14, kGulls = 15, kFlock = 16, kClouds = 17 };

// Open sea everywhere, the island's centre at (50, 40) with radii 30 x 20 and the pond far away.
template <typename Edit>
HandScene sea(Edit edit, int w = 100, int h = 80) {
    return handScene({}, {}, [&](island::DioramaArt& art, island::DioramaLayout& layout) {
        layout.cx = 50, layout.cy = 40, layout.rx = 30, layout.ry = 20;
        layout.pond = QPoint(5000, 5000);
        art.openWater = std::vector<uint8_t>(art.indices.size(), 1);
        edit(art, layout);
    }, w, h);
}
HandScene sea() {
    return sea([](auto&, auto&) {});
}

RecordingSink frame(Scene& s, double t, PainterSpec spec = {.animate = true}) {
    spec.scene = &s;
    if (spec.frame.empty()) spec.frame = Frame{2, QPointF(0, 0)};
    RecordingSink sink;
    DioramaPainter(spec).paint(sink, QSizeF(200, 160), t);
    return sink;
}

std::vector<RecordingSink::Call> of(const RecordingSink& sink, int step) {
    std::vector<RecordingSink::Call> out;
    for (const auto& c : sink.calls)
        if (c.step == step) out.push_back(c);
    return out;
}

uint32_t colour(Scene& s, const char* key, DioramaLight light = DioramaLight::dia) {
    return s.art().color(QString::fromLatin1(key), light);
}

QPointF centre(const std::vector<RecordingSink::Call>& calls) {
    QPointF sum;
    for (const auto& c : calls) sum += c.rect.topLeft();
    return calls.empty() ? sum : sum / double(calls.size());
}

// ---- sea

TEST(IslandSea, FieldFramesAndCrossFade) {
    HandScene s = sea();
    // Still: frame 0 only, whatever the clock.
    RecordingSink still = frame(*s, 7.3, {.animate = false});
    ASSERT_EQ(still.calls[1].kind, RecordingSink::Call::image);
    EXPECT_EQ(still.calls[2].rect, QRectF(0, 0, 200, 160));  // the island comes next
    EXPECT_TRUE(s->hasSeaField(0));
    EXPECT_FALSE(s->hasSeaField(14));
    EXPECT_TRUE(of(still, kSwell).empty() && of(still, kIncoming).empty() && of(still, kBeach).empty());
    // At t = 1.25: frame 2, and frame 3 over it at half opacity, into the same rectangle.
    RecordingSink moving = frame(*s, 1.25);
    const auto& under = moving.calls[1];
    const auto& over = moving.calls[2];
    ASSERT_EQ(over.kind, RecordingSink::Call::image);
    EXPECT_EQ(under.opacity, 1);
    EXPECT_EQ(over.opacity, 0.5);
    EXPECT_EQ(under.rect, over.rect);
    EXPECT_TRUE(s->hasSeaField(2) && s->hasSeaField(3));
    // The field's cells reach one cell beyond the view on the top and left, two on the right and
    // bottom, and are drawn centred on their cells: (4 * -1 + 2) * 2 = -4.
    EXPECT_EQ(under.rect, QRectF(QPointF(-4, -4), QPointF((4 * (25 + 2) + 2) * 2, (4 * (20 + 2) + 2) * 2)));
}

// The canvas blends the two small fields and enlarges the blend once: the picture is the one of
// drawing both fields smoothly (but for the blend's rounding), at every fade and on a high-density
// screen, and the plain part is left alone. The view's fill given before it shows only around the
// field and in the plain part, on a canvas image as on one that is not an image of its own.
TEST(IslandSea, TheCanvasFieldIsTheSmoothPictureOfBothFields) {
    QImage under(12, 9, QImage::Format_ARGB32_Premultiplied), over(12, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            under.setPixel(x, y, qRgb(20 * x, 25 * y, 90));
            over.setPixel(x, y, qRgb(200 - 15 * x, 40, 20 * y));
        }
    const QRgb fill = qRgb(255, 0, 255);
    // Past every side of the canvas, and inside it with no pixel centre on an edge.
    for (const QRectF target : {QRectF(-3.5, -2.25, 96, 72), QRectF(10.3, 8.6, 50.5, 40.2)})
        for (const bool pixmap : {false, true})
            for (const double dpr : {1.0, 2.0})
                for (const double fade : {0.0, 0.3, 0.5, 1.0}) {
                    SCOPED_TRACE(testing::Message() << "target " << target.x() << " pixmap " << pixmap << " dpr " << dpr
                                                    << " fade " << fade);
                    const auto canvas = [&](QRgb colour) {
                        QImage image(int(80 * dpr), int(60 * dpr), QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(dpr);
                        image.fill(colour);
                        return image;
                    };
                    QImage expected = canvas(fill), got = canvas(qRgb(0, 0, 0));
                    {
                        QPainter p(&expected);
                        p.setRenderHint(QPainter::SmoothPixmapTransform);
                        p.drawImage(target, under);
                        p.setOpacity(fade);
                        p.drawImage(target, over);
                    }
                    const auto draw = [&](QPaintDevice* device) {
                        QPainter p(device);
                        diorama::PainterSink sink(p);
                        sink.fillView(QRectF(0, 0, 80, 60), fill);
                        sink.seaField(target, under, fade > 0 ? &over : nullptr, fade, QRectF(30, 20, 20, 20));
                    };
                    if (pixmap) {
                        QPixmap canvasPixmap = QPixmap::fromImage(got);
                        canvasPixmap.setDevicePixelRatio(dpr);
                        draw(&canvasPixmap);
                        got = canvasPixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    } else {
                        draw(&got);
                    }
                    ASSERT_EQ(got.size(), expected.size());
                    int worst = 0;
                    for (int y = 0; y < got.height(); ++y)
                        for (int x = 0; x < got.width(); ++x) {
                            const QPoint at(x, y);
                            if (QRect(int(31 * dpr), int(21 * dpr), int(18 * dpr), int(18 * dpr)).contains(at)) {
                                EXPECT_EQ(got.pixel(at), fill) << x << "," << y;  // the plain part
                                continue;
                            }
                            const QRgb a = got.pixel(at), b = expected.pixel(at);
                            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                              std::abs(qBlue(a) - qBlue(b))});
                        }
                    EXPECT_LE(worst, 3);
                }
}

// A still image (the island picture) kept enlarged between frames is the picture of drawing it
// straight: at a fractional place, partly outside the view, on a high-density screen, on the first
// frame and the next ones, and again once the image changes.
TEST(IslandCanvas, AStillImageKeptEnlargedIsThePictureOfDrawingIt) {
    QImage art(23, 17, QImage::Format_ARGB32_Premultiplied);
    const auto paintArt = [&](int shift) {
        for (int y = 0; y < art.height(); ++y)
            for (int x = 0; x < art.width(); ++x)
                art.setPixel(x, y, (x + y + shift) % 5 == 0 ? qRgba(0, 0, 0, 0) : qPremultiply(qRgba(11 * x, 13 * y, 40 * shift, 100 + 7 * x)));
    };
    const QRectF view(0, 0, 64, 48);
    const QRectF target(-7.5, 5.25, 69, 51);  // three canvas pixels to an art pixel, past the right and bottom
    for (const double dpr : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "dpr " << dpr);
        const auto canvas = [&] {
            QImage image(int(64 * dpr), int(48 * dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(qRgb(30, 90, 160));
            return image;
        };
        for (const int shift : {1, 2}) {
            paintArt(shift);
            for (int frame = 0; frame < 2; ++frame) {
                QImage expected = canvas(), got = canvas();
                {
                    QPainter p(&expected);
                    p.drawImage(target, art);
                }
                {
                    QPainter p(&got);
                    diorama::PainterSink sink(p);
                    sink.still(target, art, view);
                }
                EXPECT_TRUE(got == expected) << "shift " << shift << " frame " << frame;
            }
        }
    }
}

TEST(IslandSea, FieldEvictionAndPlainSeaNearTheIsland) {
    HandScene s = sea();
    for (int k = 0; k < 4; ++k) s->seaField(k, 0, 0, 30, 25, DioramaLight::dia);
    EXPECT_EQ(s->seaFieldImages(), 4);  // up to three, nothing goes
    s->seaField(4, 0, 0, 30, 25, DioramaLight::dia);
    EXPECT_EQ(s->seaFieldImages(), 2);  // frames 3 and 4 stay
    EXPECT_TRUE(s->hasSeaField(3) && s->hasSeaField(4) && !s->hasSeaField(2));
    s->seaField(5, 0, 0, 30, 25, DioramaLight::dia);
    s->seaField(6, 0, 0, 30, 25, DioramaLight::dia);
    s->seaField(7, 1, 0, 30, 25, DioramaLight::dia);  // another rectangle: the old ones go
    EXPECT_EQ(s->seaFieldImages(), 1);
    // A frame made ahead in slices is the same picture as one made at once.
    HandScene other = sea();
    other->prepareSeaField(9, 0, 0, 30, 25, DioramaLight::noche, 0.4);
    other->prepareSeaField(9, 0, 0, 30, 25, DioramaLight::noche, 0.7);
    EXPECT_EQ(other->seaField(9, 0, 0, 30, 25, DioramaLight::noche), s->seaField(9, 0, 0, 30, 25, DioramaLight::noche));
    // Around the island the field is the plain sea; far out it varies.
    const QImage& image = s->seaField(9, 0, 0, 30, 25, DioramaLight::noche);
    EXPECT_EQ(image.pixel(12, 10) | 0xFF000000u, colour(*s, "sea1", DioramaLight::noche));
    std::set<QRgb> far;
    for (int x = 0; x < 30; ++x) far.insert(image.pixel(x, 24));
    EXPECT_GT(far.size(), 3u);
}

TEST(IslandSea, GlintsOnlyInEveryThirdCellAndNeverFaint) {
    for (const auto& [ci, cj, holds] : std::vector<std::tuple<int, int, bool>>{{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 1, true}, {2, 2, true}, {2, 1, false}}) {
        const uint32_t h = (uint32_t(ci) * 19349663u ^ uint32_t(cj) * 73856093u) & 0x7FFFFFFFu;
        EXPECT_EQ(h % 3 == 0, holds) << ci << "," << cj;
    }
    // A wide sea outside the art: every glint and spark pixel drawn is at alpha 6 or more and lies
    // in or just after a cell whose hash is a multiple of 3.
    HandScene s = sea([](auto&, auto&) {}, 1, 1);
    int drawn = 0;
    for (double t = 0; t < 14; t += 0.1) {
        RecordingSink sink = frame(*s, t);
        for (const auto& c : of(sink, kSwell)) {
            ++drawn;
            EXPECT_GE(int(c.argb >> 24), 6);
            bool fromGlintCell = false;
            for (int dj = -1; dj <= 0; ++dj) {
                const int cj = int(std::floor(c.rect.x() / 46)) + dj, ci = int(std::floor(c.rect.y() / 28));
                const uint32_t h = (uint32_t(ci) * 19349663u ^ uint32_t(cj) * 73856093u) & 0x7FFFFFFFu;
                fromGlintCell = fromGlintCell || h % 3 == 0;
            }
            EXPECT_TRUE(fromGlintCell) << c.rect.x() << "," << c.rect.y();
        }
    }
    EXPECT_GT(drawn, 0);
    // Where the art's own open-water mask says land, no glint.
    HandScene land = sea([](island::DioramaArt& art, auto&) { art.openWater->assign(art.indices.size(), 0); }, 400, 300);
    for (double t = 0; t < 14; t += 0.5)
        for (const auto& c : of(frame(*land, t), kSwell)) EXPECT_FALSE(c.rect.x() >= 2 && c.rect.x() < 100 && c.rect.y() >= 0 && c.rect.y() < 80);
}

TEST(IslandSea, WavesOnlyAtEvenShorePointsAndTheBeachWash) {
    HandScene s = sea([](island::DioramaArt& art, auto&) {
        art.shore = {{20, 20, 0.0}, {80, 60, 0.0}};
        art.beach = {QPoint(0, 70)};
    });
    bool nearFirst = false;
    for (double t = 0; t < 7; t += 0.25)
        for (const auto& c : of(frame(*s, t), kIncoming)) {
            EXPECT_LT(c.rect.x(), 40);  // never near the odd point (80, 60)
            nearFirst = true;
        }
    EXPECT_TRUE(nearFirst);
    // Wash heights: nothing at a trough, round(5.5) = 6 at the crest of the strongest column.
    for (const auto& [wave, strength, height] :
         std::vector<std::tuple<double, double, int>>{{1, 5.5, 6}, {1, 2.5, 3}, {0, 5.5, 0}, {-0.3, 5.5, 0}, {0.5, 2.5, 1}})
        EXPECT_EQ(DioramaPainter::washHeight(wave, strength), height) << wave << " " << strength;
    // Column 0 at a deep trough (sin d = -1): no wash, foam edge or wet band up the sand; only
    // the incoming lines below the beach line may show.
    const double trough = 1.5 * std::numbers::pi / 0.32;
    for (const auto& c : of(frame(*s, trough), kBeach)) EXPECT_GE(c.rect.y(), 72) << c.rect.y();
    // At a crest the wash runs up from the beach line.
    const double crest = 0.5 * std::numbers::pi / 0.32;
    const auto washed = of(frame(*s, crest), kBeach);
    EXPECT_TRUE(std::any_of(washed.begin(), washed.end(), [](const auto& c) { return c.rect.y() == 70 && (c.argb >> 24) == 0x9A; }));
}

// ---- fish and sea animals

TEST(IslandSea, LargeAnimalByCycle) {
    HandScene s = sea([](auto&, auto&) {}, 1, 1);  // all open water
    const double shown = 0.78 * 68;
    EXPECT_TRUE(of(frame(*s, 0), kDeep).empty());  // the whale fades in from nothing
    EXPECT_FALSE(of(frame(*s, 2), kDeep).empty());
    for (double t : {53.1, 60.0, 67.9, 68 + 53.1}) EXPECT_TRUE(of(frame(*s, t), kDeep).empty()) << t;
    const uint32_t fin = colour(*s, "st1");
    struct Case {
        int cycle;
        bool fromRight, front;
        int kind;  // 0 whale, 1 dolphins, 2 shark
    };
    for (const Case& c : std::vector<Case>{{0, false, true, 0}, {1, true, true, 1}, {2, false, false, 2}, {3, true, false, 0}}) {
        const double start = 68.0 * c.cycle + 0.2 * shown, end = 68.0 * c.cycle + 0.8 * shown;
        const auto early = of(frame(*s, start), kDeep), late = of(frame(*s, end), kDeep);
        ASSERT_FALSE(early.empty()) << c.cycle;
        EXPECT_EQ(centre(early).x() > 50, c.fromRight) << c.cycle;
        EXPECT_EQ(centre(late).x() > 50, !c.fromRight) << c.cycle;
        EXPECT_EQ(centre(early).y() > 40, c.front) << c.cycle;
        const bool finned = std::any_of(early.begin(), early.end(), [&](const auto& p) { return p.argb == fin; });
        EXPECT_EQ(finned, c.kind == 2) << c.cycle;
        if (c.kind == 0) EXPECT_GT(early.size(), 100u);
        if (c.kind == 1) EXPECT_LT(early.size(), 60u);
    }
    // The whale's back shows while m > 0.2 and its blow while m > 0.55 (tau around 0.34).
    const uint32_t back = colour(*s, "st1") & 0xFFFFFF, white = colour(*s, "white") & 0xFFFFFF;
    auto parts = [&](double tau) {
        const auto calls = of(frame(*s, tau * shown), kDeep);
        const bool b = std::any_of(calls.begin(), calls.end(), [&](const auto& p) { return (p.argb & 0xFFFFFF) == back; });
        const bool w = std::any_of(calls.begin(), calls.end(), [&](const auto& p) { return (p.argb & 0xFFFFFF) == white; });
        return std::make_pair(b, w);
    };
    EXPECT_EQ(parts(0.34), std::make_pair(true, true));
    EXPECT_EQ(parts(0.34 + 0.09), std::make_pair(true, false));
    EXPECT_EQ(parts(0.34 + 0.11), std::make_pair(false, false));
}

TEST(IslandSea, FishOnlyInOpenWaterAndAlwaysBeyondTheArt) {
    HandScene open = sea();
    EXPECT_FALSE(of(frame(*open, 3), kShoreFish).empty());
    HandScene land = sea([](island::DioramaArt& art, auto&) { art.indices.assign(art.indices.size(), uint8_t(art.palette.index("g3"))); });
    EXPECT_TRUE(of(frame(*land, 3), kShoreFish).empty());
    // The pond and its margin hold no fish either.
    HandScene pond = sea([](auto&, island::DioramaLayout& layout) { layout.pond = QPoint(50, 40); }, 100, 80);
    const auto inPond = of(frame(*pond, 3), kShoreFish);
    EXPECT_LT(inPond.size(), of(frame(*open, 3), kShoreFish).size());
    // A tiny art of land: the schools swim around it, outside the raster, and are drawn.
    HandScene tiny = sea([](island::DioramaArt& art, auto&) { art.indices.assign(art.indices.size(), uint8_t(art.palette.index("g3"))); }, 4, 4);
    EXPECT_FALSE(of(frame(*tiny, 3), kShoreFish).empty());
}

// ---- animals

TEST(IslandAnimals, DepthEdgesHoverAndStillPoses) {
    auto scene = [](bool wall) {
        return sea([wall](island::DioramaArt& art, auto&) {
            art.animals = {{"gallinas", 30, 40, 0.3, false, 6}, {"patos", 70, 40, 1.0, true, 8}, {"gato", -30, 20, 0.0, false, 4}};
            auto& depth = art.depth();
            if (wall)  // something standing on row 60 in front of the hen
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 50; ++x) depth[size_t(y) * 100 + size_t(x)] = 60;
        });
    };
    HandScene open = scene(false), hidden = scene(true);
    auto inHenArea = [](const RecordingSink::Call& c) { return c.rect.x() >= 0 && c.rect.x() < 50; };
    const auto all = of(frame(*open, 0, {.animate = false}), kAnimals);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), inHenArea));
    // Still: the time-0 poses whatever the clock, and no wake behind the duck.
    const auto later = of(frame(*open, 9.7, {.animate = false}), kAnimals);
    ASSERT_EQ(all.size(), later.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].rect, later[i].rect);
    const uint32_t foam = colour(*open, "foam");
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const auto& c) { return c.argb == foam; }));
    // The cat beyond the left edge is drawn.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& c) { return c.rect.x() < 0; }));
    // Behind a greater depth: sprite, shadow and hover outline all hidden.
    const auto behind = of(frame(*hidden, 0, {.hoverKey = "animal:0", .animate = false}), kAnimals);
    EXPECT_TRUE(std::none_of(behind.begin(), behind.end(), inHenArea));
    // The hover outline rings its own animal only.
    const uint32_t glow = colour(*open, "glow1");
    for (int i : {0, 1}) {
        const auto hovered = of(frame(*open, 0, {.hoverKey = QStringLiteral("animal:%1").arg(i), .animate = false}), kAnimals);
        std::vector<RecordingSink::Call> ring;
        std::copy_if(hovered.begin(), hovered.end(), std::back_inserter(ring), [&](const auto& c) { return c.argb == glow; });
        ASSERT_FALSE(ring.empty());
        for (const auto& c : ring) EXPECT_EQ(c.rect.x() < 50, i == 0) << i;
    }
    const auto obra = of(frame(*open, 0, {.hoverKey = "obra:casa", .animate = false}), kAnimals);
    EXPECT_EQ(obra.size(), all.size());
}

// ---- clouds and birds

TEST(IslandSky, CloudWidthsAndShapes) {
    const std::vector<int> widths{65, 43, 93, 33, 78, 55};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Scene::cloudSize(i), widths[size_t(i)]);
        EXPECT_EQ(&Scene::cloudShape(i), &Scene::cloudShape(i));  // made once
        EXPECT_GT(Scene::cloudShape(i).height, 3);
    }
    EXPECT_EQ(Scene::cloudSize(8), 93);
    HandScene s = sea();
    const QImage& lit = s->cloud(2, false, DioramaLight::dia);
    EXPECT_EQ(lit.width(), 93);
    EXPECT_EQ(&lit, &s->cloud(2, false, DioramaLight::dia));
    int opaque = 0;
    for (int y = 0; y < lit.height(); ++y)
        for (int x = 0; x < lit.width(); ++x) {
            const int a = qAlpha(lit.pixel(x, y));
            EXPECT_TRUE(a == 0 || (a >= 32 && a <= 180));
            opaque += a > 0;
        }
    EXPECT_GT(opaque, lit.width() * 4);
}

TEST(IslandSky, ByNightAndFlockCycles) {
    HandScene s = sea();
    auto images = [](const std::vector<RecordingSink::Call>& calls) { return calls.size(); };
    RecordingSink night = frame(*s, 5, {.light = DioramaLight::noche, .animate = true});
    const auto shadows = of(night, kShadows), clouds = of(night, kClouds);
    ASSERT_EQ(images(shadows), 6u);
    ASSERT_EQ(images(clouds), 6u);
    EXPECT_DOUBLE_EQ(shadows[0].rect.x() - clouds[0].rect.x(), 12.5);
    EXPECT_DOUBLE_EQ(shadows[0].rect.y() - clouds[0].rect.y(), 57.5);
    EXPECT_TRUE(of(night, kGulls).empty());
    const uint32_t cloud1 = colour(*s, "cloud1", DioramaLight::noche);
    const auto birds = of(night, kFlock);
    ASSERT_FALSE(birds.empty());
    EXPECT_TRUE(std::all_of(birds.begin(), birds.end(), [&](const auto& c) { return c.argb == cloud1 || (c.argb >> 24) == 80; }));
    RecordingSink day = frame(*s, 5);
    EXPECT_EQ(of(day, kGulls).size(), 2u * (7 + 1));
    EXPECT_DOUBLE_EQ(of(day, kShadows)[0].rect.x() - of(day, kClouds)[0].rect.x(), 10);
    // Every 38 s one flock crosses in the first 22 s: the same birds all through, then none.
    for (int k : {0, 1, 5}) {
        const size_t first = of(frame(*s, 38.0 * k + 1), kFlock).size();
        EXPECT_EQ(first % 6, 0u);
        EXPECT_GE(first, 12u);
        EXPECT_LE(first, 48u);
        EXPECT_EQ(of(frame(*s, 38.0 * k + 15), kFlock).size(), first) << k;
        for (double t : {22.0, 30.0, 37.9}) EXPECT_TRUE(of(frame(*s, 38.0 * k + t), kFlock).empty()) << k << " " << t;
    }
    // Cloud positions stay within their lanes' range.
    for (double t : {0.0, 100.0, 1000.0, 12345.6})
        for (const auto& c : of(frame(*s, t), kClouds)) {
            EXPECT_GE(c.rect.x(), -c.rect.width() - 60);
            EXPECT_LE(c.rect.x(), 100 + 60);
        }
}

}  // namespace
