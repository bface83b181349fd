// Reading a filter preset with its defaults and the track bars' range.
#include "filter_presets.h"

#include <algorithm>

namespace orvane::settings {

FilterPreset ReadFilterPreset(const IniFile& ini, const std::string& name) {
  FilterPreset p;
  p.use_warp = ini.ReadBool(name, "UseWarp", false);
  p.use_sharp = ini.ReadBool(name, "UseSharp", false);
  p.warp_x2 = ini.ReadBool(name, "WarpX2", false);
  p.warp_value = std::clamp(ini.ReadInteger(name, "WarpValue", 1), 1, 7);
  p.sharp_value = std::clamp(ini.ReadInteger(name, "SharpValue", 1), 1, 7);
  return p;
}

}  // namespace orvane::settings
