// Every text orvane-cli writes of its own, each in Japanese and English; the
// language is the one core::msg::SetLanguage chose for the whole run, so the
// command line never mixes its texts with the engine's of another language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli::msg {

// The line after a usage error.
std::string UsageHint();
// An option's value that is not one of its names: "--mode", "wide".
std::string UnknownValue(std::string_view option, std::string_view value);
// --desktop names no desktop we set wallpapers on; `known` lists those we do.
std::string UnknownDesktop(std::string_view value, std::string_view known);
// An option's number out of its range or not a number.
std::string NumberWanted(std::string_view option, int lo, int hi, std::string_view value);
std::string BadSize(std::string_view value);
std::string BadMonitor(std::string_view value);
std::string OptionNeedsValue(std::string_view option);
std::string UnknownOption(std::string_view option);
std::string NoSource();
// An argument that is the empty string, which names no file.
std::string EmptySource();
std::string WallpaperOptionsAlone();
std::string WallpaperTakesOneSource();
std::string SizeRequired();
// --span's rules: another option it cannot go with, one SOURCE only, somewhere to put the
// pictures, the two modes it has; --bezel without it, and a --bezel value that is no length.
std::string SpanExcludes(std::string_view option);
std::string SpanTakesOneSource();
std::string SpanNeedsTarget();
std::string SpanMode();
std::string BezelWithoutSpan();
std::string BadPosition(std::string_view value);
std::string BadZoom(std::string_view value);
std::string BadBezel(std::string_view value);
std::string BadFormat(std::string_view value);
// --format given where orvane-cli names no result (one SOURCE to -o FILE, a wallpaper alone).
std::string FormatWithoutNamedResults();
// After WarningPrefix: --quality given, and no result of the run is a JPEG.
std::string QualityUnused();
std::string OutputFolderMissing(std::string_view folder);
std::string OutputMustBeFolder(std::string_view output);
// `extensions` with their dots, in the order they are offered.
std::string OutputExtension(const std::vector<std::string>& extensions, std::string_view output);
std::string NoPresetNamed(std::string_view name, std::string_view choices);
// --size original with a picture whose own size the window could not take.
std::string OwnSizeOutOfRange(int width, int height);
std::string OutputOverwritesSource(std::string_view output);
// A result that takes another name than its usual one.
std::string Renamed(std::string_view source, std::string_view usual, std::string_view name);
// A word before a warning: "warning: ".
std::string WarningPrefix();
std::string WallpaperSet(std::string_view desktop, std::string_view file);
// A source named more than once (the same file however spelt).
std::string GivenTwice(std::string_view source);
std::string FolderUnreadable(std::string_view folder, std::string_view reason);
std::string FolderLoop(std::string_view folder);
// A link in a folder run that leads out of its SOURCE folder, passed by.
std::string LinkLeavesFolder(std::string_view link);
// Why a result is not written: a folder on its way is a link, or the folder
// it would land in lies outside `folder`, where the run was sent.
std::string OutputThroughLink(std::string_view link);
std::string OutputOutsideFolder(std::string_view output, std::string_view folder);
std::string NoSuchSource(std::string_view source);
std::string NoPicturesInFolder(std::string_view folder);
// The progress line's times, "m:ss" or "h:mm:ss"; `remaining` < 0: not known yet.
std::string ProgressTimes(std::string_view elapsed, std::string_view remaining);
// The end of a run of several sources. `failed_names` is empty when there
// are too many to list.
std::string Summary(std::size_t written, std::size_t failed,
                    const std::vector<std::string>& failed_names, std::size_t renamed);

// --help.
std::string HelpText();

}  // namespace orvane::cli::msg
