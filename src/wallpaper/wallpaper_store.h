// The folder the wallpapers live in and the names and lifetimes of their files.
//
// A file is named "<source>_<W>x<H>.<slot>.<stamp>.png": the source picture's name, the size, the
// slot (the monitor it was made for, or "all") and a stamp that makes every new file a new name,
// so the file a desktop is showing is never written over. Old files of a slot are removed only
// after the desktop has switched away from them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "wallpaper/desktop.h"

namespace orvane::wallpaper {

// How many files of one slot are kept, the one just set included, so that a desktop that is
// slow to switch (or the user's undo) still finds the previous ones.
inline constexpr int kKeptPerSlot = 3;

// $XDG_DATA_HOME/orvane/wallpapers, or ~/.local/share/orvane/wallpapers when XDG_DATA_HOME is
// unset, empty or relative. Not created here.
std::filesystem::path WallpaperFolder(const EnvLookup& env);

// Reduces a name to what is safe in a file name and in every desktop's command language:
// ASCII letters, digits and "-" stay, as do the bytes of non-ASCII UTF-8 characters; anything
// else becomes "-". Cut to `max_bytes` at a character boundary; never empty (`fallback`).
std::string SafeNamePart(const std::string& text, std::size_t max_bytes,
                         const std::string& fallback);

class WallpaperStore {
 public:
  explicit WallpaperStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }

  // Writes `picture` as a new PNG file of `slot` (already safe, see SafeNamePart) named after
  // `source_path`'s file name and the picture's size; creates the folder. The file appears
  // complete or not at all. Returns its path. Throws WallpaperError when the folder cannot be
  // made, core::FileError when the file cannot be written.
  std::filesystem::path Save(const core::Bitmap& picture, const std::string& source_path,
                             const std::string& slot) const;

  // The files of `slot`, newest first.
  std::vector<std::filesystem::path> FilesOf(const std::string& slot) const;

  // Removes the files of `slot` beyond the newest kKeptPerSlot, never `in_use`. Failures to
  // remove are ignored: a file left behind is removed next time.
  void RemoveOld(const std::string& slot, const std::filesystem::path& in_use) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace orvane::wallpaper
