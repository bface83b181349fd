// Folder walking by hand rather than with recursive_directory_iterator: we
// need each folder's entries sorted before we go on, a loop of links noticed
// by the folder's identity, a link out of the tree passed by, and an
// unreadable folder reported and passed by instead of ending the walk.
#include "source_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "cli_messages.h"
#include "core/messages.h"
#include "output_names.h"
#include "runtime/text.h"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

using Identity = std::pair<dev_t, ino_t>;

bool StatOf(const std::string& path, struct stat& info) { return stat(path.c_str(), &info) == 0; }

class Walker {
 public:
  Walker(bool recursive, const std::vector<std::string>& readable, SourceList& list)
      : recursive_(recursive), readable_(readable.begin(), readable.end()), list_(list) {}

  // The SOURCE folder whose tree is walked next: links are followed only within it.
  void SetSourceFolder(const std::string& folder) {
    source_folder_ = folder;
    std::error_code error;
    resolved_source_ = fs::canonical(folder, error);
  }

  void AddFile(const std::string& path, const std::string& subfolder) {
    struct stat info {};
    if (StatOf(path, info)) {
      if (!files_seen_.insert({info.st_dev, info.st_ino}).second) {
        list_.notes.push_back(msg::GivenTwice(path));
        return;
      }
    } else if (!names_seen_.insert(fs::path(path).lexically_normal().string()).second) {
      list_.notes.push_back(msg::GivenTwice(path));
      return;
    }
    list_.files.push_back({path, subfolder, source_folder_});
  }

  // Returns how many pictures the folder and what is searched below it gave.
  std::size_t AddFolder(const fs::path& folder, const fs::path& subfolder) {
    struct stat info {};
    if (!StatOf(folder.string(), info) ||
        !folders_seen_.insert({info.st_dev, info.st_ino}).second) {
      // A SOURCE folder seen before was simply given twice.
      if (subfolder.empty()) {
        list_.notes.push_back(msg::GivenTwice(folder.string()));
        return 1;
      }
      list_.notes.push_back(msg::FolderLoop(folder.string()));
      return 0;
    }
    std::vector<fs::path> pictures, folders;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
      std::error_code kind_error;
      const fs::path& path = it->path();
      std::vector<fs::path>* taken = nullptr;
      if (recursive_ && it->is_directory(kind_error)) {
        taken = &folders;
      } else if (it->is_regular_file(kind_error) && IsReadable(path)) {
        taken = &pictures;
      }
      if (!taken) continue;
      if (it->is_symlink(kind_error) && !LeadsInside(path)) {
        list_.notes.push_back(msg::LinkLeavesFolder(path.string()));
        continue;
      }
      taken->push_back(path);
    }
    if (error) {
      list_.problems.push_back(
          msg::FolderUnreadable(folder.string(), orvane::core::msg::SystemReason(error.value())));
      return 0;
    }
    std::sort(pictures.begin(), pictures.end());
    std::sort(folders.begin(), folders.end());
    std::size_t found = pictures.size();
    for (const fs::path& picture : pictures) AddFile(picture.string(), subfolder.string());
    for (const fs::path& inner : folders) found += AddFolder(inner, subfolder / inner.filename());
    return found;
  }

 private:
  bool IsReadable(const fs::path& path) const {
    const std::string ext = path.extension().string();
    return ext.size() > 1 && readable_.count(runtime::AsciiLower(ext.substr(1))) != 0;
  }

  // Resolved at the time of the walk; a link swapped in later is the output side's to catch.
  bool LeadsInside(const fs::path& link) const {
    std::error_code error;
    const fs::path target = fs::canonical(link, error);
    return !error && !resolved_source_.empty() && IsWithinFolder(target, resolved_source_);
  }

  bool recursive_;
  std::string source_folder_;
  fs::path resolved_source_;
  std::set<std::string> readable_;
  SourceList& list_;
  std::set<Identity> files_seen_, folders_seen_;
  std::set<std::string> names_seen_;
};

}  // namespace

SourceList ListSources(const std::vector<std::string>& sources, bool recursive,
                       const std::vector<std::string>& readable) {
  SourceList list;
  Walker walker(recursive, readable, list);
  for (const std::string& source : sources) {
    std::error_code error;
    // A mistyped name is said to be missing, before its (lack of an) extension is judged.
    if (!fs::exists(fs::symlink_status(source, error))) {
      list.problems.push_back(msg::NoSuchSource(source));
      continue;
    }
    if (!fs::is_directory(source, error)) {
      walker.SetSourceFolder(std::string());
      walker.AddFile(source, std::string());
      continue;
    }
    walker.SetSourceFolder(source);
    const std::size_t problems = list.problems.size();
    if (walker.AddFolder(source, fs::path()) == 0 && list.problems.size() == problems)
      list.problems.push_back(msg::NoPicturesInFolder(source));
  }
  return list;
}

}  // namespace orvane::cli
