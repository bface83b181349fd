// What the message tests and their peer process agree on.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace orvane::testing {

inline constexpr std::uint32_t kDoubleMsg = 0x0401;
inline constexpr std::intptr_t kQuitAnswer = 7;
inline constexpr orvane::platform::WindowRect kPeerRect{10, 20, 110, 220};

}  // namespace orvane::testing
