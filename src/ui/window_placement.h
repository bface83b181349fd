// Where a window goes on a screen: inside the screen's available area, frame
// and all, and centred by its frame, so that a title bar never starts above
// the screen and a window never hangs off its edge, whatever the screen's size
// or density.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvane::ui {

// The client geometry for a window of client size `client` whose frame adds
// `frame` around it, placed in `available` (a screen's available area, in the
// same units): shrunk until its frame fits the area (never below 1 x 1), then
// centred so that the frame's centre is the area's (a frame of odd leftover
// space leans left and up). A frame larger than the area itself starts at the
// area's top-left corner.
QRect CentredInside(const QRect& available, QSize client, const QMargins& frame);

// The frame the window system puts around `window` now (zero before it is
// shown, and without a window manager).
QMargins FrameMargins(const QWidget& window);

// Places `window` by CentredInside() on the available area of its screen (the
// primary one before it is shown) with its frame as it stands now.
void CentreOnScreen(QWidget& window);

}  // namespace orvane::ui
