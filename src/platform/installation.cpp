// The two layouts and the order in which the places are tried.
#include "installation.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

// From the program's folder to the installed wait window and to the installed
// defaults; the build derives them from its installation folders.
#ifndef ORVANE_INSTALLED_WAIT_WINDOW
#define ORVANE_INSTALLED_WAIT_WINDOW "../libexec/orvane/pendrel"
#endif
#ifndef ORVANE_INSTALLED_DATA
#define ORVANE_INSTALLED_DATA "../share/orvane"
#endif

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDesignedWaitWindow = "utils/pendrel.dll";
constexpr const char* kSizePresets = "resize.ini";
constexpr const char* kFilterPresets = "filterpreset.ini";

// `relative` below `folder`, with "bin/.." folded away so that paths shown
// in error boxes read like the ones a user would type.
std::string Join(const fs::path& folder, const fs::path& relative) {
  return (folder / relative).lexically_normal().string();
}

// Present means anything by that name, a file that cannot be read included:
// reading it then reports the problem instead of quietly using another file.
bool Present(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

ProgramFiles ProgramFiles::InFolder(const std::string& folder) {
  const fs::path dir(folder);
  return {(dir / kDesignedWaitWindow).string(), (dir / kSizePresets).string(),
          (dir / kFilterPresets).string()};
}

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string ConfigFolder(const char* xdg_config_home, const char* home) {
  // The XDG rules make a relative XDG_CONFIG_HOME invalid: it would name a
  // different folder for every working folder.
  if (IsAbsolute(xdg_config_home)) return xdg_config_home;
  if (IsAbsolute(home)) return (fs::path(home) / ".config").string();
  return {};
}

std::string UserConfigFolder() {
  return ConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

ProgramFiles FindProgramFiles(const std::string& program_folder, const std::string& config_folder) {
  const fs::path folder = program_folder.empty() ? fs::path(".") : fs::path(program_folder);
  const ProgramFiles designed = ProgramFiles::InFolder(folder.string());
  const std::string installed_wait_window = Join(folder, ORVANE_INSTALLED_WAIT_WINDOW);
  const bool installed = !Present(designed.wait_window) && Present(installed_wait_window);

  auto find_preset = [&](const char* name, const std::string& designed_path) {
    const std::string own =
        config_folder.empty() ? std::string() : Join(fs::path(config_folder) / "orvane", name);
    const std::string installed_default = Join(folder / ORVANE_INSTALLED_DATA, name);
    for (const std::string* candidate : {&own, &designed_path, &installed_default}) {
      if (!candidate->empty() && Present(*candidate)) return *candidate;
    }
    return installed ? installed_default : designed_path;
  };

  ProgramFiles files;
  files.wait_window = installed ? installed_wait_window : designed.wait_window;
  files.size_presets = find_preset(kSizePresets, designed.size_presets);
  files.filter_presets = find_preset(kFilterPresets, designed.filter_presets);
  return files;
}

ProgramFiles FindProgramFiles() { return FindProgramFiles(ProgramFolder(), UserConfigFolder()); }

}  // namespace orvane::platform
