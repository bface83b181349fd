// Size presets: the destination-size list built from the monitors, the
// lines of resize.ini ("name=WxH") and the entry for the picture's own size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/monitor.h"

namespace orvane::settings {

struct SizePresetEntry {
  std::string text;               // "name [W×H]", or the bare name for an entry without size
  bool has_size = false;          // false: stands for the source picture's own size
  std::uint32_t packed_size = 0;  // low 16 bits of W high, low 16 bits of H low
};

// The name every list ends with.
inline constexpr const char* kOriginalSizeLine = "原寸=-1x-1";

std::uint32_t PackSize(std::int32_t width, std::int32_t height);
inline int PackedWidth(std::uint32_t packed) { return int(packed >> 16); }
inline int PackedHeight(std::uint32_t packed) { return int(packed & 0xFFFF); }

// Reads resize.ini whole. A missing or unreadable file, one that is not a
// regular file or one longer than kMaxSettingsFileBytes throws core::FileError
// ("ファイル %s は開けません。 %s ").
std::string ReadSizePresetFile(const std::string& path);

// Splits file text into lines as the list reader does: CR LF, LF or CR end a
// line; a last line without an end counts; no byte-order mark handling.
std::vector<std::string> SplitPresetLines(const std::string& text);

// Builds the list: the monitors' lines at the top in the order they are
// numbered (core::InReadingOrder: the left-hand one first), the file's lines,
// then the original-size entry.
// Entries are appended to `entries` as they are made, so that when a line
// fails (core::ConvertError "'%s' は整数ではありません", or
// core::ListIndexError for an empty value) the entries before it remain.
void BuildSizePresets(const std::vector<std::string>& file_lines,
                      const std::vector<core::Monitor>& monitors,
                      std::vector<SizePresetEntry>& entries);

}  // namespace orvane::settings
