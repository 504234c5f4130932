#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/kit/transition.h"

namespace verdanel {

// The row lifted in the narrow drag list (key "fila-alzada"): a picture of the row on a raised
// `card` surface of radius 10 that follows the pointer. Its elevation rises to 10 over 200 ms when
// it is lifted, casting the shadow in the colour of the tokens' last raised shadow.
class LiftedRow : public QWidget {
    Q_OBJECT
public:
    // Takes the picture of `row` and covers its place on `parent`.
    LiftedRow(QWidget* row, QWidget* parent);

    // Moves the row's box to `top` (in the parent's coordinates).
    void moveRowTo(int top);
    double elevation() const { return kElevation * m_lift.value(); }
    double elevationTarget() const { return kElevation * m_lift.target(); }

    static constexpr double kElevation = 10;
    static constexpr int kMargin = 16;  // room for the shadow around the row

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_picture;
    Transition<double> m_lift{0.0, [this] { update(); }};
};

}  // namespace verdanel
