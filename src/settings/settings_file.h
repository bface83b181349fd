// Reading a preset file whole, the one way both preset files are read.
#pragma once

#include <cstddef>
#include <string>

namespace orvane::settings {

// No preset file comes near this; anything longer is not one.
constexpr std::size_t kMaxSettingsFileBytes = std::size_t(1) << 20;

// The bytes of a regular file of at most kMaxSettingsFileBytes. Throws
// core::FileError (msg::CannotOpenFile with the reason) when it cannot be
// opened or read, is not a regular file (a folder, a pipe, a device: opening
// does not wait for a pipe's writer) or is longer.
std::string ReadSettingsFile(const std::string& path);

}  // namespace orvane::settings
