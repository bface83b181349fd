// What Orvane and its wait window Pendrel say to each other: the command-line switch that
// names the caller's window, and the two message numbers.
#pragma once

#include <QStringView>
#include <cstdint>

namespace orvane::platform {

// Followed by the caller's window handle in decimal.
inline constexpr QStringView kWaitWindowSwitch = u"/Kgotefthzc";

// The message numbers keep the desktop's names, which is how the design notes and both
// programs speak of them.
//
// Posted by the wait window to its caller once, before it shows: wparam is its own handle.
inline constexpr std::uint32_t WM_WAITWINDOW_HANDLE = 0x8400;
// Sent by the caller to the wait window to close it (the number of the desktop's quit message).
inline constexpr std::uint32_t WM_QUIT = 0x0012;

}  // namespace orvane::platform
