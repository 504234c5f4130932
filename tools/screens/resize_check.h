#pragma once

// The resize check of `screens --check`: every screen of the window, built at its own size and
// resized live to the other one (the wide 1200 x 780 to the narrow 400 x 800 and back), must look
// as the same screen built fresh at that size. On the narrow shell it also goes back from the page
// pushed over the shell and compares what shows then (the lists hub) with the fresh build's.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace verdanel::resize_check {

inline constexpr QSize kWideSize{1200, 780};
inline constexpr QSize kNarrowSize{400, 800};

// The size a screen built at `built` is resized to: narrow for a wide one, wide for a narrow one.
QSize resizeTarget(QSize built);

// What a window shows at a size: its picture, and on the narrow shell with a page pushed over
// it, the picture once gone back from that page (null otherwise).
struct SizedShots {
    QImage shown;
    QImage back;
};

// Whether the window can be resized for the check as it stands: a popup menu open over it
// closes when its window changes size, so a screen showing one is not resized.
bool resizableNow();

// Resizes `window` live to `size`, lets it lay out and pictures it with `shoot` (then goes back,
// see SizedShots).
SizedShots resizeLive(QWidget* window, QSize size, const std::function<QImage()>& shoot);

// The pictures of a window built at its size: `shown` as it is, then `back` as above.
SizedShots shotsAsBuilt(QWidget* window, const std::function<QImage()>& shoot);

// A window narrowed from the wide shell keeps its navigation: the view the wide shell showed is
// pushed over the narrow one. The build made fresh at the narrow size to compare with it opens
// that view the same way, when the narrowed window has it pushed (`pushed`) and this one has not.
void keepNavigation(QWidget* window, bool pushed);

// Whether the screen is on the list of known differences (resize_check.cpp). The test run leaves
// those out, as it leaves out the time of their builds; `screens <folder>` compares them all.
bool knownToDiffer(const QString& screen);

// Counts and reports what the check finds, screen by screen.
class ResizeCheck {
public:
    using Differences = std::function<QList<QRect>(const QImage&, const QImage&)>;
    using Sheet = std::function<QImage(const QImage&, const QImage&, const QList<QRect>&)>;

    // `sheets`, when not empty, is the folder where each differing pair is written side by side.
    ResizeCheck(Differences differences, Sheet sheet, QString sheets);

    // A screen built at `from` and resized to `to` (`live`) against the one built fresh there. A
    // screen on the list of known differences (resize_check.cpp) that differs is told, not failed.
    void compare(const QString& screen, QSize from, QSize to, const SizedShots& live, const SizedShots& fresh);
    // A screen left out: its picture is not the window, a menu is open over it, or its steps do
    // not reach it at the other size.
    void skip(const QString& screen, const QString& why);

    // Counts the time of the builds made for the check alone (wall and processor) between the
    // two calls, for the summary.
    void startBuild();
    void endBuild();

    int faults() const { return m_faults; }
    // The closing line of the run: how many screens were resized each way, how many differ.
    void summary() const;

private:
    bool report(const QString& screen, const QString& what, const QImage& live, const QImage& fresh);

    Differences m_differences;
    Sheet m_sheet;
    QString m_sheets;
    int m_narrowed = 0;
    int m_widened = 0;
    int m_backs = 0;
    int m_skipped = 0;
    int m_faults = 0;
    int m_known = 0;  // screens that differ as the list of known differences says
    qint64 m_wallMs = 0, m_cpuMs = 0;
    qint64 m_startWall = 0, m_startCpu = 0;
};

}  // namespace verdanel::resize_check
