#include "resize_check.h"

#include "support/wait.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/shell/home_screen.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <sys/resource.h>

namespace verdanel::resize_check {

using test::flushEvents;
using test::processFor;

namespace {

// What a resize or a step back set going has run its course: the coalesced refreshes, the
// layouts they asked for and the pages that went.
void letItLayOut() {
    flushEvents();
    processFor(150);
    flushEvents();
}

// Goes back from the page pushed over the narrow shell, as its back arrow does, and pictures
// what shows then; null when no page stands over the shell or a dialog stands above it.
QImage goBack(QWidget* window, const std::function<QImage()>& shoot) {
    auto* home = window->findChild<HomeScreen*>();
    if (!home || window->width() >= kWideSize.width()) return {};
    Navigator* nav = Navigator::of(home);
    if (!nav || !nav->canPop()) return {};
    if (OverlayHost* host = OverlayHost::of(home); host && host->depth() > 0) return {};
    nav->maybePop();
    letItLayOut();
    return shoot();
}

// The processor time of this process so far (user and system), in ms.
qint64 cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

qint64 wallMs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// Screens whose resize is known to differ from the same screen built at that size, with what
// differs: each is reported at every run, without failing it, until it is mended and taken off.
// Any other screen that differs fails the check.
const QHash<QString, QString>& knownDifferences() {
    static const QHash<QString, QString> known = [] {
        QHash<QString, QString> k;
        return k;
    }();
    return known;
}

}  // namespace

bool knownToDiffer(const QString& screen) { return knownDifferences().contains(screen); }

namespace {

QString rectText(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QString sizeText(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

}  // namespace

QSize resizeTarget(QSize built) { return built.width() >= kWideSize.width() ? kNarrowSize : kWideSize; }

bool resizableNow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(top) && top->isVisible()) return false;
    return true;
}

void keepNavigation(QWidget* window, bool pushed) {
    auto* home = window->findChild<HomeScreen*>();
    Navigator* nav = home ? Navigator::of(home) : nullptr;
    if (!pushed || !nav || nav->canPop() || window->width() >= kWideSize.width()) return;
    home->openMobileView(home->model().view());
    letItLayOut();
}

namespace {
// The time resizing the screens' own builds took (wall and processor, ms).
qint64 g_liveWallMs = 0, g_liveCpuMs = 0;
}  // namespace

SizedShots resizeLive(QWidget* window, QSize size, const std::function<QImage()>& shoot) {
    const qint64 wall = wallMs(), cpu = cpuMs();
    window->resize(size);
    letItLayOut();
    SizedShots shots = shotsAsBuilt(window, shoot);
    g_liveWallMs += wallMs() - wall;
    g_liveCpuMs += cpuMs() - cpu;
    return shots;
}

SizedShots shotsAsBuilt(QWidget* window, const std::function<QImage()>& shoot) {
    SizedShots shots;
    shots.shown = shoot();
    shots.back = goBack(window, shoot);
    return shots;
}

ResizeCheck::ResizeCheck(Differences differences, Sheet sheet, QString sheets)
    : m_differences(std::move(differences)), m_sheet(std::move(sheet)), m_sheets(std::move(sheets)) {}

bool ResizeCheck::report(const QString& screen, const QString& what, const QImage& live, const QImage& fresh) {
    const QList<QRect> rects = m_differences(live, fresh);
    if (rects.isEmpty()) return false;
    QStringList where;
    for (const QRect& r : rects.mid(0, 6)) where << rectText(r);
    const bool known = knownDifferences().contains(screen);
    std::printf("%s %s: %s, difiere de la construida a ese tamaño en %lld zonas: %s\n", known ? "  ya" : "FALLO",
                qPrintable(screen), qPrintable(what), qint64(rects.size()), qPrintable(where.join(QStringLiteral("; "))));
    if (!m_sheets.isEmpty() && QDir().mkpath(m_sheets)) {
        QString file = screen + QLatin1Char('-') + what;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        m_sheet(live, fresh, rects).save(QDir(m_sheets).filePath(file + QStringLiteral(".png")));
    }
    return true;
}

void ResizeCheck::compare(const QString& screen, QSize from, QSize to, const SizedShots& live, const SizedShots& fresh) {
    (to.width() < from.width() ? m_narrowed : m_widened)++;
    const QString way = QStringLiteral("de %1 a %2").arg(sizeText(from), sizeText(to));
    bool differs = report(screen, way, live.shown, fresh.shown);
    // Going back is compared where both builds had a page to go back from; a page that only one
    // of them pushed already differs above.
    if (!live.back.isNull() || !fresh.back.isNull()) {
        ++m_backs;
        if (live.back.isNull() || fresh.back.isNull()) {
            std::printf("%s %s: %s, %s tiene una página a la que volver y la otra no\n",
                        knownDifferences().contains(screen) ? "  ya" : "FALLO", qPrintable(screen), qPrintable(way),
                        live.back.isNull() ? "la construida a ese tamaño" : "la redimensionada");
            differs = true;
        } else {
            differs = report(screen, way + QStringLiteral(" y vuelta atrás"), live.back, fresh.back) || differs;
        }
    }
    if (!differs) return;
    if (const auto it = knownDifferences().constFind(screen); it != knownDifferences().cend()) {
        ++m_known;
        std::printf("     %s: diferencia conocida (%s)\n", qPrintable(screen), qPrintable(it.value()));
    } else {
        ++m_faults;
    }
}

void ResizeCheck::skip(const QString& screen, const QString& why) {
    ++m_skipped;
    std::printf("     %s: sin cambio de tamaño (%s)\n", qPrintable(screen), qPrintable(why));
}

void ResizeCheck::startBuild() {
    m_startWall = wallMs();
    m_startCpu = cpuMs();
}

void ResizeCheck::endBuild() {
    m_wallMs += wallMs() - m_startWall;
    m_cpuMs += cpuMs() - m_startCpu;
}

void ResizeCheck::summary() const {
    std::printf("Cambio de tamaño: %d pantallas estrechadas y %d ensanchadas en vivo (%d con vuelta atrás), %d sin "
                "comparar, %d con diferencias conocidas y %d con diferencias nuevas; sus construcciones propias "
                "tomaron %.1f s (%.1f s de procesador) y los cambios de tamaño en vivo %.1f s (%.1f s)\n",
                m_narrowed, m_widened, m_backs, m_skipped, m_known, m_faults, m_wallMs / 1000.0, m_cpuMs / 1000.0,
                g_liveWallMs / 1000.0, g_liveCpuMs / 1000.0);
}

}  // namespace verdanel::resize_check
