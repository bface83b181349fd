#include "output_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "cli_messages.h"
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

  auto operator<=>(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& name) {
  FileIdentity identity;
  struct stat info {};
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
  const fs::path path(name);
  return (path.parent_path() /
          (path.stem().string() + "-" + std::to_string(number) + path.extension().string()))
      .string();
}

}  // namespace

OutputPlan PlanOutputs(const std::vector<std::string>& sources, const std::string& output,
                       const std::vector<std::string>& subfolders) {
  OutputPlan plan;
  std::set<FileIdentity> taken;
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
    const std::string suggested = io::SuggestedFileName(sources[i]);
    const std::string usual =
        output.empty() ? (fs::path(sources[i]).parent_path() / suggested).string()
                       : (fs::path(output) /
                          (i < subfolders.size() ? subfolders[i] : std::string()) / suggested)
                             .string();
    std::string name = usual;
    FileIdentity identity = IdentityOf(name);
    int& number = next_number.try_emplace(usual, 2).first->second;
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
