// Filter presets: the five post-filter settings stored under a name in
// filterpreset.ini.
#pragma once

#include <cstdint>
#include <string>

#include "ini_file.h"

namespace orvane::settings {

struct FilterPreset {
  bool use_warp = false;
  bool use_sharp = false;
  bool warp_x2 = false;
  std::int32_t warp_value = 1;   // 1 .. 7
  std::int32_t sharp_value = 1;  // 1 .. 7
};

// Reads one preset; every key that is absent or malformed takes its default
// (off, off, off, 1, 1), and the two levels are pulled into 1 .. 7.
FilterPreset ReadFilterPreset(const IniFile& ini, const std::string& name);

}  // namespace orvane::settings
