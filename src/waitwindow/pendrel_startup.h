// Pendrel's start-up: reading the caller's window handle from the command line, placing the
// wait window over the caller, and the whole run from creating the window to the exit code.
#pragma once

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "platform/window_messages.h"

namespace orvane::waitwindow {

// Where the wait window shows when there is no caller to centre on.
inline constexpr QPoint kDesignedPosition{175, 91};
// The wait window's client size, which is also its outer size (it has no border).
inline constexpr QSize kClientSize{296, 64};

// Converts text to a 32-bit integer: optional leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$" or "0x". Anything left over, no digits, or a decimal
// value outside the 32-bit range gives `def`; hexadecimal accepts any 32-bit pattern.
std::int32_t StrToIntDef(QStringView text, std::int32_t def);

// The caller's window handle from the program's arguments (args[0] is the program): the
// argument after the first of arguments 1 to 10 equal to the switch, as a number; 0 when there
// is no switch there or the number is not valid.
platform::WindowHandle ParseCallerHandle(const QStringList& args);

// The top-left corner that centres a window of `client` size on the caller's outer rectangle.
// Halves truncate toward zero; the arithmetic wraps at 32 bits like the rectangle's own.
QPoint CenterOnCaller(const platform::WindowRect& caller, QSize client);

// Where the wait window goes: centred on the caller's rectangle, or at the designed position
// when the caller's rectangle could not be read (no caller, or a handle that names no window).
QPoint WaitWindowPosition(const std::optional<platform::WindowRect>& caller_rect);

// Runs Pendrel with the given arguments inside an existing QApplication; returns the exit code.
int RunPendrel(const QStringList& args);

}  // namespace orvane::waitwindow
