// ScreenFit: keeps a window inside the screen's free area when the desktop's scale makes its described
// size too big for it (a 650-pixel window on a screen 640 logical pixels wide at scale 2).
#pragma once

#include <QRect>
#include <QSize>

class QMainWindow;
class QWidget;

namespace morvel {

// The room a window's frame (title bar, borders) takes around its client area: the frame's own once it is
// shown, a usual title bar and border before.
QSize frameAllowance(const QWidget& window);

// `wanted` made to fit into `available` with `frame` around it; unchanged when it fits.
QSize fittedSize(QSize wanted, QSize available, QSize frame);

// The free area of the screen the window is on (or the primary one); empty without a screen.
QRect availableArea(const QWidget& window);

// A main window of fixed size whose client does not fit into `available`: its client goes into a scroll area
// and the window takes the size that fits, so every control stays reachable. Nothing changes when it fits.
// True when the window had to shrink.
bool fitFixedWindow(QMainWindow& window, QRect available);

} // namespace morvel
