// IniFile: a read-only, in-memory INI file with the rules our preset files
// rely on: lines trimmed of blanks and control characters; ";" lines and
// empty lines skipped; "[name]" starts a section (name trimmed); "key=value"
// with both sides trimmed and no comments after the value; lines before the
// first section ignored; names and keys without regard to case; a later
// section of the same name replaces the earlier one whole and a later key
// its earlier value, while section listings keep every occurrence in file
// order. A byte-order mark is not special.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::settings {

class IniFile {
 public:
  IniFile() = default;

  // Parses text (CR LF, LF or CR line ends).
  static IniFile FromText(const std::string& text);
  // Reads a file. A missing file gives an empty IniFile; a file that exists
  // but cannot be read, is not a regular file or is longer than
  // kMaxSettingsFileBytes throws core::FileError ("ファイル %s は開けません。 %s ").
  static IniFile Load(const std::string& path);

  // Section names in file order, duplicates included.
  const std::vector<std::string>& Sections() const { return section_order_; }

  std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

 private:
  std::vector<std::string> section_order_;
  // Lower-cased section -> lower-cased key -> value.
  std::map<std::string, std::map<std::string, std::string>> values_;
};

}  // namespace orvane::settings
