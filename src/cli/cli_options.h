// The command line of orvane-cli, parsed into resize settings.
#pragma once

#include <string>
#include <vector>

#include "core/job.h"
#include "io/picture_io.h"

namespace orvane::cli {

struct Options {
  core::ResizeSettings settings;
  bool original_size = false;  // --size original
  std::vector<std::string> sources;
  std::string output;  // file for one source, folder for several; empty: beside each source
  bool report = false;
  int jobs = 1;
  bool size_given = false;  // -s was given
  // --set-wallpaper: the one SOURCE's result becomes the desktop's wallpaper.
  bool set_wallpaper = false;
  // --monitor: 1-based, in the size list's order; 0 for every monitor.
  int monitor = 1;
  std::string desktop;   // --desktop, a name wallpaper::DesktopFromName knows; empty: detect
  io::LoadOptions load;  // --no-auto-orient turns load.auto_orient off
};

enum class ParseResult { kRun, kHelp, kVersion, kUsageError };

// Parses argv. On kUsageError `problem` holds a one-line description.
ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& problem);

std::string HelpText();

}  // namespace orvane::cli
