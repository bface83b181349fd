// Where a run of Orvane finds its parts. Two layouts are in use. The designed
// one keeps everything in the program's folder: the preset files beside the
// program and the wait window as utils/pendrel.dll (the build tree's bin/ is
// such a folder). An installation under a prefix uses the standard one: the
// programs in bin/, the wait window in the private program folder
// (libexec/orvane/ unless the build chose another) and the default presets in
// share/orvane/. Both are found relative to the program's own folder, so an
// installed tree still works when it is moved as a whole. The user's own
// preset files, in the configuration folder's orvane/, come before either.
//
// Standard C++ only: the command line, which has no Qt widgets, uses it too.
#pragma once

#include <string>

namespace orvane::platform {

// The files one run uses, as paths; a preset file that none of the places
// holds is named where it belongs, so reading it gives the designed error.
struct ProgramFiles {
  std::string wait_window;     // Pendrel's program file
  std::string size_presets;    // resize.ini
  std::string filter_presets;  // filterpreset.ini

  // The designed layout of one folder, present or not: `folder`/utils/pendrel.dll,
  // `folder`/resize.ini and `folder`/filterpreset.ini. `folder` may end in "/".
  static ProgramFiles InFolder(const std::string& folder);
};

// The folder that holds the running program file, without a trailing "/";
// empty when the system does not say.
std::string ProgramFolder();

// The user's configuration folder by the XDG rules, from the values of
// XDG_CONFIG_HOME and HOME (null when unset): XDG_CONFIG_HOME when it is an
// absolute path, else HOME/.config when HOME is absolute, else empty (no
// folder of the user's is consulted).
std::string ConfigFolder(const char* xdg_config_home, const char* home);

// ConfigFolder() of this process's environment.
std::string UserConfigFolder();

// The files of a program in `program_folder`. The wait window is the designed
// utils/pendrel.dll when it is there, else the installed one when that is
// there, else the designed path (a missing wait window is passed over
// quietly). Each preset file is the first present of: `config_folder`/orvane/,
// the program's folder, the installed defaults' folder; when none is present,
// it is the default of the program's own layout (installed when the wait
// window was found installed, designed otherwise). An empty `config_folder`
// skips the first place.
ProgramFiles FindProgramFiles(const std::string& program_folder, const std::string& config_folder);

// FindProgramFiles() for the running program and the user's configuration folder.
ProgramFiles FindProgramFiles();

}  // namespace orvane::platform
