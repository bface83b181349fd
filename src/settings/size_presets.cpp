// The destination-size list and its exact line rules.
#include "size_presets.h"

#include "core/errors.h"
#include "core/messages.h"
#include "int_conv.h"
#include "settings_file.h"

namespace orvane::settings {
namespace {

// A line's name and value around its first separator. Without one the name
// is empty and the value is the line less its first character -- a quirk of
// the list reader that preset files in the wild depend on.
void SplitAt(const std::string& line, char separator, std::string& name, std::string& value) {
  const auto at = line.find(separator);
  if (at == std::string::npos) {
    name.clear();
    value = line.empty() ? std::string() : line.substr(1);
  } else {
    name = line.substr(0, at);
    value = line.substr(at + 1);
  }
}

}  // namespace

std::uint32_t PackSize(std::int32_t width, std::int32_t height) {
  return (std::uint32_t(width) << 16) | (std::uint32_t(height) & 0xFFFFu);
}

std::string ReadSizePresetFile(const std::string& path) { return ReadSettingsFile(path); }

std::vector<std::string> SplitPresetLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

void BuildSizePresets(const std::vector<std::string>& file_lines,
                      const std::vector<core::Monitor>& monitors,
                      std::vector<SizePresetEntry>& entries) {
  std::vector<std::string> lines;
  lines.reserve(file_lines.size() + monitors.size() + 1);
  for (const core::Monitor& m : core::InReadingOrder(monitors)) {
    lines.push_back(m.name + "=" + std::to_string(m.width) + "x" + std::to_string(m.height));
  }
  lines.insert(lines.end(), file_lines.begin(), file_lines.end());
  lines.emplace_back(kOriginalSizeLine);

  for (const std::string& line : lines) {
    std::string name, value, w_text, h_text;
    SplitAt(line, '=', name, value);
    // The value is split as a one-line list: an empty value is no line at all.
    if (value.empty()) throw core::ListIndexError(core::msg::ListIndexOutOfBounds(0));
    SplitAt(value, 'x', w_text, h_text);
    const std::int32_t w = StrToInt(w_text);
    const std::int32_t h = StrToInt(h_text);
    SizePresetEntry entry;
    if (w <= 0 || h <= 0) {
      entry.text = name;
    } else {
      entry.text = name + " [" + std::to_string(w) + "×" + std::to_string(h) + "]";
      entry.has_size = true;
      entry.packed_size = PackSize(w, h);
    }
    entries.push_back(std::move(entry));
  }
}

}  // namespace orvane::settings
