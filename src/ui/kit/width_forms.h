#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace verdanel {

class Route;

// Overlays whose form depends on the window's width (a dialog on a wide window, a pushed page or a
// sheet on a narrow one) follow that width while they are open: when the window crosses over, each
// one is shown again in the form an opening at the new width takes, with its own widgets moved
// across, so what was typed, chosen and scrolled stays, as does the step or sub-page it was on.

// Registers `route`, shown now in the form for `wide`, on `window`: `present(wide)` moves what it
// shows into the form for the other width (it is called only while the route is open).
void followWidth(Route* route, QWidget* window, bool wide, std::function<void(bool wide)> present);

// Registers `route`, a sheet of a narrow window that has no form of its own on a wide one, where
// what it offers stands in place (the page's add field, the toolbar's menus): when the window
// widens, `handOver` gives the page what the sheet holds and the sheet closes. A `handOver` that
// finds nowhere to put it (false) leaves the sheet open as it is.
void closeOnWide(Route* route, QWidget* window, std::function<bool()> handOver = {});

// Whether `width` is a wide window's (the dialogs' side of the threshold).
bool wideForms(int width);

// Shows every open route of `window` whose form does not match its present width in the one that
// does, in the order they opened. It runs by itself after each resize of the window; a shell that
// changes its pages for the new width calls it once those stand, so a page re-formed onto its
// navigator goes above them.
void followWindowWidth(QWidget* window);

}  // namespace verdanel
