// The windows ask for Windows fonts by name (Tahoma, MS UI Gothic). Here we
// load Wine's metric twin of Tahoma where it is installed, take a family with
// a real bold face for bold Tahoma, and give every design font the Japanese
// fallback a Japanese desktop would use (a metric twin of MS UI Gothic), so
// that captions take the room they were designed for.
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
