// Wallpaper files: their names, their saving and their removal.
#include "wallpaper_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "core/messages.h"
#include "io/picture_io.h"
#include "messages.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

namespace fs = std::filesystem;

constexpr int kStampDigits = 16;

bool IsSafeAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The slot and stamp of one of our file names, or false for any other file (a temporary file of
// a save under way ends in something other than ".png").
bool ParseName(const std::string& name, std::string& slot, std::string& stamp) {
  constexpr std::string_view kExtension = ".png";
  if (name.size() <= kExtension.size() ||
      name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
    return false;
  const std::string rest = name.substr(0, name.size() - kExtension.size());
  const auto stamp_dot = rest.find_last_of('.');
  if (stamp_dot == std::string::npos || stamp_dot == 0) return false;
  const auto slot_dot = rest.find_last_of('.', stamp_dot - 1);
  if (slot_dot == std::string::npos) return false;
  stamp = rest.substr(stamp_dot + 1);
  slot = rest.substr(slot_dot + 1, stamp_dot - slot_dot - 1);
  return stamp.size() == std::size_t(kStampDigits) &&
         std::all_of(stamp.begin(), stamp.end(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Milliseconds since the epoch times 1000 plus a counter for files made within one
// millisecond, written at a fixed width so that names sort by age.
std::string Stamp(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld", kStampDigits, value);
  return text;
}

}  // namespace

fs::path WallpaperFolder(const EnvLookup& env) {
  fs::path base;
  if (const auto data = env("XDG_DATA_HOME"); data && !data->empty() && (*data)[0] == '/') {
    base = *data;
  } else {
    const auto home = env("HOME");
    base = fs::path(home ? *home : std::string()) / ".local" / "share";
  }
  return base / "orvane" / "wallpapers";
}

std::string SafeNamePart(const std::string& text, std::size_t max_bytes,
                         const std::string& fallback) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    // One whole UTF-8 character at a time, so a cut never splits one.
    std::size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    std::string piece;
    if (c < 0x80) {
      piece = IsSafeAscii(c) ? std::string(1, char(c)) : std::string("-");
    } else if (c >= 0xC0 && i + length <= text.size() &&
               std::all_of(text.begin() + i + 1, text.begin() + i + length,
                           [](unsigned char b) { return (b & 0xC0) == 0x80; })) {
      piece = text.substr(i, length);
    } else {
      piece = "-";  // a byte that is not part of a well-formed character
      length = 1;
    }
    if (out.size() + piece.size() > max_bytes) break;
    out += piece;
    i += length;
  }
  return out.empty() ? fallback : out;
}

fs::path WallpaperStore::Save(const core::Bitmap& picture, const std::string& source_path,
                              const std::string& slot) const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error || !fs::is_directory(folder_))
    throw WallpaperError(msg::CannotMakeFolder(folder_.string(),
                                                 error ? core::msg::SystemReason(error.value())
                                                       : core::msg::SystemReason(ENOTDIR)));

  std::string stem = fs::path(source_path).stem().string();
  stem = SafeNamePart(stem, 120, "wallpaper");
  const std::string base = stem + "_" + std::to_string(picture.Width()) + "x" +
                           std::to_string(picture.Height()) + "." + slot + ".";
  // A name no file of this slot has, and later than every stamp the slot already has, so that
  // "newest" stays the one set last even if the clock went back.
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  long long value = now * 1000;
  const auto existing = FilesOf(slot);
  if (!existing.empty()) {
    std::string file_slot, stamp;
    ParseName(existing.front().filename().string(), file_slot, stamp);
    value = std::max(value, std::stoll(stamp) + 1);
  }
  while (fs::exists(folder_ / (base + Stamp(value) + ".png"))) ++value;
  const fs::path file = folder_ / (base + Stamp(value) + ".png");
  io::SaveImageByExtension(picture, file.string());
  return file;
}

std::vector<fs::path> WallpaperStore::FilesOf(const std::string& slot) const {
  std::vector<std::pair<std::string, fs::path>> found;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    std::string file_slot, stamp;
    if (!ParseName(it->path().filename().string(), file_slot, stamp) || file_slot != slot) continue;
    if (!it->is_regular_file(error)) continue;
    found.emplace_back(stamp, it->path());
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
  std::vector<fs::path> files;
  for (auto& [stamp, path] : found) files.push_back(std::move(path));
  return files;
}

void WallpaperStore::RemoveOld(const std::string& slot, const fs::path& in_use) const {
  const auto files = FilesOf(slot);
  for (std::size_t i = kKeptPerSlot; i < files.size(); ++i) {
    if (files[i] == in_use) continue;
    std::error_code ignored;
    fs::remove(files[i], ignored);
  }
}

}  // namespace orvane::wallpaper
