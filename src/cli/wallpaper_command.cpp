// The wallpaper job of the command line. The plain resize never needs a display; this one lists
// the monitors through Qt, and so makes a GUI application for the moment it takes -- but only
// where one can start: an X display that answers, or a platform the caller chose. Elsewhere the
// monitors are unknown and -s says the size.
#include "wallpaper_command.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "cli_messages.h"
#include "core/job.h"
#include "core/span.h"
#include "io/picture_io.h"
#include "job_runner.h"
#include "platform/monitors.h"
#include "progress.h"
#include "wallpaper/composite.h"
#include "wallpaper/desktop.h"
#include "wallpaper/messages.h"
#include "wallpaper/set_wallpaper.h"
#include "wallpaper/wallpaper_error.h"
#include "wallpaper/wallpaper_store.h"

namespace orvane::cli {
namespace {

// Turns one source picture into wallpaper in two ways: RunSetWallpaper makes a picture for each
// size it is asked for, while RunSpan cuts the source into one part per screen up front, then
// saves the parts, sets them, or both. Both load the source before listing the monitors, and hand
// a Request with a callback to SetAndReport. A std::exception thrown in either job becomes a line
// on stderr and exit status 1. MonitorChoices uses the same monitor listing to build the
// completion values.
std::vector<core::Monitor> FindMonitors(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    // Qt ends the whole program when its platform plugin cannot start, so the display is tried
    // before QGuiApplication is made.
    if (!wallpaper::CanOpenXDisplay()) return {};
    // This stays in the environment of the process, so a later call skips the display test.
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  // Qt knows the screens only while an application object exists; this one is gone on return,
  // after the result is built.
  QGuiApplication app(argc, argv);
  return platform::Monitors();
}

// The source loaded as the options say, its warnings printed.
LoadedSource LoadAndWarn(const Options& options, const std::string& path) {
  LoadedSource loaded = LoadSource(options, path);
  for (const std::string& line : WarningLines(path, loaded))
    std::fprintf(stderr, "orvane-cli: %s\n", line.c_str());
  return loaded;
}

// The desktop named by --desktop, else the one this session runs.
wallpaper::Desktop ChosenDesktop(const Options& options) {
  // A name in the options must be one DesktopFromName knows, since its result is dereferenced at
  // once.
  return options.desktop.empty() ? wallpaper::DetectDesktop(wallpaper::ProcessEnvironment(),
                                                            wallpaper::RunningProgramNames())
                                 : *wallpaper::DesktopFromName(options.desktop);
}

// Has the desktop show what `request` makes, and prints a line for each file it shows.
// `setter` is null for a desktop we cannot tell, which SetWallpaper reports.
void SetAndReport(const wallpaper::Request& request, const wallpaper::Desktop& desktop,
                  wallpaper::Setter* setter) {
  const wallpaper::Outcome outcome = wallpaper::SetWallpaper(
      request, desktop, setter,
      wallpaper::WallpaperStore(wallpaper::WallpaperFolder(wallpaper::ProcessEnvironment())));
  // Reached only if SetWallpaper returns; when it throws, nothing is printed here and the caller's
  // catch reports it.
  for (const std::string& file : outcome.files)
    std::printf("%s\n", msg::WallpaperSet(desktop.name, file).c_str());
}

}  // namespace

std::vector<std::string> MonitorChoices(int& argc, char** argv) {
  const std::size_t count = std::max<std::size_t>(1, FindMonitors(argc, argv).size());
  std::vector<std::string> choices = {"all"};
  // Three monitors give "all", "1", "2", "3". Counting starts at 1 to match the monitor option,
  // from which RunSetWallpaper subtracts 1.
  for (std::size_t i = 1; i <= count; ++i) choices.push_back(std::to_string(i));
  return choices;
}

// Needs at least one source. The picture is loaded once and resized from that copy for every size
// the callback is given.
int RunSetWallpaper(const Options& options, int& argc, char** argv) {
  const std::string& source = options.sources.front();
  try {
    const core::Picture picture = LoadAndWarn(options, source).picture;
    const wallpaper::Desktop desktop = ChosenDesktop(options);
    const auto setter = wallpaper::MakeSetter(desktop);
    // This job uses the quality only when saving to -o, so the list holds that one path or
    // nothing.
    if (const std::string unused = UnusedQualityWarning(
            options, options.output.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{options.output});
        !unused.empty())
      std::fprintf(stderr, "orvane-cli: %s\n", PrintableText(unused).c_str());

    wallpaper::Request request;
    request.source_path = source;
    request.screens = wallpaper::ScreensInListOrder(FindMonitors(argc, argv));
    if (options.monitor == 0) {
      request.monitor.reset();
    } else {
      // The option counts from 1 and the request from 0, so monitor 2 becomes 1; option 0 leaves
      // the request with no single monitor.
      request.monitor = options.monitor - 1;
    }
    // Monitors of one size share one resize; -o gets the first picture made.
    std::map<std::pair<int, int>, core::Bitmap> made;
    bool output_written = false;
    // Captures locals by reference, so it must not be called once this function has returned.
    request.make_picture = [&](int width, int height) {
      // Without a size in the options the monitor's own is needed; 0 by 0 from an unknown monitor
      // ends the job here.
      if (!options.size_given && (width <= 0 || height <= 0))
        throw wallpaper::WallpaperError(wallpaper::msg::NoMonitorSize());
      const core::ResizeSettings settings =
          JobSettings(options, picture, std::make_pair(width, height));
      // The key is the size of the result, not of the monitor: if JobSettings gives two different
      // monitors the same size, RunJob still runs once.
      const auto key = std::make_pair(settings.dest_width, settings.dest_height);
      if (auto it = made.find(key); it != made.end()) return it->second;
      JobResult job = RunJob(settings, picture, options, std::nullopt);
      if (options.report) std::fputs(core::ReportText(job.report).c_str(), stdout);
      // A size found in the map returns earlier, so the report is printed once per size made, and
      // only the first of them reaches this save.
      if (!options.output.empty() && !output_written) {
        io::SaveImageByExtension(job.result, options.output, options.jpeg_quality);
        output_written = true;
      }
      // The move comes last because the report and the save still read the job. The caller gets a
      // copy and the map keeps its own.
      return made.emplace(key, std::move(job.result)).first->second;
    };

    SetAndReport(request, desktop, setter.get());
    return 0;
  } catch (const std::exception& e) {
    // A file already written to -o stays there when a later step fails.
    std::fprintf(stderr, "orvane-cli: %s: %s\n", source.c_str(), e.what());
    return 1;
  }
}

int RunSpan(const Options& options, int& argc, char** argv) {
  const std::string& source = options.sources.front();
  try {
    const core::Picture picture = LoadAndWarn(options, source).picture;
    // The real file names depend on the screens, not listed yet, so a made-up name carries the
    // extension.
    if (const std::string unused = UnusedQualityWarning(
            options, options.output.empty()
                         ? std::vector<std::string>{}
                         : std::vector<std::string>{"part" + options.result_extension});
        !unused.empty())
      std::fprintf(stderr, "orvane-cli: %s\n", PrintableText(unused).c_str());
    const std::vector<wallpaper::Screen> screens =
        wallpaper::ScreensInListOrder(FindMonitors(argc, argv));
    core::SpanSettings span;
    span.resize = options.settings;
    span.mode = options.span_mode;
    span.bezel_mm = options.bezel_mm;
    const std::vector<core::Monitor> monitors(screens.begin(), screens.end());
    // parts[i] belongs to screens[i]; the naming loop below relies on both having the same order.
    const std::vector<core::Bitmap> parts = core::SpanPictures(span, picture.image, monitors);

    if (!options.output.empty()) {
      const std::filesystem::path folder = options.output;
      const std::string stem = std::filesystem::path(source).stem().string();
      std::set<std::string> names;
      for (std::size_t i = 0; i < screens.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        std::string fallback = "monitor";
        fallback += number;
        std::string slot = wallpaper::SafeNamePart(screens[i].connector, 40, fallback);
        // If two screens both yield DP-1, the second one, number 2, becomes DP-1-2 and does not
        // overwrite the first file.
        if (!names.insert(slot).second) slot.append("-").append(number);
        std::string name = stem;
        name.append("_").append(slot).append(options.result_extension);
        io::SaveImageByExtension(parts[i], (folder / name).string(), options.jpeg_quality);
      }
      io::SaveImageByExtension(
          wallpaper::ComposeDesktop(screens, parts, options.settings.box_color),
          (folder / std::string(stem).append("_desktop").append(options.result_extension)).string(),
          options.jpeg_quality);
    }
    // The desktop is looked up only past this point, so a run that just writes files never depends
    // on it.
    if (!options.set_wallpaper) return 0;

    const wallpaper::Desktop desktop = ChosenDesktop(options);
    const auto setter = wallpaper::MakeSetter(desktop);
    wallpaper::Request request;
    request.source_path = source;
    request.screens = screens;
    request.uncovered = options.settings.box_color;
    // The screens passed in are ignored, as the parts were already cut for the same list.
    request.make_parts = [&](const std::vector<wallpaper::Screen>&) { return parts; };
    SetAndReport(request, desktop, setter.get());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", source.c_str(), e.what());
    return 1;
  }
}

}  // namespace orvane::cli
