/*
 * Chooses where each result is written, and checks the destination folder again when the write is
 * about to happen. PlanOutputs first records the identity of every source, then picks each name
 * against that set and adds it, so later names avoid both sources and earlier results.
 * PrepareOutputFolder belongs to the later moment: it makes the mirrored folders one by one and
 * compares resolved paths, since the disk may have changed after planning.
 */
#include "output_names.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>

#include "cli_messages.h"
#include "core/errors.h"
#include "core/messages.h"
#include "io/picture_io.h"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// A file as the file system knows it: its device and inode when it exists,
// else the absolute path with "." and ".." and links of its folders resolved.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;

  // Gives std::set its order. The fields that IdentityOf leaves unset keep their defaults, so two
  // spellings of one existing file compare equal.
  auto operator<=>(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& name) {
  FileIdentity identity;
  struct stat info {};
  // stat follows links, so a link to a source counts as that source.
  if (stat(name.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(name, error), error);
  identity.path = error ? fs::path(name).lexically_normal().string() : resolved.string();
  return identity;
}

// "folder/beach_HD.png", 2 -> "folder/beach_HD-2.png".
std::string Numbered(const std::string& name, int number) {
  // Only the last dot starts the extension: "a.b.png" with 2 gives "a.b-2.png".
  const fs::path path(name);
  return (path.parent_path() /
          (path.stem().string() + "-" + std::to_string(number) + path.extension().string()))
      .string();
}

[[noreturn]] void CannotCreate(const std::string& output, int error_number) {
  throw core::FileError(core::msg::CannotCreateFile(output, core::msg::SystemReason(error_number)));
}

std::string Resolved(const std::string& output, const fs::path& path) {
  char resolved[PATH_MAX];
  // realpath needs the whole path to exist, so a missing folder ends here as a failure to create
  // `output`.
  if (!realpath(path.c_str(), resolved)) CannotCreate(output, errno);
  return resolved;
}

}  // namespace

bool IsWithinFolder(const fs::path& path, const fs::path& folder) {
  // Compares whole path elements, not characters, so "/a/bc" is not within "/a/b", while a folder
  // is within itself.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    // A trailing separator shows as an empty last element.
    if (f->empty() && std::next(f) == folder.end()) break;
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

void PrepareOutputFolder(const std::string& output, const std::string& folder,
                         const std::string& subfolder) {
  // `folder` itself is not made here and must exist. With an empty `subfolder` the loop does
  // nothing and only the containment check below remains.
  fs::path at = folder;
  for (const fs::path& part : fs::path(subfolder)) {
    if (part.empty()) continue;
    at /= part;
    struct stat info {};
    // Another job of the run may make the same folder at the same moment.
    if (lstat(at.c_str(), &info) != 0 && mkdir(at.c_str(), 0777) != 0 && errno != EEXIST)
      CannotCreate(output, errno);
    // Looks again after mkdir, whoever made the folder. lstat does not follow a link, so the next
    // line can see one.
    if (lstat(at.c_str(), &info) != 0) CannotCreate(output, errno);
    if (S_ISLNK(info.st_mode)) throw core::FileError(msg::OutputThroughLink(at.string()));
  }
  const fs::path parent = fs::path(output).parent_path();
  if (!IsWithinFolder(Resolved(output, parent.empty() ? fs::path(".") : parent),
                      Resolved(output, folder)))
    throw core::FileError(msg::OutputOutsideFolder(output, folder));
}

std::string ResultFileName(const std::string& source, const std::string& extension) {
  return fs::path(io::SuggestedFileName(source)).replace_extension(extension).string();
}

OutputPlan PlanOutputs(const std::vector<std::string>& sources, const std::string& output,
                       const std::vector<std::string>& subfolders, const std::string& extension) {
  OutputPlan plan;
  std::set<FileIdentity> taken;
  // All sources go in before the first name is chosen, so a result cannot land on a source that
  // comes later in the list.
  for (const std::string& source : sources) taken.insert(IdentityOf(source));
  const auto is_taken = [&](const FileIdentity& identity) { return taken.count(identity) != 0; };
  // The next number to try for each usual name, so that many sources of one
  // name (photos from several cameras' folders) are numbered in one pass.
  std::map<std::string, int> next_number;

  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources.size() == 1 && !output.empty()) {
      if (is_taken(IdentityOf(output))) {
        plan.problem = msg::OutputOverwritesSource(output);
        return plan;
      }
      plan.outputs.push_back(output);
      break;
    }
    const std::string suggested = ResultFileName(sources[i], extension);
    const std::string usual =
        output.empty() ? (fs::path(sources[i]).parent_path() / suggested).string()
                       : (fs::path(output) /
                          (i < subfolders.size() ? subfolders[i] : std::string()) / suggested)
                             .string();
    std::string name = usual;
    FileIdentity identity = IdentityOf(name);
    // A reference into the map, so the count carries over between sources. Three "beach.jpg" from
    // different folders sent to one folder give beach_HD.png, beach_HD-2.png and beach_HD-3.png,
    // the third starting its search at 3.
    int& number = next_number.try_emplace(usual, 2).first->second;
    // Only sources and results of this run count as taken. A file left in the folder by an earlier
    // run does not cause a new number.
    while (is_taken(identity)) {
      name = Numbered(usual, number++);
      identity = IdentityOf(name);
    }
    if (name != usual) {
      plan.notes.push_back(msg::Renamed(sources[i], usual, name));
    }
    taken.insert(identity);
    plan.outputs.push_back(name);
  }
  return plan;
}

}  // namespace orvane::cli
