// Filter presets: the five post-filter settings stored under a name in
// filterpreset.ini.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/job.h"
#include "ini_file.h"

namespace orvane::settings {

// The fields carry the names of the ResizeSettings fields they set.
struct FilterPreset {
  bool warp_on = false;
  bool sharp_on = false;
  bool warp_boost = false;
  std::int32_t warp_level = 1;   // 1 .. 7
  std::int32_t sharp_level = 1;  // 1 .. 7
};

// Reads one preset; every key that is absent or malformed takes its default
// (off, off, off, 1, 1), and the two levels are pulled into 1 .. 7.
FilterPreset ReadFilterPreset(const IniFile& ini, const std::string& name);

// Sets the five post-filter fields of `settings` from the preset and leaves
// the others alone: what clicking a preset does to the window's controls and
// what --preset does on the command line.
void ApplyFilterPreset(const FilterPreset& preset, core::ResizeSettings& settings);

// The English name of a shipped preset's Japanese section name ("標準", "ソフト", "くっきり",
// "シャープのみ", "フィルタなし"), whatever the language; empty for every other name.
std::string FilterPresetEnglishName(std::string_view section_name);
// The name a filter preset is listed under: a shipped preset's English name in English, every
// other name (the user's own) as it is. Stored files keep the section name; --preset takes
// either.
std::string FilterPresetDisplayName(std::string_view section_name);

}  // namespace orvane::settings
