// The windows ask for Windows fonts by name (Tahoma, MS UI Gothic). Here we
// load Wine's metric twins of Tahoma where they are installed, and give every
// design font a Japanese fallback with proportional kana, so that captions
// take about the room they were designed for.
#pragma once

#include <QFont>
#include <QString>

namespace orvane::platform {

// Registers the substitute font files found on this machine. Needs a
// QGuiApplication; safe to call more than once.
void InstallFontSubstitutes();

// A font of the family and pixel height, falling back to a Japanese font
// for the characters the family lacks.
QFont DesignFont(const QString& family, int pixel_height, bool bold = false);

}  // namespace orvane::platform
