// orvane-cli --set-wallpaper against real GSettings: the keyfile backend in a throw-away home,
// the monitors from the offscreen platform's two made-up screens, read back with `gsettings`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "scratch_dir.h"
#include "test_programs.h"
#include "test_support.h"
#include "wallpaper/messages.h"

namespace {

namespace fs = std::filesystem;
namespace msg = orvane::wallpaper::msg;

std::string CliProgram() { return orvane::testing::TestProgram("ORVANE_TEST_CLI", CLI_RELATIVE); }

// Runs go through the shell under the environment Env() builds, and home_ says which settings and
// wallpaper folder they use. Get() and Files() look in that same home, so switch homes with
// UseHome() before a run, not between a run and its checks. Commands are joined as plain text
// without quoting, so the scratch path must hold no spaces or shell characters.
class SetWallpaperCliTest : public orvane::testing::ScratchDir {
 protected:
  // The base set-up comes first because the files below go into the scratch folder it prepares.
  void SetUp() override {
    ScratchDir::SetUp();
    // Monitors are numbered left to right, whatever order the window system lists them in: Wide
    // is 1, Small 2.
    std::ofstream(Path("screens.json"))
        << R"({"screens": [{"name": "Wide", "x": 0, "y": 0, "width": 96, "height": 40},)"
        << R"( {"name": "Small", "x": 96, "y": 0, "width": 48, "height": 36}]})";
    // At 60 x 40 the source has neither monitor's size nor its proportions, so a result of 96 x 40
    // or 48 x 36 can only come from a real resize.
    orvane::io::SaveImageByExtension(orvane::testing::Gradient(60, 40), Path("beach.png"));
    UseHome("home");
  }

  // A new name gives a home with no settings and no wallpapers. Nothing is cleared, so going back
  // to an earlier name brings back what that home held.
  void UseHome(const std::string& name) {
    home_ = Path(name);
    fs::create_directories(home_);
  }
  // The default place under HOME; it holds only because Env() unsets XDG_DATA_HOME.
  fs::path Wallpapers() const { return fs::path(home_) / ".local/share/orvane/wallpapers"; }

  // The environment of a user's session with nothing of the machine's desktop in it.
  std::string Env(const std::string& extra) const {
    // The -u options come first and `extra` last, so a test can put back a variable removed here,
    // as with XDG_CURRENT_DESKTOP=LXQt. The keyfile backend keeps the settings in a file under
    // XDG_CONFIG_HOME, where a later `gsettings` run with the same home finds them. The closing
    // space lets a command follow directly.
    return "env -u XDG_CURRENT_DESKTOP -u XDG_SESSION_DESKTOP -u DESKTOP_SESSION -u DISPLAY "
           "-u WAYLAND_DISPLAY -u SWAYSOCK -u XDG_DATA_HOME -u GSETTINGS_SCHEMA_DIR HOME=" +
           home_ + " XDG_CONFIG_HOME=" + home_ +
           "/.config GSETTINGS_BACKEND=keyfile QT_QPA_PLATFORM=offscreen:configfile=" +
           Path("screens.json") + " " + extra + " ";
  }
  // The status is -1 when the command did not exit normally.
  struct Run {
    int status;
    std::string out, err;
  };
  // Every call writes the same two files, so their text is read into the result before another
  // call can replace it. The redirections are put after the command and so belong to its last
  // part, should it be a pipeline or a list.
  Run Shell(const std::string& command) const {
    const std::string full =
        command + " >" + Path("stdout") + " 2>" + Path("stderr") + " </dev/null";
    // std::system returns a wait status rather than an exit code, hence the unpacking below.
    const int raw = std::system(full.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Path("stdout")), Slurp(Path("stderr"))};
  }
  // `extra_env` holds NAME=value settings and lands before the program; `args` follows
  // --set-wallpaper, so it can also be empty.
  Run Cli(const std::string& args, const std::string& extra_env = "") const {
    return Shell(Env(extra_env) + CliProgram() + " " + Path("beach.png") + " --set-wallpaper " +
                 args);
  }
  // `gsettings` prints strings in single quotes, which are kept: expected values are written as
  // 'zoom' with the quotes. Only the ending newline is taken off. The status is not looked at, so
  // a failed read shows up as a value that does not match.
  std::string Get(const std::string& schema, const std::string& key) const {
    std::string out = Shell(Env("") + "gsettings get " + schema + " " + key).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // A home without a wallpaper folder gives an empty list, so a test can count files before
  // anything was made.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    if (fs::exists(Wallpapers()))
      for (const auto& entry : fs::directory_iterator(Wallpapers())) files.push_back(entry.path());
    // Directory order is unspecified. Sorting by name gives a fixed order, and the test of the
    // last few files relies on back() being the newest.
    std::sort(files.begin(), files.end());
    return files;
  }

  // What a plain run makes of the source at width x height with the defaults.
  orvane::core::Bitmap Resize(int width, int height) const {
    // The size is part of the name, so pictures of different sizes do not replace each other. PNG
    // loses nothing, so the picture loaded back can be compared pixel for pixel.
    const std::string out =
        Path("plain_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    const Run r = Shell(Env("") + CliProgram() + " " + Path("beach.png") + " -s " +
                        std::to_string(width) + "x" + std::to_string(height) + " -o " + out);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(r.status, 0) << r.err;
    return orvane::io::LoadPicture(out).image;
  }

  std::string home_;
};

// Covers both ways of choosing the desktop, by --desktop and by XDG_CURRENT_DESKTOP, and both
// kinds of value, URI and plain path.
TEST_F(SetWallpaperCliTest, GSettingsDesktopsPointAtTheNewFile) {
  struct Case {
    const char* how;  // a --desktop option or an environment setting
    bool option;
    const char* schema;
    std::vector<const char*> file_keys;
    bool uri;  // the keys hold file: URIs rather than paths
  } cases[] = {
      {"--desktop gnome",
       true,
       "org.gnome.desktop.background",
       {"picture-uri", "picture-uri-dark"},
       true},
      {"XDG_CURRENT_DESKTOP=ubuntu:GNOME",
       false,
       "org.gnome.desktop.background",
       {"picture-uri", "picture-uri-dark"},
       true},
      {"XDG_CURRENT_DESKTOP=X-Cinnamon",
       false,
       "org.cinnamon.desktop.background",
       {"picture-uri"},
       true},
      {"--desktop mate", true, "org.mate.background", {"picture-filename"}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new home for each case: the file count below must be exactly one, and the settings read
    // must not be left from the case before.
    UseHome("home" + std::to_string(n++));
    // An environment case passes no arguments, so the desktop can only be found from the variable.
    const Run r = c.option ? Cli(c.how) : Cli("", c.how);
    ASSERT_EQ(r.status, 0) << c.how << ": " << r.err;
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u) << c.how;
    // The size list's first monitor: Wide, 96 x 40.
    EXPECT_EQ(files[0].filename().string().rfind("beach_96x40.all.", 0), 0u) << files[0];
    EXPECT_EQ(orvane::io::LoadPicture(files[0].string()).image.Width(), 96);
    EXPECT_NE(r.out.find(files[0].string()), std::string::npos) << r.out;
    const std::string value =
        c.uri ? "'file://" + files[0].string() + "'" : "'" + files[0].string() + "'";
    for (const char* key : c.file_keys) EXPECT_EQ(Get(c.schema, key), value) << c.how << " " << key;
    EXPECT_EQ(Get(c.schema, "picture-options"), "'zoom'") << c.how;
  }
}

// Monitors go by x, and those with the same x by y. In the third case Wide (0, 0) and Below (0,
// 40) share x 0, so the order is Wide, Below, Small, with widths 96, 32, 48, although Small is
// listed first.
TEST_F(SetWallpaperCliTest, MonitorsAreNumberedLeftToRightWhateverTheWindowSystemsOrder) {
  const std::string wide = R"({"name": "Wide", "x": 0, "y": 0, "width": 96, "height": 40})";
  const std::string small = R"({"name": "Small", "x": 96, "y": 0, "width": 48, "height": 36})";
  const std::string below = R"({"name": "Below", "x": 0, "y": 40, "width": 32, "height": 20})";
  struct Case {
    const char* name;
    std::vector<std::string> listed;  // as the screens' file gives them to the window system
    std::vector<int> widths;          // of monitor 1, 2, ...
  } cases[] = {
      {"the left-hand one listed first", {wide, small}, {96, 48}},
      {"the right-hand one listed first", {small, wide}, {96, 48}},
      {"one below the left-hand one", {small, below, wide}, {96, 32, 48}},
  };
  // Counts on through all the cases, so no home is used twice: 2 + 2 + 3 runs use numbered0 to
  // numbered6.
  int n = 0;
  for (const Case& c : cases) {
    std::string screens;
    for (const std::string& screen : c.listed) screens += (screens.empty() ? "" : ", ") + screen;
    // Replaces the file from SetUp(), at the path Env() names. The stream is a temporary and
    // closes at the end of this statement, so the file is complete before the program reads it.
    std::ofstream(Path("screens.json")) << R"({"screens": [)" << screens << "]}";
    for (std::size_t monitor = 1; monitor <= c.widths.size(); ++monitor) {
      UseHome("numbered" + std::to_string(n++));
      const Run r = Cli("--desktop gnome --monitor " + std::to_string(monitor));
      ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
      ASSERT_EQ(Files().size(), 1u) << c.name;
      // The three widths differ, so the width alone tells which monitor was taken. Monitors count
      // from 1, the vector from 0.
      EXPECT_EQ(orvane::io::LoadPicture(Files()[0].string()).image.Width(), c.widths[monitor - 1])
          << c.name << ", monitor " << monitor;
    }
  }
}

TEST_F(SetWallpaperCliTest, MonitorSizeAndOutputOptions) {
  ASSERT_EQ(Cli("--desktop gnome --monitor 2").status, 0);
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(orvane::io::LoadPicture(Files()[0].string()).image.Width(), 48);

  UseHome("sized");
  // A size given with -s wins over the monitors' sizes: one 64 x 48 picture is made for all of
  // them, not a 144 x 40 desktop.
  const Run r = Cli("--desktop gnome --monitor all -s 64x48 -o " + Path("also.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Files().size(), 1u);
  const auto set = orvane::io::LoadPicture(Files()[0].string()).image;
  const auto written = orvane::io::LoadPicture(Path("also.png")).image;
  EXPECT_EQ(set.Width(), 64);
  EXPECT_EQ(set.Height(), 48);
  // Compares decoded pixels, not file bytes, so the two files may be encoded differently.
  EXPECT_TRUE(std::equal(set.Data(), set.Data() + set.ByteSize(), written.Data()));
}

TEST_F(SetWallpaperCliTest, EveryMonitorOnGnomeGetsAPictureOfExactlyItsSize) {
  // Asked for every monitor, the one picture GNOME shows is the desktop's (144 x 40), spanned,
  // with Wide's own 96 x 40 picture and Small's own 48 x 36 one at their places.
  const Run r = Cli("--desktop gnome --monitor all");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0].filename().string().rfind("beach_144x40.desktop.", 0), 0u) << Files()[0];
  EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'spanned'");
  const orvane::core::Bitmap desktop = orvane::io::LoadPicture(Files()[0].string()).image;
  // The last two arguments of BitBlt are where reading starts in the desktop: x 0 for Wide, x 96
  // for Small, as in screens.json. Small is 36 high in a desktop of 40, so the 4 rows under it
  // belong to no monitor and are not compared.
  orvane::core::Bitmap wide(96, 40), small(48, 36);
  orvane::core::BitBlt(wide, 0, 0, 96, 40, desktop, 0, 0);
  orvane::core::BitBlt(small, 0, 0, 48, 36, desktop, 96, 0);
  EXPECT_EQ(wide, Resize(96, 40));
  EXPECT_EQ(small, Resize(48, 36));
}

TEST_F(SetWallpaperCliTest, SpanWritesAPicturePerMonitorAndTheDesktopAndSetsThem) {
  fs::create_directories(Path("out"));
  const Run r = Cli("--desktop gnome --span --bezel 2.5 -o " + Path("out"));
  ASSERT_EQ(r.status, 0) << r.err;
  const orvane::core::Bitmap wide = orvane::io::LoadPicture(Path("out/beach_Wide.png")).image;
  const orvane::core::Bitmap small = orvane::io::LoadPicture(Path("out/beach_Small.png")).image;
  const orvane::core::Bitmap desktop = orvane::io::LoadPicture(Path("out/beach_desktop.png")).image;
  EXPECT_EQ(wide.Width(), 96);
  EXPECT_EQ(wide.Height(), 40);
  EXPECT_EQ(small.Width(), 48);
  EXPECT_EQ(small.Height(), 36);
  // 96 + 48: the bezel does not widen the desktop picture. An ASSERT, since the copy below reads
  // from x 96 on.
  ASSERT_EQ(desktop.Width(), 144);
  orvane::core::Bitmap small_in_desktop(48, 36);
  orvane::core::BitBlt(small_in_desktop, 0, 0, 48, 36, desktop, 96, 0);
  EXPECT_EQ(small_in_desktop, small);
  // The desktop set is the one written.
  ASSERT_EQ(Files().size(), 1u);
  // The set file and the one under -o are separate files, so their pixels are compared.
  EXPECT_EQ(orvane::io::LoadPicture(Files()[0].string()).image, desktop);
  EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'spanned'");
  // Neither part is the other's picture resized: each is its own share.
  EXPECT_NE(wide, Resize(96, 40));

  // --format names the span's files too, and --quality then applies to them.
  fs::create_directories(Path("jpeg"));
  const Run jpeg = Cli("--desktop gnome --span --format jpg --quality 90 -o " + Path("jpeg"));
  ASSERT_EQ(jpeg.status, 0) << jpeg.err;
  // An empty error stream also shows that --quality brought no warning of being unused.
  EXPECT_EQ(jpeg.err, "");
  for (const char* name : {"jpeg/beach_Wide.jpg", "jpeg/beach_Small.jpg", "jpeg/beach_desktop.jpg"})
    EXPECT_EQ(Slurp(Path(name)).rfind("\xFF\xD8", 0), 0u) << name;
}

// Every way of making a picture loads its source alike: a photograph stored turned a quarter,
// with its EXIF orientation, comes out as the same picture stored upright does, and as stored
// with --no-auto-orient.
TEST_F(SetWallpaperCliTest, EveryPathTurnsThePictureUprightUnlessAskedNot) {
  using namespace orvane::testing;
  const orvane::core::Bitmap stored = Gradient(60, 40);
  orvane::core::Bitmap upright(40, 60);  // the stored picture turned a quarter clockwise
  // Turning clockwise moves the stored top left (0, 0) to the upright top right (39, 0), and the
  // stored bottom left (0, 39) to the upright top left (0, 0).
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) upright.SetPixel(x, y, stored.Pixels(y, 39 - x));
  PngOptions sideways;
  // EXIF orientation 6 means the picture must be turned a quarter clockwise to be shown upright,
  // which is the turn made by hand above.
  sideways.exif = OrientationTiff(6);
  WriteFile(Path("sideways.png"), EncodePng(stored, sideways));
  // The same pixels as sideways.png without the orientation, so it shows what --no-auto-orient has
  // to give.
  WriteFile(Path("stored.png"), EncodePng(stored, PngOptions()));
  WriteFile(Path("upright.png"), EncodePng(upright, PngOptions()));

  struct Way {
    const char* name;
    std::string args;    // OUT stands for the output
    std::string result;  // the file compared, under OUT
  } ways[] = {
      {"plain", "-s 64x48 -o OUT/r.png", "r.png"},
      {"--set-wallpaper", "--set-wallpaper --desktop gnome -s 64x48 -o OUT/r.png", "r.png"},
      {"--span", "--span -o OUT", "NAME_desktop.png"},
  };
  // Makes one picture in a folder named after the source and the extra option, such as
  // out-sideways--no-auto-orient, and loads it. The same folders come up again for the next way,
  // so they are emptied first; otherwise a failed run could be judged by an older result.
  auto made = [&](const Way& way, const std::string& source, const std::string& extra) {
    const std::string out = Path(std::string("out-") + source + extra);
    fs::remove_all(out);
    fs::create_directories(out);
    std::string args = way.args;
    // Replaces the first OUT only, and each way must have one: replace() throws when find()
    // returns npos.
    args.replace(args.find("OUT"), 3, out);
    const Run r =
        Shell(Env("") + CliProgram() + " " + Path(source + ".png") + " " + args + " " + extra);
    EXPECT_EQ(r.status, 0) << way.name << ": " << r.err;
    std::string result = way.result;
    // A span's files are named after the source, so the sideways source gives
    // sideways_desktop.png.
    if (const auto at = result.find("NAME"); at != std::string::npos) result.replace(at, 4, source);
    return orvane::io::LoadPicture(out + "/" + result).image;
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const orvane::core::Bitmap turned = made(way, "sideways", "");
    EXPECT_EQ(turned, made(way, "upright", ""));
    const orvane::core::Bitmap as_stored = made(way, "sideways", "--no-auto-orient");
    EXPECT_EQ(as_stored, made(way, "stored", ""));
    // Without this, the two comparisons above would also pass if the orientation had no effect at
    // all.
    EXPECT_NE(turned, as_stored);
  }
}

// All five runs share one home on purpose, so the files pile up and the older ones are removed.
TEST_F(SetWallpaperCliTest, TheShownFileIsNeverReplacedAndOnlyTheLastFewStay) {
  std::string previous;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(Cli("--desktop gnome").status, 0);
    const std::string uri = Get("org.gnome.desktop.background", "picture-uri");
    // 'file:///...' less its quotes and scheme.
    auto path_of = [](const std::string& quoted_uri) {
      return quoted_uri.substr(8, quoted_uri.size() - 9);
    };
    EXPECT_TRUE(fs::exists(path_of(uri))) << uri;
    // The picture is the same each time, yet its file needs a new name. In the first round
    // `previous` is empty, so the check starts to count from the second.
    EXPECT_NE(uri, previous);
    // The file shown before the switch is still there after it.
    if (!previous.empty()) {
      EXPECT_TRUE(fs::exists(path_of(previous))) << previous;
    }
    previous = uri;
  }
  const auto files = Files();
  // Five were made and three stay. The names share the start beach_96x40.all., so what follows it
  // must sort in the order of making for back() to be the one now shown.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ("'file://" + files.back().string() + "'", previous);
}

TEST_F(SetWallpaperCliTest, FailuresNameTheDesktopAndLeaveItsSettingsAlone) {
  // No setter: the file is kept and named for setting by hand.
  Run r = Cli("", "XDG_CURRENT_DESKTOP=LXQt");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(Files().size(), 1u);
  // The whole error text is compared, so any further message would fail the test.
  EXPECT_EQ(r.err, "orvane-cli: " + Path("beach.png") + ": " +
                       msg::UnsupportedDesktop("LXQt", {Files()[0].string()}) + "\n");

  // The schema is not installed: nothing is written to the settings.
  r = Cli("--desktop cinnamon", "XDG_DATA_DIRS=" + Path("empty"));
  // XDG_DATA_DIRS is where GSettings looks for installed schemas; the folder named here was not
  // created, so none are found there.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvane-cli: " + Path("beach.png") + ": " +
                       msg::SchemaMissing("Cinnamon", "org.cinnamon.desktop.background") + "\n");
  // The keyfile backend's own file. The LXQt run before used the same home, so this shows that
  // neither run wrote settings.
  EXPECT_FALSE(fs::exists(fs::path(home_) / ".config/glib-2.0/settings/keyfile"));

  // The data folders are back to normal here, so the failure comes from the monitor number:
  // screens.json has two.
  r = Cli("--desktop gnome --monitor 3");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": " + msg::NoSuchMonitor(3, 2) + "\n"), std::string::npos) << r.err;

  // No display to find the monitors on, and no size.
  r = Shell(Env("") + "env -u QT_QPA_PLATFORM " + CliProgram() + " " + Path("beach.png") +
            " --set-wallpaper --desktop gnome");
  // The inner `env` takes away the offscreen platform that Env() sets, and Env() has already unset
  // DISPLAY and WAYLAND_DISPLAY, so there are no screens to ask.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(msg::NoMonitorSize()), std::string::npos) << r.err;
}

// The command line `orvane-cli ARGS...` parsed into `options`, the usage problem (if any) in
// `problem`.
orvane::cli::ParseResult Parse(const std::vector<std::string>& args, orvane::cli::Options& options,
                               std::string& problem) {
  // Owns the text that argv points into. The pointers are taken only once all strings are in,
  // since a growing vector would move them. The first entry stands for the program name.
  std::vector<std::string> storage = {"orvane-cli"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  return orvane::cli::ParseOptions(int(argv.size()), argv.data(), options, problem);
}

// These cases call the parser directly, with no process or settings. The sources are not created;
// the last usage error counts on its -o folder not existing.
TEST(SpanOptions, UsageErrorsSayWhatIsWrong) {
  namespace cli_msg = orvane::cli::msg;
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--span", "a.png"}, cli_msg::SpanNeedsTarget()},
      {{"--span", "--set-wallpaper", "--monitor", "1", "a.png"},
       cli_msg::SpanExcludes("--monitor")},
      {{"--span", "--set-wallpaper", "-s", "10x10", "a.png"}, cli_msg::SpanExcludes("--size")},
      {{"--span", "--set-wallpaper", "a.png", "b.png"}, cli_msg::SpanTakesOneSource()},
      {{"--span", "--set-wallpaper", "-m", "fit", "a.png"}, cli_msg::SpanMode()},
      {{"--bezel", "3", "--set-wallpaper", "a.png"}, cli_msg::BezelWithoutSpan()},
      {{"--span", "--set-wallpaper", "--bezel", "-1", "a.png"}, cli_msg::BadBezel("-1")},
      {{"--span", "--set-wallpaper", "--bezel", "1.2.3", "a.png"}, cli_msg::BadBezel("1.2.3")},
      {{"--span", "-o", "/nonexistent-orvane-folder", "a.png"},
       cli_msg::OutputMustBeFolder("/nonexistent-orvane-folder")},
  };
  for (const auto& c : cases) {
    // New options for each case, so nothing set by an earlier command line carries over.
    orvane::cli::Options options;
    std::string problem;
    EXPECT_EQ(Parse(c.args, options, problem), orvane::cli::ParseResult::kUsageError) << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
  // Filled by default, boxed on request; the bezel in millimetres.
  for (const auto& [mode, want] : {std::pair{"sidecut", orvane::core::SpanMode::Fill},
                                   std::pair{"box", orvane::core::SpanMode::Box},
                                   std::pair{"", orvane::core::SpanMode::Fill}}) {
    std::vector<std::string> args = {"--set-wallpaper", "--span", "--bezel", "12.5", "a.png"};
    // An empty mode stands for no -m at all, which checks the default.
    if (*mode) args.insert(args.begin(), {"-m", mode});
    orvane::cli::Options options;
    std::string problem;
    ASSERT_EQ(Parse(args, options, problem), orvane::cli::ParseResult::kRun) << problem;
    EXPECT_EQ(options.span_mode, want) << mode;
    // 12.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(options.bezel_mm, 12.5);
  }
}

TEST(SetWallpaperOptions, UsageErrors) {
  // Monitor 0 is refused as input, although 0 is what the parsed options hold for all monitors
  // (checked below).
  const std::vector<std::vector<std::string>> bad = {
      {"-s", "10x10", "--monitor", "1", "a.png"},  // without --set-wallpaper
      {"-s", "10x10", "--desktop", "gnome", "a.png"},
      {"--set-wallpaper", "a.png", "b.png"},  // one source only
      {"--set-wallpaper", "--monitor", "0", "a.png"},
      {"--set-wallpaper", "--monitor", "left", "a.png"},
      {"--set-wallpaper", "--desktop", "gnome;xfce", "a.png"},
  };
  for (const auto& args : bad) {
    orvane::cli::Options options;
    std::string problem;
    EXPECT_EQ(Parse(args, options, problem), orvane::cli::ParseResult::kUsageError)
        << args[0] << " " << args[1];
  }
  orvane::cli::Options options;
  std::string problem;
  // ALL and KDE are in capitals to check that case does not matter.
  ASSERT_EQ(
      Parse({"--set-wallpaper", "--monitor", "ALL", "--desktop", "KDE", "a.png"}, options, problem),
      orvane::cli::ParseResult::kRun)
      << problem;
  EXPECT_TRUE(options.set_wallpaper);
  // Stays false so that a run can tell a size that was asked for from one to be taken from the
  // monitors.
  EXPECT_FALSE(options.size_given);
  // 0 stands for all monitors; single ones count from 1.
  EXPECT_EQ(options.monitor, 0);
  // The name is kept in lower case, however it was typed.
  EXPECT_EQ(options.desktop, "kde");
}

}  // namespace
