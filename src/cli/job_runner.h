// One resize job of the command line, whichever way it was asked for (a file or folder run,
// --set-wallpaper, --span): the source loaded as the options say, the destination's size rules,
// and the result kept or written, with the report's text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "core/bitmap.h"
#include "core/job.h"
#include "core/picture.h"

namespace orvane::cli {

// A source as the run sees it: the picture, turned upright unless --no-auto-orient says not to,
// and what its metadata could not give (each a warning to print, never a failure).
struct LoadedSource {
  core::Picture picture;
  std::vector<std::string> warnings;
};
LoadedSource LoadSource(const Options& options, const std::string& path);

// The warning lines of a load, each "SOURCE: warning: ...".
std::vector<std::string> WarningLines(const std::string& path, const LoadedSource& source);

// The job's settings for `picture`: the options' own, the destination the picture's own size
// with --size original, else `fallback` (a monitor's size) when -s was not given and there is
// one. Throws core::Error when the picture's own size is no destination size.
core::ResizeSettings JobSettings(const Options& options, const core::Picture& picture,
                                 std::optional<std::pair<int, int>> fallback = std::nullopt);

// What a job leaves: its report, and its result unless it went straight to a file.
struct JobResult {
  core::ResizeReport report;
  core::Bitmap result;
};

// Where a result of a folder run must land: inside `folder`, in its `subfolder` (see
// PrepareOutputFolder).
struct OutputFolder {
  std::string folder;
  std::string subfolder;
};

// Runs the job; with `output`, the result is written there (its folder made when missing, or
// readied by PrepareOutputFolder when `within` is given) and not kept, else it is kept.
JobResult RunJob(const core::ResizeSettings& settings, const core::Picture& picture,
                 const Options& options, const std::optional<std::string>& output,
                 const std::optional<OutputFolder>& within = std::nullopt);

}  // namespace orvane::cli
