// The command line of orvane-cli, turned into resize settings in three
// steps: parsing reads what was typed, checking applies the rules between the
// options and the file system's answer about -o, resolving takes the filter
// preset from its file and puts the explicit filter options over it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/job.h"
#include "core/span.h"
#include "io/picture_io.h"
#include "settings/ini_file.h"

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
  // --monitor: 1-based, in the size list's order (left to right, then top to bottom); 0 for
  // every monitor.
  int monitor = 1;
  std::string desktop;  // --desktop, a name wallpaper::DesktopFromName knows; empty: detect
  // --span: the one SOURCE spread over every monitor (set with --set-wallpaper, written to the
  // -o folder), filled (--mode sidecut, the default) or boxed (--mode box).
  bool span = false;
  core::SpanMode span_mode = core::SpanMode::Fill;
  double bezel_mm = 0;                          // --bezel, with --span
  io::LoadOptions load;                         // --no-auto-orient turns load.auto_orient off
  int jpeg_quality = io::kDesignedJpegQuality;  // --quality, for .jpg/.jpeg results
  bool quality_given = false;                   // --quality was given
  // --format: the extension (".png", ".jpg", ".bmp", ".gif") of the results orvane-cli names
  // itself: those of several SOURCEs or a folder, of -o FOLDER, beside a source, of --span.
  std::string result_extension = ".png";
  bool quiet = false;      // -q: no progress line and no summary
  bool recursive = false;  // -r: folders given as sources are searched to the bottom
  // --complete-list KIND (kList): the names an option takes, one a line, for the shells'
  // completion; KIND is filters, modes, fills, colors, presets, monitors or desktops.
  std::string list_kind;
  std::string preset_file;  // --presets as given; empty: the program's own preset file
};

// The names --complete-list prints for a kind other than monitors (which only the program's
// display can say), each once (whatever its case) with its control characters escaped as
// PrintableText does; empty for an unknown kind.
std::vector<std::string> CompletionList(const std::string& kind, const std::string& preset_file);

// True when any SOURCE is a folder: the run then makes results by the batch,
// as for several sources.
bool AnySourceIsFolder(const std::vector<std::string>& sources);

// The command line as typed: Options with the filter settings still at their
// defaults, and what the later steps need.
struct CommandLine {
  Options options;
  bool monitor_given = false;
  bool mode_given = false;
  bool bezel_given = false;
  bool format_given = false;
  std::string preset_name;  // --preset; empty: none
  std::string preset_file;  // --presets; empty: the installed or the user's filterpreset.ini
  // The explicit filter options, put over any preset.
  std::optional<bool> warp_on, sharp_on, warp_boost;
  std::optional<int> warp_level, sharp_level;
};

enum class ParseResult { kRun, kHelp, kVersion, kUsageError, kList };

// Reads argv; touches no file. On kUsageError `problem` holds a one-line
// description.
ParseResult ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& problem);

// The rules between the options, and -o against what is on disk: a folder
// for one source becomes the result's name in it. Returns the problem, or
// empty when the run may go on.
std::string CheckCommandLine(CommandLine& line);

// The warning for a --quality that no result of the run takes: given, while none of `results`
// (the files the run writes) is a JPEG. Empty when there is nothing to warn of.
std::string UnusedQualityWarning(const Options& options, const std::vector<std::string>& results);

// The preset file --preset reads (--presets, or the one the program finds).
std::string PresetFilePath(const CommandLine& line);

// The settings the run uses: the preset from `presets` (needed only when
// --preset was given) with the explicit filter options over it. Returns the
// problem (no such preset), or empty.
std::string ResolveOptions(const CommandLine& line, const settings::IniFile* presets,
                           Options& options);

// All three steps, the preset file read between checking and resolving.
ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& problem);

std::string HelpText();

}  // namespace orvane::cli
