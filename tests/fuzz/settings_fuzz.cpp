// Fuzz target: the preset files. The same text is read as filterpreset.ini (the INI rules and
// every preset in it) and as resize.ini (the size list's line rules), since a user may put
// either file, or anything else, where the other belongs.
#include <string>
#include <vector>

#include "core/errors.h"
#include "fuzz_support.h"
#include "settings/filter_presets.h"
#include "settings/ini_file.h"
#include "settings/size_presets.h"

namespace orvane::fuzz {
namespace {

bool Trimmed(const std::string& s) {
  return s.empty() || (static_cast<unsigned char>(s.front()) > ' ' &&
                       static_cast<unsigned char>(s.back()) > ' ');
}

void ReadFilterPresets(const std::string& text) {
  const settings::IniFile ini = settings::IniFile::FromText(text);
  for (const std::string& name : ini.Sections()) {
    FUZZ_CHECK(Trimmed(name));
    const settings::FilterPreset preset = settings::ReadFilterPreset(ini, name);
    // The track bars cannot show a level outside 1 .. 7, whatever the file says.
    FUZZ_CHECK(preset.warp_level >= 1 && preset.warp_level <= 7);
    FUZZ_CHECK(preset.sharp_level >= 1 && preset.sharp_level <= 7);
  }
}

void ReadSizeList(const std::string& text) {
  const std::vector<std::string> lines = settings::SplitPresetLines(text);
  for (const std::string& line : lines) FUZZ_CHECK(line.find_first_of("\r\n") == line.npos);
  const std::vector<core::Monitor> monitors = {{"Left", 1920, 1080, "", 0, 0, 0, 0},
                                               {"", 1280, 1024, "", 1920, 0, 0, 0}};
  const std::size_t all = monitors.size() + lines.size() + 1;
  std::vector<settings::SizePresetEntry> entries;
  try {
    settings::BuildSizePresets(lines, monitors, entries);
  } catch (const core::ConvertError&) {
    // A line that fails leaves the entries before it, and is never the original-size line.
    FUZZ_CHECK(entries.size() < all - 1);
    return;
  } catch (const core::ListIndexError&) {
    FUZZ_CHECK(entries.size() < all - 1);
    return;
  }
  FUZZ_CHECK(entries.size() == all);
  FUZZ_CHECK(!entries.back().has_size);
}

}  // namespace
}  // namespace orvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  orvane::fuzz::ReadFilterPresets(text);
  orvane::fuzz::ReadSizeList(text);
  return 0;
}
