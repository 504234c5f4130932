#pragma once

#include <QObject>
#include <QPoint>
#include <QWindow>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

namespace verdanel {

// Keeps hover true to the pointer. Qt tells a widget that the pointer came in or went out when
// the pointer moves, and when a widget is shown or hidden under it; a widget that moves or resizes
// away from a still pointer, or one shown before its layout gave it its place (a page built under
// the pointer, whose rows the layout then spreads out), keeps what it was last told until the
// pointer moves again, so a row could keep its hover look with the pointer elsewhere. After such
// a change, once per turn of the event loop, every widget that holds the hover although the
// pointer is not over it is told that the pointer left (its hover event too when it asks for
// them), and told it came in again once the pointer moves over it (Qt, which still counts it as
// the widget last entered, would not). The widget that came under the still pointer hears of it
// when the pointer moves, as before: a list scrolled under a resting pointer does not change what
// it picked. The pointer is where the window system last said it was. Nothing is done
// while a button is held (Qt sends those when it is released) or a popup has the pointer.
// KitStyle installs it on the application.
class HoverSync : public QObject {
    Q_OBJECT
public:
    // Once per application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HoverSync(QObject* parent);
    void request(QWidget* window);
    void settle();
    void reenter();

    std::vector<QPointer<QWidget>> m_windows;
    bool m_pending = false;
    std::optional<QPoint> m_pointer;  // global; none while the pointer is outside the windows
    QPointer<QWindow> m_pointerWindow;  // the window it is over
    std::vector<QPointer<QWidget>> m_released;  // let go of here; Qt still counts them as entered
};

}  // namespace verdanel
