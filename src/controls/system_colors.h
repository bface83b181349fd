// The bridge between the toolkit's desktop palette and the system colour
// table of the core: the controls draw with kSysBtnFace, kSysBtnShadow and the
// other system colours, and this is the one place that says what they are
// on the desktop the program runs on.
#pragma once

#include <QColor>

#include "core/color.h"

namespace orvane::controls {

// Refills the core's system colour table from the application palette (active
// colour group): kSysBtnFace from Button, kSysBtnShadow from Dark, kSysBtnHighlight
// from Light, kSys3DDkShadow from Shadow, kSys3DLight from Midlight, kSysWindowText
// from WindowText, and a few more text and window colours. Call it from the
// user interface thread after the QApplication exists and again whenever the
// application palette changes.
void LoadSystemColors();

// A Color as a Qt colour; system colours resolve through the current table.
QColor ToQColor(core::Color color);
// A Qt colour as a plain Color (alpha ignored).
core::Color FromQColor(const QColor& color);

}  // namespace orvane::controls
