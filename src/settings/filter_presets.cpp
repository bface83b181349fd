// Reading a filter preset with its defaults and the track bars' range.
#include "filter_presets.h"

#include <algorithm>
#include <utility>

#include "core/messages.h"

namespace orvane::settings {

FilterPreset ReadFilterPreset(const IniFile& ini, const std::string& name) {
  FilterPreset p;
  // Flags are read as integers: UseWarp=1 or another non-zero number turns the filter on, while
  // UseWarp=true does not convert and so leaves the default, off.
  p.warp_on = ini.ReadBool(name, "UseWarp", false);
  p.sharp_on = ini.ReadBool(name, "UseSharp", false);
  p.warp_boost = ini.ReadBool(name, "WarpX2", false);
  // The clamp comes after the read, so a stored 9 becomes 7 and a stored 0 or -3 becomes 1.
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

std::string FilterPresetEnglishName(std::string_view section_name) {
  static constexpr std::pair<std::string_view, std::string_view> kShipped[] = {
      {"標準", "Standard"},           {"ソフト", "Soft"},
      {"くっきり", "Crisp"},          {"シャープのみ", "Sharpen only"},
      {"フィルタなし", "No filters"},
  };
  // Names are compared byte for byte, without trimming or case folding. A name that differs by one
  // space counts as the user's own and gives an empty string, which FilterPresetDisplayName
  // answers by showing the name unchanged.
  for (const auto& [japanese, english] : kShipped)
    if (section_name == japanese) return std::string(english);
  return std::string();
}

std::string FilterPresetDisplayName(std::string_view section_name) {
  if (core::msg::InEnglish()) {
    const std::string english = FilterPresetEnglishName(section_name);
    if (!english.empty()) return english;
  }
  return std::string(section_name);
}

}  // namespace orvane::settings
