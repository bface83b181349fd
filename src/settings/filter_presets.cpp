// Reading a filter preset with its defaults and the track bars' range.
#include "filter_presets.h"

#include <algorithm>

namespace orvane::settings {

FilterPreset ReadFilterPreset(const IniFile& ini, const std::string& name) {
  FilterPreset p;
  p.warp_on = ini.ReadBool(name, "UseWarp", false);
  p.sharp_on = ini.ReadBool(name, "UseSharp", false);
  p.warp_boost = ini.ReadBool(name, "WarpX2", false);
  p.warp_level = std::clamp(ini.ReadInteger(name, "WarpValue", 1), 1, 7);
  p.sharp_level = std::clamp(ini.ReadInteger(name, "SharpValue", 1), 1, 7);
  return p;
}

void ApplyFilterPreset(const FilterPreset& preset, core::ResizeSettings& settings) {
  settings.warp_on = preset.warp_on;
  settings.sharp_on = preset.sharp_on;
  settings.warp_boost = preset.warp_boost;
  settings.warp_level = preset.warp_level;
  settings.sharp_level = preset.sharp_level;
}

}  // namespace orvane::settings
