#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace verdanel {

// A still picture of a widget that is being replaced, laid over its place and faded out above
// the live replacement. Cross-fades this way need no opacity effect on the pages, so pages that
// hold effects of their own (raised cards cast their shadow through one) never nest effects,
// which Qt cannot paint.
class FadeSnapshot : public QWidget {
    Q_OBJECT
public:
    // Takes the picture of `leaving` (a child of `parent`) over `background` and covers its place.
    FadeSnapshot(QWidget* leaving, const QColor& background, QWidget* parent);

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_picture;
    double m_opacity = 1.0;
};

// The 0..1 in-out animation of a cross-fade, owned by `owner`: each step fades `snapshot` (when one
// is up) to 1 - value. The caller sets the duration and starts it, and handles `finished`.
QVariantAnimation* makeSnapshotFade(QObject* owner, const QPointer<FadeSnapshot>& snapshot);

}  // namespace verdanel
