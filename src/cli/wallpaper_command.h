// orvane-cli --set-wallpaper: the one source resized for a monitor and made the desktop's
// wallpaper.
#pragma once

#include "cli_options.h"

namespace orvane::cli {

// Runs the wallpaper job and reports on stdout/stderr; returns the exit status (0 set, 1 not).
// `argc`/`argv` go to the GUI application made to list the monitors.
int RunSetWallpaper(const Options& options, int& argc, char** argv);

// --span: the one source spread over every monitor, set as the wallpaper (--set-wallpaper)
// and/or written to the -o folder: "NAME_OUTPUT.png" per monitor and "NAME_desktop.png" for the
// whole desktop. Returns the exit status (0 done, 1 not).
int RunSpan(const Options& options, int& argc, char** argv);

// The monitors --monitor takes, for shell completion: "all", then 1..N of the monitors found
// (only "all" and "1" when none can be listed).
std::vector<std::string> MonitorChoices(int& argc, char** argv);

}  // namespace orvane::cli
