// The preset files' INI reading.
#include "ini_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/errors.h"
#include "core/messages.h"
#include "int_conv.h"
#include "settings_file.h"

namespace orvane::settings {
namespace {

// Blanks and control characters, as a byte: multi-byte text is left alone.
bool IsTrimmable(unsigned char c) { return c <= ' '; }

// The two ends close in on each other; for text made only of blanks they meet, and the result is
// empty.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsTrimmable((unsigned char)s[b])) ++b;
  while (e > b && IsTrimmable((unsigned char)s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Changes ASCII letters only, so the bytes of UTF-8 names pass through whatever the locale.
// FromText stores names and keys through this and ReadString looks them up through it; a change
// that reached only one side would make lookups miss.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      // CR LF is one line end; without this skip its LF would add an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

}  // namespace

IniFile IniFile::FromText(const std::string& text) {
  IniFile ini;
  // Null until the first section header. Later it points into values_, and stays valid as sections
  // are added because std::map does not move its elements.
  std::map<std::string, std::string>* section = nullptr;
  for (const std::string& raw : SplitLines(text)) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = Trim(line.substr(1, line.size() - 2));
      ini.section_order_.push_back(name);
      // A later section of the same name replaces the earlier one whole.
      section = &ini.values_[Lower(name)];
      section->clear();
      continue;
    }
    if (!section) continue;
    // The first '=' divides the line, so "a=b=c" gives the key "a" and the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    (*section)[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return ini;
}

IniFile IniFile::Load(const std::string& path) {
  struct stat info;
  // Only a path that does not exist counts as an empty file. Other stat failures, such as a folder
  // that may not be searched, go on to ReadSettingsFile, which throws with the reason.
  if (stat(path.c_str(), &info) != 0 && errno == ENOENT) return IniFile();
  return FromText(ReadSettingsFile(path));
}

std::optional<std::string> IniFile::ReadString(const std::string& section,
                                               const std::string& key) const {
  const auto s = values_.find(Lower(section));
  // nullopt means absent; a key written as "key=" gives an empty string instead.
  if (s == values_.end()) return std::nullopt;
  const auto k = s->second.find(Lower(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
  const auto value = ReadString(section, key);
  if (!value) return fallback;
  return ReadIniInteger(*value, fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  // The fallback travels as 1 or 0, so it comes back unchanged when the key is absent or its value
  // is no integer.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

}  // namespace orvane::settings
