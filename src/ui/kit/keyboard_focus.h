#pragma once

#include <QList>
#include <QWidget>
#include <functional>

namespace verdanel {

// The keyboard's way through every window, in one place for the whole application:
// - Tab and Shift+Tab move between the focus stops of the open dialog, sheet or popover (the top
//   entry of the window's OverlayHost), or of the window when none is open, in reading order: a
//   widget's children line by line from the top, left to right within a line, each child's own
//   stops before the next child's. A stop scrolled away is scrolled into view.
// - The focused stop shows a 2 px ring in `focus` while the keyboard brought the focus there (a
//   key was the last thing pressed, not the pointer). Kit buttons draw their own outline and say
//   so (`setDrawsOwnFocus`); a filled button, whose fill is the focus colour, is shown by a 2 px
//   halo just outside it in the theme's focus colour (`setFocusHalo`). Fields show their own
//   focused outline whatever brought the focus and get no ring.
// - Enter acts on a focused button as a click does (Space already does); a widget made a stop with
//   `makeStop` runs its action on Enter and Space.
class KeyboardFocus {
public:
    // Installs the application-wide handling (once; ThemeManager::install does it).
    static void install();

    // Whether `w` holds the focus and the keyboard brought it there.
    static bool shows(const QWidget* w);
    // Whether the last press was a key rather than the pointer.
    static bool keyboardMode();
    // Sets it as a key press or a pointer press would (for tools that compare the two looks).
    static void setKeyboardMode(bool keyboard);
    // How many times Enter or Space acted on a focused stop so far.
    static int activations();

    // Makes `w` a focus stop (Tab reaches it) that runs `activate` on Enter and Space: a row or a
    // card that answers a click without being a button.
    static void makeStop(QWidget* w, std::function<void()> activate);
    // Whether `w` was made a stop by `makeStop`.
    static bool hasAction(const QWidget* w);

    // `w` paints its own focus outline (the ring is not drawn over it).
    static void setDrawsOwnFocus(QWidget* w, bool own = true);
    // The ring of `w` goes just outside it in the theme's focus colour instead of on its edge.
    static void setFocusHalo(QWidget* w, bool halo = true);
    // The corner radius of `w`'s ring (10 unless set).
    static void setFocusRadius(QWidget* w, double radius);

    // Where Tab moves while `w` holds the focus: the top entry of its window's overlay host, else
    // its window.
    static QWidget* scopeOf(QWidget* w);
    // The stops of `scope` in the order Tab visits them.
    static QList<QWidget*> stops(QWidget* scope);
    // Moves the focus to the next (or previous) stop of the focused widget's scope; false when
    // the scope has none.
    static bool moveFocus(bool forward);
    // Whether Tab stops at `w` (shown, enabled, taking Tab focus, not a plain scroll container).
    static bool isStop(const QWidget* w);
};

}  // namespace verdanel
