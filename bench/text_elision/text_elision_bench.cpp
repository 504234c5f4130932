// Titles made of one long word (a pasted link, a row of symbols) cut to their line: the cut of one
// word of 1k, 20k and 1M UTF-16 units to a 320-pixel line, alone and as a painted two-line title
// (kit text drawing and the hashtag text widget), with the bundled fonts on the offscreen platform.
#include "ui/kit/controls.h"
#include "ui/kit/tolva_type.h"

#include "widget_bench_main.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace verdanel;

namespace {

constexpr double kWidth = 320;

// A link of `units` units, with a colour emoji every 12 (each costs a glyph decoded when shaped)
// unless `plain`.
QString longWord(qsizetype units, bool plain = false) {
    QString word = QStringLiteral("https://ejemplo.es/?q=ñandú&<b>");
    while (word.size() < units) word += plain ? QStringLiteral("%C3%B1-_|xyz") : QStringLiteral("🌱%C3%B1-_|x");
    word.truncate(units);
    if (word.back().isHighSurrogate()) word.chop(1);
    return word;
}

// elideLongWords over "Leer <word> #casa".
void BM_ElideOneWord(benchmark::State& state) {
    const QString text = QStringLiteral("Leer ") + longWord(state.range(0)) + QStringLiteral(" #casa");
    const QList<TextRun> runs = hashtagSpansOf(text, Brightness::light);
    const QFont font = TolvaType::titleStyle(Qt::black, 16).font;
    for (auto _ : state) benchmark::DoNotOptimize(elideLongWords(text, runs, font, kWidth).text.size());
    state.counters["units"] = double(state.range(0));
}
BENCHMARK(BM_ElideOneWord)->Arg(1000)->Arg(20000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same without emoji.
void BM_ElideOnePlainWord(benchmark::State& state) {
    const QString text = QStringLiteral("Leer ") + longWord(state.range(0), true) + QStringLiteral(" #casa");
    const QList<TextRun> runs = hashtagSpansOf(text, Brightness::light);
    const QFont font = TolvaType::titleStyle(Qt::black, 16).font;
    for (auto _ : state) benchmark::DoNotOptimize(elideLongWords(text, runs, font, kWidth).text.size());
    state.counters["units"] = double(state.range(0));
}
BENCHMARK(BM_ElideOnePlainWord)->Arg(1000)->Arg(20000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A hashtag text widget of two lines showing the word, laid out and painted (nothing kept between runs).
void BM_PaintHashtagText(benchmark::State& state) {
    const QString text = QStringLiteral("Leer ") + longWord(state.range(0)) + QStringLiteral(" #casa");
    QImage image(int(kWidth), 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        HashtagText widget(text);
        widget.setTextStyle(TolvaType::titleStyle(Qt::black, 16));
        widget.setMaxLines(2);
        widget.resize(int(kWidth), widget.heightForWidth(int(kWidth)));
        widget.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["units"] = double(state.range(0));
}
BENCHMARK(BM_PaintHashtagText)->Arg(1000)->Arg(20000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The kit's text drawing of the word on one line (a new width each time, so the laid lines it
// keeps are never reused).
void BM_DrawTextOneLine(benchmark::State& state) {
    const QString text = longWord(state.range(0));
    const TextStyle style = TolvaType::titleStyle(Qt::black, 16);
    QImage image(int(kWidth) + 200, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    int i = 0;
    for (auto _ : state) {
        drawText(p, QRectF(0, 0, kWidth + (i++ % 100000) * 0.001, 30), text, style, TextOptions{Qt::AlignLeft, 1, false});
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["units"] = double(state.range(0));
}
BENCHMARK(BM_DrawTextOneLine)->Arg(1000)->Arg(20000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
