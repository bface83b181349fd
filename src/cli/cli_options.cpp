// Option parsing with getopt_long. Filter presets are applied first and
// explicit filter options after them, so "--preset Soft --no-sharp" means
// what it says. The output's naming rule and its formats are io's; this file
// only asks.
#include "cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "cli_messages.h"
#include "core/color.h"
#include "core/kernels.h"
#include "core/messages.h"
#include "core/picture_limits.h"
#include "output_names.h"
#include "platform/installation.h"
#include "progress.h"
#include "runtime/text.h"
#include "settings/filter_presets.h"
#include "settings/ini_file.h"
#include "wallpaper/desktop.h"

namespace orvane::cli {
namespace {

// Returns nullopt both for text that is not a plain number and for a number outside lo..hi, so
// callers report the two alike. Signs, spaces and an empty string are refused, while leading zeros
// pass: "007" gives 7.
std::optional<int> ParseInt(const std::string& text, int lo, int hi) {
  // Nine digits reach at most 999999999, which fits an int, so std::stoi below cannot throw for
  // overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const int v = std::stoi(text);
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// The 16 standard colour names ("grey" beside "gray"), also accepted with "cl" before them.
constexpr std::pair<const char*, core::Color> kColorNames[] = {
    {"black", core::kBlack},   {"maroon", core::kMaroon}, {"green", core::kGreen},
    {"olive", core::kOlive},   {"navy", core::kNavy},     {"purple", core::kPurple},
    {"teal", core::kTeal},     {"gray", core::kGray},     {"grey", core::kGray},
    {"silver", core::kSilver}, {"red", core::kRed},       {"lime", core::kLime},
    {"yellow", core::kYellow}, {"blue", core::kBlue},     {"fuchsia", core::kFuchsia},
    {"aqua", core::kAqua},     {"white", core::kWhite},
};

// Tries the names first, in any case and with or without "cl", then "#RRGGBB". None of the names
// in the table starts with "cl", so cutting the prefix cannot damage one.
std::optional<core::Color> ParseColor(const std::string& text) {
  std::string name = runtime::AsciiLower(text);
  if (name.rfind("cl", 0) == 0) name = name.substr(2);
  for (const auto& [n, c] : kColorNames)
    if (name == n) return c;
  if (text.size() == 7 && text[0] == '#' &&
      std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    // Each narrowing to uint8_t keeps the low eight bits, so the shifts need no masks: "#FF8000"
    // is 0xFF8000 and gives red 255, green 128, blue 0.
    const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
    return core::RGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
  }
  return std::nullopt;
}

// Codes for options without a short letter. They start at 1000, above any character value, because
// getopt_long returns them through the same int as the short letters, ':' and '?'.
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
  kQuality,
  kCompleteList,
  kSpan,
  kBezel,
  kPosition,
  kZoom,
  kFormat,
};

// A decimal number as typed: digits with at most one decimal point.
std::optional<double> ParseDecimal(const std::string& text) {
  // A lone "." has no digit and is refused here, while "5." and ".5" pass as 5 and 0.5.
  if (text.empty() || text.size() > 12 || text == ".") return std::nullopt;
  if (std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
  // Neither a sign nor an exponent gets through, so the result is never negative and callers that
  // want 0 or more need test just the upper bound.
  for (char c : text)
    if ((c < '0' || c > '9') && c != '.') return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

// One coordinate of --position: a fraction 0..1 or a percentage 0%..100%.
std::optional<double> ParseFraction(std::string text) {
  // The scale is both the upper limit and the divisor: "25%" is checked against 100 and gives
  // 0.25, while "25" without the sign is checked against 1 and refused. A bare "%" leaves an empty
  // text, which ParseDecimal refuses.
  double scale = 1;
  if (!text.empty() && text.back() == '%') {
    text.pop_back();
    scale = 100;
  }
  const auto value = ParseDecimal(text);
  if (!value || *value > scale) return std::nullopt;
  return *value / scale;
}

// --position: X,Y or a name; auto is told apart by the caller.
std::optional<std::pair<double, double>> ParsePosition(const std::string& text) {
  // x runs from 0 at the left to 1 at the right, y from 0 at the top to 1 at the bottom, as in the
  // coordinates a user types.
  static const struct {
    const char* name;
    double x, y;
  } kNames[] = {{"center", 0.5, 0.5},  {"centre", 0.5, 0.5}, {"top", 0.5, 0},
                {"bottom", 0.5, 1},    {"left", 0, 0.5},     {"right", 1, 0.5},
                {"top-left", 0, 0},    {"top-right", 1, 0},  {"bottom-left", 0, 1},
                {"bottom-right", 1, 1}};
  const std::string lower = runtime::AsciiLower(text);
  for (const auto& named : kNames)
    if (lower == named.name) return std::make_pair(named.x, named.y);
  // Splits at the first comma. A second comma ends up in the y part, where ParseDecimal refuses
  // it. The two halves may use different notations: "0.25,75%" gives 0.25 and 0.75.
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto x = ParseFraction(text.substr(0, comma));
  const auto y = ParseFraction(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return std::make_pair(*x, *y);
}

// Millimetres as typed: 0 up to 10 metres.
std::optional<double> ParseMillimetres(const std::string& text) {
  const auto value = ParseDecimal(text);
  if (!value || *value > core::kMaxBezelMm) return std::nullopt;
  return value;
}

}  // namespace

std::string HelpText() { return msg::HelpText(); }

// Checks each option by itself; whether options go together is left to CheckCommandLine. Most
// values go straight into line.options, but the warp and sharp switches and the preset name stay
// in line until ResolveOptions, because they must be applied in a fixed order whatever order they
// were typed in. On kUsageError, problem holds the text to show. --help and --version return at
// once, so nothing after them is looked at.
ParseResult ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& problem) {
  line = CommandLine();
  Options& options = line.options;
  // Two spellings of an option may share one code, as color and colour do. The closing row of
  // nulls is the end mark getopt_long looks for.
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
      {"quality", required_argument, nullptr, kQuality},
      {"complete-list", required_argument, nullptr, kCompleteList},
      {"quiet", no_argument, nullptr, 'q'},
      {"recursive", no_argument, nullptr, 'r'},
      {"jobs", required_argument, nullptr, 'j'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {"set-wallpaper", no_argument, nullptr, kSetWallpaper},
      {"monitor", required_argument, nullptr, kMonitor},
      {"desktop", required_argument, nullptr, kDesktop},
      {"span", no_argument, nullptr, kSpan},
      {"bezel", required_argument, nullptr, kBezel},
      {"position", required_argument, nullptr, kPosition},
      {"zoom", required_argument, nullptr, kZoom},
      {"format", required_argument, nullptr, kFormat},
      {nullptr, 0, nullptr, 0},
  };
  // hardware_concurrency may return 0 when the count is unknown, and a run needs at least one job.
  // A --jobs option read later replaces this default.
  const unsigned hw = std::thread::hardware_concurrency();
  options.jobs = hw == 0 ? 1 : int(hw);

  auto fail = [&](std::string text) {
    problem = std::move(text);
    return ParseResult::kUsageError;
  };

  optind = 0;  // full re-initialisation, so the parser can run more than once
  // Keeps getopt_long from printing its own error lines; the texts come from msg instead, in the
  // chosen language.
  opterr = 0;
  int c;
  // The leading colon makes a missing value come back as ':' rather than '?', so it gets a message
  // of its own.
  while ((c = getopt_long(argc, argv, ":o:s:m:f:j:hqr", kLong, nullptr)) != -1) {
    // optarg is null for an option that takes no value, and a std::string must not be built from
    // null.
    const std::string arg = optarg ? optarg : "";
    switch (c) {
      case 'o':
        options.output = arg;
        break;
      case 's': {
        // The last --size wins: this branch sets original_size, and a later WxH clears it again.
        // Any width and height stored earlier stay in settings, so original_size has to be looked
        // at first.
        if (runtime::AsciiLower(arg) == "original") {
          options.original_size = true;
          options.size_given = true;
          break;
        }
        // The position is found in the lowered copy but used to cut arg itself, so "1920X1080"
        // works too; this relies on lowering not changing the length.
        const auto x = runtime::AsciiLower(arg).find('x');
        using core::limits::kMaxOutputSide, core::limits::kMinOutputSide;
        // Without an "x" both sides become nullopt and fall into the one test below. "1920x1080x2"
        // is refused as well, since its second part, "1080x2", is not all digits.
        const auto w = x == std::string::npos
                           ? std::nullopt
                           : ParseInt(arg.substr(0, x), kMinOutputSide, kMaxOutputSide);
        const auto h = x == std::string::npos
                           ? std::nullopt
                           : ParseInt(arg.substr(x + 1), kMinOutputSide, kMaxOutputSide);
        if (!w || !h) return fail(msg::BadSize(arg));
        options.settings.dest_width = *w;
        options.settings.dest_height = *h;
        options.original_size = false;
        options.size_given = true;
        break;
      }
      case 'm': {
        // Records that the mode was typed, which the value alone cannot show; CheckCommandLine
        // judges the mode of a --span run just when this is set.
        line.mode_given = true;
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
          return fail(msg::UnknownValue("--mode", arg));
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
          return fail(msg::UnknownValue("--fill", arg));
        }
        break;
      }
      case kColor: {
        const auto color = ParseColor(arg);
        if (!color) return fail(msg::UnknownValue("--color", arg));
        options.settings.box_color = *color;
        break;
      }
      case 'f': {
        // The stored value is the filter's position in core::FilterTable, so reordering that table
        // changes what an index means. -1 marks that no name matched.
        int index = -1;
        for (int i = 0; i < core::kFilterCount; ++i)
          if (runtime::AsciiLower(std::string(core::FilterTable[i].name)) ==
              runtime::AsciiLower(arg))
            index = i;
        if (index < 0) return fail(msg::UnknownValue("--filter", arg));
        options.settings.filter_index = index;
        break;
      }
      case kWarp:
        // A level also switches warp on. ParseInt's result is stored before it is tested, which is
        // harmless because a bad value ends the parse.
        line.warp_level = ParseInt(arg, 1, 7);
        if (!line.warp_level) return fail(msg::NumberWanted("--warp", 1, 7, arg));
        line.warp_on = true;
        break;
      case kNoWarp:
        // Stores false rather than clearing the optional: an unset value would let a preset's own
        // setting stand, while false overrides it in ResolveOptions. "--warp 3 --no-warp" keeps
        // level 3 but ends switched off, as the last switch wins.
        line.warp_on = false;
        break;
      case kWarpBoost:
        line.warp_boost = true;
        break;
      case kSharp:
        // Works as --warp does: the level implies on, and a later --no-sharp turns it off without
        // forgetting the level.
        line.sharp_level = ParseInt(arg, 1, 7);
        if (!line.sharp_level) return fail(msg::NumberWanted("--sharp", 1, 7, arg));
        line.sharp_on = true;
        break;
      case kNoSharp:
        line.sharp_on = false;
        break;
      case kAlwaysFilter:
        options.settings.only_when_enlarging = false;
        break;
      case kPreset:
        line.preset_name = arg;
        break;
      case kPresets:
        // Kept twice on purpose: PresetFilePath reads the copy in line, while the copy in options
        // is the one that leaves ParseOptions, where a completion list needs it.
        line.preset_file = arg;
        options.preset_file = arg;
        break;
      case kReport:
        options.report = true;
        break;
      case kNoAutoOrient:
        options.load.auto_orient = false;
        break;
      case 'j': {
        const auto jobs = ParseInt(arg, 1, 256);
        if (!jobs) return fail(msg::NumberWanted("--jobs", 1, 256, arg));
        options.jobs = *jobs;
        break;
      }
      case kQuality: {
        const auto quality = ParseInt(arg, 1, 100);
        if (!quality) return fail(msg::NumberWanted("--quality", 1, 100, arg));
        // quality_given is kept beside the number so that UnusedQualityWarning can tell a typed
        // quality from the default.
        options.jpeg_quality = *quality;
        options.quality_given = true;
        break;
      }
      case kFormat: {
        const std::string format = runtime::AsciiLower(arg);
        if (format != "png" && format != "jpg" && format != "bmp" && format != "gif")
          return fail(msg::BadFormat(arg));
        // Stored with its dot, "jpg" as ".jpg", the form handed to ResultFileName.
        options.result_extension = "." + format;
        line.format_given = true;
        break;
      }
      case kCompleteList:
        // The kind is not checked here; CompletionList answers an unknown one with an empty list.
        options.list_kind = arg;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'r':
        options.recursive = true;
        break;
      case kSetWallpaper:
        options.set_wallpaper = true;
        break;
      case kMonitor: {
        // Set before the value is read, because "all" is stored as 0 and CheckCommandLine needs to
        // know that the option was typed at all. Single monitors are therefore counted from 1.
        line.monitor_given = true;
        if (runtime::AsciiLower(arg) == "all") {
          options.monitor = 0;
          break;
        }
        const auto number = ParseInt(arg, 1, 64);
        if (!number) return fail(msg::BadMonitor(arg));
        options.monitor = *number;
        break;
      }
      case kDesktop:
        if (!wallpaper::DesktopFromName(arg)) {
          return fail(msg::UnknownDesktop(arg, wallpaper::KnownDesktopNames()));
        }
        // Stored in lower case after the name has been accepted. A non-empty value also serves
        // CheckCommandLine as the sign that --desktop was given.
        options.desktop = runtime::AsciiLower(arg);
        break;
      case kSpan:
        options.span = true;
        break;
      case kPosition: {
        // The last --position wins: auto leaves earlier coordinates in place but sets the flag,
        // and coordinates or a name clear the flag again.
        if (runtime::AsciiLower(arg) == "auto") {
          options.settings.auto_position = true;
          break;
        }
        const auto position = ParsePosition(arg);
        if (!position) return fail(msg::BadPosition(arg));
        options.settings.auto_position = false;
        options.settings.position_x = position->first;
        options.settings.position_y = position->second;
        break;
      }
      case kZoom: {
        // Both limits are themselves allowed.
        const auto zoom = ParseDecimal(arg);
        if (!zoom || *zoom < core::kMinZoom || *zoom > core::kMaxZoom)
          return fail(msg::BadZoom(arg));
        options.settings.zoom = *zoom;
        break;
      }
      case kBezel: {
        const auto mm = ParseMillimetres(arg);
        if (!mm) return fail(msg::BadBezel(arg));
        options.bezel_mm = *mm;
        line.bezel_given = true;
        break;
      }
      case 'h':
        return ParseResult::kHelp;
      case kVersion:
        return ParseResult::kVersion;
      case ':':
        // By now optind has moved past the option that lacks its value, so the element before it
        // is the one to name.
        return fail(msg::OptionNeedsValue(argv[optind - 1]));
      default:
        return fail(msg::UnknownOption(argv[optind - 1]));
    }
  }
  // getopt_long has moved the options to the front by default, so sources may be typed between
  // them; from optind on, what remains are sources, in the order given.
  for (int i = optind; i < argc; ++i) {
    if (argv[i][0] == '\0') return fail(msg::EmptySource());
    options.sources.emplace_back(argv[i]);
  }
  // Comes before the test for sources, because a completion request normally has none. A bad
  // option earlier on the line still fails first.
  if (!options.list_kind.empty()) return ParseResult::kList;
  if (options.sources.empty()) return fail(msg::NoSource());
  return ParseResult::kRun;
}

// The error_code form of is_directory does not throw for a path that cannot be read; such a path
// counts as no folder.
bool AnySourceIsFolder(const std::vector<std::string>& sources) {
  return std::any_of(sources.begin(), sources.end(), [](const std::string& source) {
    std::error_code error;
    return std::filesystem::is_directory(source, error);
  });
}

// Returns an empty string when the options go together, otherwise the message for the first rule
// broken. It also changes line: it sets span_mode and may turn a folder in output into a full file
// path, so it has to run before ResolveOptions copies line.options. The --span block returns by
// itself, which means the rules after it concern other runs.
std::string CheckCommandLine(CommandLine& line) {
  Options& options = line.options;
  if (!options.set_wallpaper && (line.monitor_given || !options.desktop.empty()))
    return msg::WallpaperOptionsAlone();
  // One folder counts as several sources, since it can hold many pictures and each needs a result
  // name.
  const bool several = options.sources.size() > 1 || AnySourceIsFolder(options.sources);
  if (line.bezel_given && !options.span) return msg::BezelWithoutSpan();
  // --format names the results orvane-cli names; a wallpaper alone, or one result named by -o,
  // has no such result.
  if (line.format_given && (options.span ? options.output.empty() : options.set_wallpaper))
    return msg::FormatWithoutNamedResults();
  if (options.span) {
    // Every monitor gets its own size and its share of the one picture.
    if (line.monitor_given) return msg::SpanExcludes("--monitor");
    // "--size original" sets size_given too, so it is refused here like a typed WxH.
    if (options.size_given) return msg::SpanExcludes("--size");
    if (several) return msg::SpanTakesOneSource();
    if (!options.set_wallpaper && options.output.empty()) return msg::SpanNeedsTarget();
    // The mode is tested just when it was typed; otherwise a default that --span does not have
    // would refuse a plain "--span".
    const core::SizeMode mode = options.settings.size_mode;
    if (line.mode_given && mode != core::SizeMode::Box && mode != core::SizeMode::SideCut)
      return msg::SpanMode();
    // No --mode and "--mode sidecut" both give Fill; a typed "box" gives Box.
    options.span_mode =
        line.mode_given && mode == core::SizeMode::Box ? core::SpanMode::Box : core::SpanMode::Fill;
    std::error_code error;
    // The folder has to exist already; a missing one is refused, not created.
    if (!options.output.empty() && !std::filesystem::is_directory(options.output, error))
      return msg::OutputMustBeFolder(options.output);
    return std::string();
  }
  if (options.set_wallpaper && several) return msg::WallpaperTakesOneSource();
  // A wallpaper takes its size from the monitor unless told otherwise.
  if (!options.size_given && !options.set_wallpaper) return msg::SizeRequired();
  // A path whose status cannot be read (a name too long, a folder we may not
  // enter) is not a folder; saving to it then fails with the reason.
  const auto is_folder = [](const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
  };
  // Must come before the checks below: they expect output to be a file path when there is one
  // source. After the rewrite, the folder test sees the parent of the new name and the extension
  // test sees the name's own ending.
  if (!several && !options.output.empty() && is_folder(options.output)) {
    // A folder for one source: the result is named as for several.
    options.output = (std::filesystem::path(options.output) /
                      ResultFileName(options.sources[0], options.result_extension))
                         .string();
  } else if (!several && !options.output.empty() && line.format_given) {
    // Here -o names the file itself, so its extension decides the format: "-o out.png --format
    // jpg" is refused even though each option is valid alone.
    return msg::FormatWithoutNamedResults();
  }
  if (several && !options.output.empty() && !is_folder(options.output)) {
    return msg::OutputMustBeFolder(options.output);
  }
  // A mistyped folder is refused for one source as for several, rather than made.
  if (!several && !options.output.empty()) {
    // A plain "out.png" has an empty parent path, meaning the current folder, and needs no test.
    const std::string folder = std::filesystem::path(options.output).parent_path().string();
    if (!folder.empty() && !is_folder(folder)) return msg::OutputFolderMissing(folder);
  }
  if (!several && !options.output.empty() && !io::IsWritableExtension(options.output)) {
    return msg::OutputExtension(io::WritableExtensions(), options.output);
  }
  return std::string();
}

// Returns an empty string when there is nothing to say. One JPEG among the results is enough to
// silence the warning, as the quality was then used; an empty results list with --quality given
// does warn.
std::string UnusedQualityWarning(const Options& options, const std::vector<std::string>& results) {
  if (!options.quality_given) return std::string();
  for (const std::string& result : results) {
    const std::string extension = runtime::AsciiLower(io::FileExtension(result));
    if (extension == ".jpg" || extension == ".jpeg") return std::string();
  }
  return msg::WarningPrefix() + msg::QualityUnused();
}

// Gives the words for one kind of option value. An unknown kind or an unreadable preset file
// yields an empty list, not an error.
std::vector<std::string> CompletionList(const std::string& kind, const std::string& preset_file) {
  std::vector<std::string> names;
  if (kind == "filters") {
    for (int i = 0; i < core::kFilterCount; ++i) names.emplace_back(core::FilterTable[i].name);
  } else if (kind == "modes") {
    names = {"none", "box", "sidecut", "stretch", "fit"};
  } else if (kind == "fills") {
    names = {"color", "frosted"};
  } else if (kind == "colors") {
    for (const auto& [name, color] : kColorNames) names.emplace_back(name);
  } else if (kind == "desktops") {
    // Cuts the comma-separated text into names. For "a, b" the first comma is at 1, giving "a";
    // the search from 2 skips the space and starts the next name at 3. For the last name, min
    // turns npos into the text's length, and the next start becomes npos, which ends the loop.
    const std::string known = wallpaper::KnownDesktopNames();
    std::size_t start = 0;
    while (start < known.size()) {
      const std::size_t comma = std::min(known.find(',', start), known.size());
      names.push_back(known.substr(start, comma - start));
      start = known.find_first_not_of(' ', comma + 1);
    }
  } else if (kind == "presets") {
    try {
      // A shipped preset goes by its section name and by its English name alike.
      const settings::IniFile file = settings::IniFile::Load(
          preset_file.empty() ? platform::FindProgramFiles().filter_presets : preset_file);
      for (const std::string& section : file.Sections()) {
        names.push_back(section);
        const std::string english = settings::FilterPresetEnglishName(section);
        if (!english.empty()) names.push_back(english);
      }
    } catch (const std::exception&) {
      // Nothing to offer: completion stays quiet.
    }
  }
  // Names from a file reach the user's terminal: never a control character as it is. A name
  // the file repeats (presets are found whatever their case) is offered once, as first spelt.
  std::vector<std::string> offered;
  // Holds lowered names, so "Soft" followed by "soft" offers "Soft" alone. Comparison uses the raw
  // name; PrintableText is applied just to what is offered.
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (seen.insert(runtime::AsciiLower(name)).second) offered.push_back(PrintableText(name));
  }
  return offered;
}

// A file given with --presets replaces the installed one; the two are not merged.
std::string PresetFilePath(const CommandLine& line) {
  return line.preset_file.empty() ? platform::FindProgramFiles().filter_presets : line.preset_file;
}

// Builds the final options from a fresh copy of line.options, so whatever options held before is
// lost, even when a message is returned. presets may be null only if line.preset_name is empty,
// since it is dereferenced without a test.
std::string ResolveOptions(const CommandLine& line, const settings::IniFile* presets,
                           Options& options) {
  options = line.options;
  if (!line.preset_name.empty()) {
    // By its section name or, for a shipped preset, its English name, in any case.
    const std::string wanted = runtime::AsciiLower(line.preset_name);
    const auto& names = presets->Sections();
    // Takes the first section in the file's order that matches by either name.
    const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
      return runtime::AsciiLower(n) == wanted ||
             runtime::AsciiLower(settings::FilterPresetEnglishName(n)) == wanted;
    });
    if (found == names.end()) {
      // Builds the list for the error text, such as "A (Soft), B", where the brackets hold the
      // English name of a section that has one.
      std::string choices;
      for (const std::string& n : names) {
        if (!choices.empty()) choices += ", ";
        choices += PrintableText(n);
        const std::string english = settings::FilterPresetEnglishName(n);
        if (!english.empty()) choices += " (" + english + ")";
      }
      return msg::NoPresetNamed(line.preset_name, choices);
    }
    settings::ApplyFilterPreset(settings::ReadFilterPreset(*presets, *found), options.settings);
  }
  // These come after the preset so that typed switches win. Each is written just when it was
  // typed; an unset one leaves the setting as it stands. With "--no-warp", warp_on becomes false
  // and the warp level is left alone.
  if (line.warp_on) options.settings.warp_on = *line.warp_on;
  if (line.warp_level) options.settings.warp_level = *line.warp_level;
  if (line.warp_boost) options.settings.warp_boost = *line.warp_boost;
  if (line.sharp_on) options.settings.sharp_on = *line.sharp_on;
  if (line.sharp_level) options.settings.sharp_level = *line.sharp_level;
  return std::string();
}

// Runs the steps in order: parse, check the combination, load presets, resolve. options is left
// untouched for --help, --version and any error found before ResolveOptions, so callers should
// read it just after kRun or kList.
ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& problem) {
  CommandLine line;
  const ParseResult parsed = ParseCommandLine(argc, argv, line, problem);
  // A list request skips the checks and the presets step, so its options are the parsed ones as
  // they are.
  if (parsed == ParseResult::kList) options = line.options;
  if (parsed != ParseResult::kRun) return parsed;
  problem = CheckCommandLine(line);
  if (!problem.empty()) return ParseResult::kUsageError;
  // Stays empty unless a preset was named, so a missing or broken preset file does not stop a run
  // that does not use one.
  std::optional<settings::IniFile> presets;
  if (!line.preset_name.empty()) {
    try {
      presets = settings::IniFile::Load(PresetFilePath(line));
    } catch (const std::exception& e) {
      // A file that cannot be loaded ends as a usage error with the exception's own text, so the
      // exception does not reach the caller.
      problem = e.what();
      return ParseResult::kUsageError;
    }
  }
  // The pointer is null exactly when no preset was named, which is the condition ResolveOptions
  // relies on.
  problem = ResolveOptions(line, presets ? &*presets : nullptr, options);
  return problem.empty() ? ParseResult::kRun : ParseResult::kUsageError;
}

}  // namespace orvane::cli
