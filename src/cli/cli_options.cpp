// Option parsing with getopt_long. Filter presets are applied first and
// explicit filter options after them, so "--preset Soft --no-sharp" means
// what it says.
#include "cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/color.h"
#include "core/kernels.h"
#include "platform/installation.h"
#include "runtime/text.h"
#include "settings/filter_presets.h"
#include "settings/ini_file.h"
#include "wallpaper/desktop.h"

namespace orvane::cli {
namespace {

std::optional<int> ParseInt(const std::string& text, int lo, int hi) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const int v = std::stoi(text);
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<core::Color> ParseColor(const std::string& text) {
  static const std::pair<const char*, core::Color> kNames[] = {
      {"black", core::kBlack},   {"maroon", core::kMaroon}, {"green", core::kGreen},
      {"olive", core::kOlive},   {"navy", core::kNavy},     {"purple", core::kPurple},
      {"teal", core::kTeal},     {"gray", core::kGray},     {"grey", core::kGray},
      {"silver", core::kSilver}, {"red", core::kRed},       {"lime", core::kLime},
      {"yellow", core::kYellow}, {"blue", core::kBlue},     {"fuchsia", core::kFuchsia},
      {"aqua", core::kAqua},     {"white", core::kWhite},
  };
  std::string name = runtime::AsciiLower(text);
  if (name.rfind("cl", 0) == 0) name = name.substr(2);
  for (const auto& [n, c] : kNames)
    if (name == n) return c;
  if (text.size() == 7 && text[0] == '#' &&
      std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
    return core::RGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
  }
  return std::nullopt;
}

enum LongOnly {
  kFill = 1000,
  kColor,
  kWarp,
  kNoWarp,
  kWarpBoost,
  kSharp,
  kNoSharp,
  kAlwaysFilter,
  kPreset,
  kPresets,
  kReport,
  kVersion,
  kSetWallpaper,
  kMonitor,
  kDesktop,
  kNoAutoOrient,
};

}  // namespace

std::string HelpText() {
  return R"(Usage: orvane-cli [options] SOURCE...
Resizes pictures into wallpapers of the size you choose.

  -o, --output PATH    one SOURCE: the output file (format by its extension:
                       .png .jpg .jpeg .gif .bmp); several SOURCEs: an existing
                       folder, each result named SOURCE-NAME_HD.png. Without -o
                       each result is written beside its source that way.
  -s, --size WxH       destination size, each 1..4096; "original" means the
                       source's own size (required, but for --set-wallpaper)
  -m, --mode MODE      none | box | sidecut | stretch | fit       (default box)
      --fill FILL      color | frosted                            (default frosted)
      --color COLOR    box colour: #RRGGBB or one of the 16 standard colour
                       names                                      (default black)
  -f, --filter NAME    Box | Triangle | Hermite | Bell | B-Spline | Lanczos3 |
                       Mitchell, any case                         (default Lanczos3)
      --warp LEVEL     warp sharpen on at 1..7 (default: on at 5); --no-warp
      --warp-boost     double the warp strength
      --sharp LEVEL    sharpen on at 1..7 (default: off; level 3); --no-sharp
      --always-filter  run the post-filters also when the picture is reduced
      --preset NAME    take the five filter settings from that preset of
                       filterpreset.ini: your own in ~/.config/orvane/, else
                       the one installed with the program; or --presets FILE
      --report         print the result log as the main window shows it, then
                       the gauge value
      --no-auto-orient keep a photograph as stored instead of turning it
                       upright as its EXIF orientation says
  -j, --jobs N         sources processed in parallel (default: the number of cores)
      --set-wallpaper  make the one SOURCE the desktop's wallpaper: without -s
                       at the chosen monitor's size; the picture is kept under
                       $XDG_DATA_HOME/orvane/wallpapers (and written to -o too
                       when given)
      --monitor N|all  the monitor, numbered as the main window's size list
                       lists them, or every monitor at its own size (default 1)
      --desktop NAME   set it the way this desktop takes it instead of the one
                       detected: gnome, unity, budgie, pantheon, cinnamon, mate,
                       xfce, kde, sway or x11
  -h, --help           this text
      --version        the program's version

Exit status: 0 when every output was written (and the wallpaper set), 1 when
any source failed (or the wallpaper could not be set), 2 for bad usage.
)";
}

ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& problem) {
  static const option kLong[] = {
      {"output", required_argument, nullptr, 'o'},
      {"size", required_argument, nullptr, 's'},
      {"mode", required_argument, nullptr, 'm'},
      {"fill", required_argument, nullptr, kFill},
      {"color", required_argument, nullptr, kColor},
      {"colour", required_argument, nullptr, kColor},
      {"filter", required_argument, nullptr, 'f'},
      {"warp", required_argument, nullptr, kWarp},
      {"no-warp", no_argument, nullptr, kNoWarp},
      {"warp-boost", no_argument, nullptr, kWarpBoost},
      {"sharp", required_argument, nullptr, kSharp},
      {"no-sharp", no_argument, nullptr, kNoSharp},
      {"always-filter", no_argument, nullptr, kAlwaysFilter},
      {"preset", required_argument, nullptr, kPreset},
      {"presets", required_argument, nullptr, kPresets},
      {"report", no_argument, nullptr, kReport},
      {"no-auto-orient", no_argument, nullptr, kNoAutoOrient},
      {"jobs", required_argument, nullptr, 'j'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {"set-wallpaper", no_argument, nullptr, kSetWallpaper},
      {"monitor", required_argument, nullptr, kMonitor},
      {"desktop", required_argument, nullptr, kDesktop},
      {nullptr, 0, nullptr, 0},
  };
  const unsigned hw = std::thread::hardware_concurrency();
  options.jobs = hw == 0 ? 1 : int(hw);

  bool have_size = false;
  bool monitor_given = false;
  std::string preset_name, preset_file;
  // Explicit filter options, applied after any preset.
  std::optional<bool> warp_on, sharp_on, warp_boost;
  std::optional<int> warp_level, sharp_level;

  auto fail = [&](std::string text) {
    problem = std::move(text);
    return ParseResult::kUsageError;
  };

  optind = 0;  // full re-initialisation, so the parser can run more than once
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, ":o:s:m:f:j:h", kLong, nullptr)) != -1) {
    const std::string arg = optarg ? optarg : "";
    switch (c) {
      case 'o':
        options.output = arg;
        break;
      case 's': {
        if (runtime::AsciiLower(arg) == "original") {
          options.original_size = true;
          have_size = true;
          break;
        }
        const auto x = runtime::AsciiLower(arg).find('x');
        const auto w = x == std::string::npos ? std::nullopt : ParseInt(arg.substr(0, x), 1, 4096);
        const auto h = x == std::string::npos ? std::nullopt : ParseInt(arg.substr(x + 1), 1, 4096);
        if (!w || !h) return fail("--size wants WxH with each side 1..4096, or original: " + arg);
        options.settings.dest_width = *w;
        options.settings.dest_height = *h;
        options.original_size = false;
        have_size = true;
        break;
      }
      case 'm': {
        const std::string m = runtime::AsciiLower(arg);
        if (m == "none") {
          options.settings.size_mode = core::SizeMode::None;
        } else if (m == "box") {
          options.settings.size_mode = core::SizeMode::Box;
        } else if (m == "sidecut" || m == "side-cut") {
          options.settings.size_mode = core::SizeMode::SideCut;
        } else if (m == "stretch") {
          options.settings.size_mode = core::SizeMode::Stretch;
        } else if (m == "fit") {
          options.settings.size_mode = core::SizeMode::Fit;
        } else {
          return fail("unknown --mode: " + arg);
        }
        break;
      }
      case kFill: {
        const std::string f = runtime::AsciiLower(arg);
        if (f == "color" || f == "colour") {
          options.settings.box_fill = core::BoxFill::Color;
        } else if (f == "frosted") {
          options.settings.box_fill = core::BoxFill::FrostedGlass;
        } else {
          return fail("unknown --fill: " + arg);
        }
        break;
      }
      case kColor: {
        const auto color = ParseColor(arg);
        if (!color) return fail("unknown --color: " + arg);
        options.settings.box_color = *color;
        break;
      }
      case 'f': {
        int index = -1;
        for (int i = 0; i < core::kFilterCount; ++i)
          if (runtime::AsciiLower(std::string(core::FilterTable[i].name)) ==
              runtime::AsciiLower(arg))
            index = i;
        if (index < 0) return fail("unknown --filter: " + arg);
        options.settings.filter_index = index;
        break;
      }
      case kWarp:
        warp_level = ParseInt(arg, 1, 7);
        if (!warp_level) return fail("--warp wants a level 1..7: " + arg);
        warp_on = true;
        break;
      case kNoWarp:
        warp_on = false;
        break;
      case kWarpBoost:
        warp_boost = true;
        break;
      case kSharp:
        sharp_level = ParseInt(arg, 1, 7);
        if (!sharp_level) return fail("--sharp wants a level 1..7: " + arg);
        sharp_on = true;
        break;
      case kNoSharp:
        sharp_on = false;
        break;
      case kAlwaysFilter:
        options.settings.only_when_enlarging = false;
        break;
      case kPreset:
        preset_name = arg;
        break;
      case kPresets:
        preset_file = arg;
        break;
      case kReport:
        options.report = true;
        break;
      case kNoAutoOrient:
        options.load.auto_orient = false;
        break;
      case 'j': {
        const auto jobs = ParseInt(arg, 1, 256);
        if (!jobs) return fail("--jobs wants a number 1..256: " + arg);
        options.jobs = *jobs;
        break;
      }
      case kSetWallpaper:
        options.set_wallpaper = true;
        break;
      case kMonitor: {
        monitor_given = true;
        if (runtime::AsciiLower(arg) == "all") {
          options.monitor = 0;
          break;
        }
        const auto number = ParseInt(arg, 1, 64);
        if (!number) return fail("--monitor wants a monitor number 1..64 or all: " + arg);
        options.monitor = *number;
        break;
      }
      case kDesktop:
        if (!wallpaper::DesktopFromName(arg)) {
          return fail("unknown --desktop: " + arg + " (known: " + wallpaper::KnownDesktopNames() +
                      ")");
        }
        options.desktop = runtime::AsciiLower(arg);
        break;
      case 'h':
        return ParseResult::kHelp;
      case kVersion:
        return ParseResult::kVersion;
      case ':':
        return fail(std::string("option needs a value: ") + argv[optind - 1]);
      default:
        return fail(std::string("unknown option: ") + argv[optind - 1]);
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (argv[i][0] == '\0') return fail("an empty argument is not a SOURCE");
    options.sources.emplace_back(argv[i]);
  }
  if (options.sources.empty()) return fail("no SOURCE given");
  options.size_given = have_size;
  if (!options.set_wallpaper && (monitor_given || !options.desktop.empty()))
    return fail("--monitor and --desktop go with --set-wallpaper");
  if (options.set_wallpaper && options.sources.size() > 1)
    return fail("--set-wallpaper takes one SOURCE");
  // A wallpaper takes its size from the monitor unless told otherwise.
  if (!have_size && !options.set_wallpaper) return fail("--size is required");
  // A path whose status cannot be read (a name too long, a folder we may not
  // enter) is not a folder; saving to it then fails with the reason.
  const auto is_folder = [](const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
  };
  if (options.sources.size() == 1 && !options.output.empty() && is_folder(options.output)) {
    options.output = (std::filesystem::path(options.output) /
                      std::filesystem::path(options.sources[0]).filename())
                         .string();
    // A folder for one source: name the result as for several.
    const auto dot = options.output.find_last_of('.');
    const auto slash = options.output.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      options.output.erase(dot);
    }
    options.output += "_HD.png";
  }
  if (options.sources.size() > 1 && !options.output.empty() && !is_folder(options.output)) {
    return fail("with several SOURCEs, --output must be an existing folder: " + options.output);
  }
  if (options.sources.size() == 1 && !options.output.empty()) {
    std::string ext = std::filesystem::path(options.output).extension().string();
    ext = runtime::AsciiLower(ext);
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".gif" && ext != ".bmp") {
      return fail("the output name must end in .png, .jpg, .jpeg, .gif or .bmp: " + options.output);
    }
  }

  if (!preset_name.empty()) {
    try {
      const auto ini = settings::IniFile::Load(
          preset_file.empty() ? platform::FindProgramFiles().filter_presets : preset_file);
      const auto& names = ini.Sections();
      if (std::none_of(names.begin(), names.end(), [&](const std::string& n) {
            return runtime::AsciiLower(n) == runtime::AsciiLower(preset_name);
          })) {
        return fail("no preset named " + preset_name);
      }
      const auto p = settings::ReadFilterPreset(ini, preset_name);
      options.settings.warp_on = p.use_warp;
      options.settings.sharp_on = p.use_sharp;
      options.settings.warp_boost = p.warp_x2;
      options.settings.warp_level = p.warp_value;
      options.settings.sharp_level = p.sharp_value;
    } catch (const std::exception& e) {
      return fail(e.what());
    }
  }
  if (warp_on) options.settings.warp_on = *warp_on;
  if (warp_level) options.settings.warp_level = *warp_level;
  if (warp_boost) options.settings.warp_boost = *warp_boost;
  if (sharp_on) options.settings.sharp_on = *sharp_on;
  if (sharp_level) options.settings.sharp_level = *sharp_level;
  return ParseResult::kRun;
}

}  // namespace orvane::cli
