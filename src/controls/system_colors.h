// The bridge between the toolkit's desktop palette and the system colour
// table of the core: the controls draw with clBtnFace, clBtnShadow and the
// other system colours, and this is the one place that says what they are
// on the desktop the program runs on.
#pragma once

#include <QColor>

#include "core/color.h"

namespace orvane::controls {

// Refills the core's system colour table from the application palette (active
// colour group): clBtnFace from Button, clBtnShadow from Dark, clBtnHighlight
// from Light, cl3DDkShadow from Shadow, cl3DLight from Midlight, clWindowText
// from WindowText, and a few more text and window colours. Call it from the
// user interface thread after the QApplication exists and again whenever the
// application palette changes.
void LoadSystemColors();

// A TColor as a Qt colour; system colours resolve through the current table.
QColor ToQColor(core::TColor color);
// A Qt colour as a plain TColor (alpha ignored).
core::TColor FromQColor(const QColor& color);

}  // namespace orvane::controls
