#pragma once

#include <QWidget>
#include <functional>

namespace verdanel {

// A slider with two thumbs over a range cut into equal steps (0 to 100 by 5 unless set): the
// stretch between the thumbs in `accent` on a `border` track, each thumb a round knob with its
// value and a suffix (" %" by default) drawn on a small tag above it. The thumbs never cross.
// Drag a thumb (the nearer one to the press), or focus the slider and use the arrow keys
// (Left/Right move the lower thumb, Shift with them the upper one). Every movement that lands on
// a new step calls `onChanged` with both values; the owner then sets them.
class RangeSlider : public QWidget {
    Q_OBJECT
public:
    explicit RangeSlider(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum, int step);
    void setValues(int lower, int upper);
    void setSuffix(const QString& suffix) { m_suffix = suffix; update(); }
    void setOnChanged(std::function<void(int lower, int upper)> onChanged) { m_onChanged = std::move(onChanged); }

    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // The centre of a value on the track, in widget coordinates (for painting and tests).
    QPointF pointOf(int value) const;
    // The value of the step nearest to x.
    int valueAt(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    enum class Thumb { none, lower, upper };
    void moveThumb(Thumb thumb, int value);
    QString tagText(int value) const;

    int m_min = 0;
    int m_max = 100;
    int m_step = 5;
    int m_lower = 0;
    int m_upper = 100;
    QString m_suffix = QStringLiteral(" %");
    Thumb m_dragging = Thumb::none;
    std::function<void(int, int)> m_onChanged;
};

}  // namespace verdanel
