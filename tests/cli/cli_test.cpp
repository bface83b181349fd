// orvane-cli as users run it: a real process, real files, exit statuses.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "cli/output_names.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "scratch_dir.h"
#include "test_programs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string CliProgram() { return orvane::testing::TestProgram("ORVANE_TEST_CLI", CLI_RELATIVE); }
using orvane::testing::Gradient;

struct CliRun {
  int status;
  std::string out, err;
};

class CliTest : public orvane::testing::ScratchDir {
 protected:
  CliRun Cli(const std::string& args) const {
    // A command of its own (one starting with "env") runs as given.
    const std::string program = args.rfind("env ", 0) == 0 ? "" : CliProgram() + " ";
    const std::string cmd =
        program + args + " >" + Path("stdout") + " 2>" + Path("stderr") + " </dev/null";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(Path("stdout")), Slurp(Path("stderr"))};
  }
};

TEST_F(CliTest, ReportAndOutputForOneSource) {
  orvane::io::SaveImageByExtension(Gradient(80, 60), Path("src.png"));
  const CliRun r = Cli("-s 192x108 --fill color --color '#123456' --no-warp --report -o " +
                       Path("out.BMP") + " " + Path("src.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Source Size (x,y)=(80,60)\n"
            "Destination Size (x,y)=(144,108)\n"
            "Canvas Size (x,y)=(192,108)\n"
            "Scalling Ratio=1.80\n"
            "Gauge=72\n");
  const auto out = orvane::io::LoadPicture(Path("out.BMP"));
  EXPECT_EQ(out.image.Width(), 192);
  EXPECT_EQ(out.image.Pixels(0, 0), orvane::core::RGB(0x12, 0x34, 0x56));
}

TEST_F(CliTest, SeveralSourcesIntoAFolderAndFailuresAreReportedPerSource) {
  orvane::io::SaveImageByExtension(Gradient(40, 30), Path("a.png"));
  orvane::io::SaveImageByExtension(Gradient(30, 40), Path("b.jpg"));
  std::ofstream(Path("broken.png")) << "not a png";
  fs::create_directories(Path("out"));
  const CliRun r = Cli("-s 64x48 -j 2 --report -o " + Path("out") + " " + Path("a.png") + " " +
                       Path("broken.png") + " " + Path("b.jpg"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("broken.png"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(Path("out/a_HD.png")));
  EXPECT_TRUE(fs::exists(Path("out/b_HD.png")));
  EXPECT_FALSE(fs::exists(Path("out/broken_HD.png")));
  std::string header = "[";  // built in steps: GCC 12 warns falsely on one long concatenation
  header += Path("a.png");
  header += "]\nSource Size (x,y)=(40,30)\n";
  EXPECT_NE(r.out.find(header), std::string::npos) << r.out;
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 2);
}

// The C and POSIX locales, like no locale at all, get the untranslated English; Japanese only
// when the locale asks for it, and the first locale variable set decides.
TEST_F(CliTest, ErrorsSpeakTheUsersLanguage) {
  std::ofstream(Path("notes.xyz")) << "text";
  const std::string japanese = "拡張子 .xyz の画像形式は処理できません";
  const std::string english = "Unknown picture file extension (.xyz)";
  struct Case {
    const char* variables;
    const std::string& text;
  } cases[] = {
      {"", english},
      {"LANG=C", english},
      {"LANG=POSIX", english},
      {"LANG=C.UTF-8", english},
      {"LANG=en_US.UTF-8", english},
      {"LANG=de_DE.UTF-8", english},
      {"LANG=ja_JP.UTF-8", japanese},
      {"LANG=C LC_MESSAGES=ja_JP.UTF-8", japanese},
      {"LANG=ja_JP.UTF-8 LC_MESSAGES=C.UTF-8", english},
      {"LANG=en_US.UTF-8 LC_MESSAGES=en_US.UTF-8 LC_ALL=ja_JP.UTF-8", japanese},
      {"LANG=ja_JP.UTF-8 LC_MESSAGES=ja_JP.UTF-8 LC_ALL=C", english},
  };
  for (const Case& c : cases) {
    const CliRun r = Cli("env -u LC_ALL -u LC_MESSAGES -u LANG " + std::string(c.variables) + " " +
                         CliProgram() + " -s 8x8 " + Path("notes.xyz"));
    EXPECT_EQ(r.status, 1) << c.variables;
    EXPECT_EQ(r.err, "orvane-cli: " + Path("notes.xyz") + ": " + c.text + "\n")
        << "[" << c.variables << "]";
  }
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  orvane::io::SaveImageByExtension(Gradient(8, 8), Path("s.png"));
  const char* bad[] = {
      "",                              // nothing at all
      "s.png",                         // no size
      "-s 0x10 s.png",                 // out of range
      "-s 16385x10 s.png",             // out of range
      "-s 10x10 -m wide s.png",        // unknown mode
      "-s 10x10 -f Gauss s.png",       // unknown filter
      "-s 10x10 --warp 8 s.png",       // level out of range
      "-s 10x10 --color mauve s.png",  // unknown colour
      "-s 10x10 -o out.tif s.png",     // nothing could be written
      "-s 10x10 --bogus s.png",        // unknown option
      "-s 10x10 --preset Nope --presets /nonexistent s.png",
      "-s 10x10 --preset Fast --presets /dev/zero s.png",  // endless: refused, not read
      "-s 10x10 s.png ''",                                 // an empty source
      "-s 10x10 ''",
  };
  for (const char* args : bad) {
    const CliRun r = Cli(std::string(args));
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("orvane-cli:"), std::string::npos) << args;
  }
}

// Help and version go to standard output, and succeed.
TEST_F(CliTest, HelpNamesEveryOptionAndVersionIsTheBuilds) {
  CliRun r = Cli("env LC_ALL=en_US.UTF-8 " + CliProgram() + " --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("Usage: orvane-cli [options] SOURCE...\n", 0), 0u) << r.out;
  for (const char* option :
       {"--output",  "--size",    "--mode",           "--fill",   "--color",
        "--filter",  "--warp",    "--warp-boost",     "--sharp",  "--always-filter",
        "--preset",  "--report",  "--no-auto-orient", "--jobs",   "--set-wallpaper",
        "--monitor", "--desktop", "--quality",        "--format", "--help",
        "--version"})
    EXPECT_NE(r.out.find(std::string(option) + " "), std::string::npos) << option;
  EXPECT_EQ(Cli("env LC_ALL=en_US.UTF-8 " + CliProgram() + " -h").out, r.out);
  r = Cli("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "orvane-cli " ORVANE_VERSION "\n");
}

// "original" takes the source's own size, which must then be one the job can make.
TEST_F(CliTest, OriginalSizeIsTheSourcesOwnWithinTheLimits) {
  orvane::io::SaveImageByExtension(Gradient(37, 23), Path("small.png"));
  orvane::io::SaveImageByExtension(Gradient(16385, 2), Path("wide.png"));
  CliRun r = Cli("--size original -o " + Path("same.png") + " " + Path("small.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto same = orvane::io::LoadPicture(Path("same.png"));
  EXPECT_EQ(same.image.Width(), 37);
  EXPECT_EQ(same.image.Height(), 23);
  r = Cli("env LC_ALL=en_US.UTF-8 " + CliProgram() + " -s ORIGINAL -o " + Path("too_wide.png") +
          " " + Path("wide.png"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "orvane-cli: " + Path("wide.png") +
                       ": its own size 16385x2 is outside 1..16384; give --size\n");
  EXPECT_FALSE(fs::exists(Path("too_wide.png")));
}

// An output that cannot be created fails that source with the writer's message (the file
// system's own reason after it), and leaves nothing behind.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError) {
  orvane::io::SaveImageByExtension(Gradient(8, 8), Path("a.png"));
  // Nobody creates files in /proc, root included.
  const std::string target = "/proc/orvane-cli-test-output.png";
  const CliRun r = Cli("-s 16x16 -o " + target + " " + Path("a.png"));
  EXPECT_EQ(r.status, 1);
  const std::string expected =
      "orvane-cli: " + Path("a.png") + ": " + orvane::core::msg::CannotCreateFile(target, "");
  EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
  EXPECT_GT(r.err.size(), expected.size() + 1) << "the reason is missing";
  EXPECT_FALSE(fs::exists(target));
}

TEST(CliOptions, DefaultsAreTheWindowsAndPresetsYieldToExplicitOptions) {
  const std::string ini = ::testing::TempDir() + "/orvane-presets.ini";
  std::ofstream(ini) << "[Soft]\nUseWarp=1\nUseSharp=1\nWarpX2=1\nWarpValue=2\nSharpValue=6\n";
  // A later section of the same name replaces the first whole.
  // The shipped presets go by their English names too.
  const std::string shipped = ::testing::TempDir() + "/orvane-presets-shipped.ini";
  std::ofstream(shipped)
      << "[ソフト]\nUseWarp=1\nUseSharp=1\nWarpX2=1\nWarpValue=2\nSharpValue=6\n";
  const std::string twice = ::testing::TempDir() + "/orvane-presets-twice.ini";
  std::ofstream(twice) << "[Soft]\nUseWarp=1\nUseSharp=1\nWarpValue=2\n[soft]\nSharpValue=6\n";
  struct Case {
    std::vector<std::string> args;
    bool warp, sharp, boost;
    int warp_level, sharp_level;
  } cases[] = {
      {{"-s", "10x10", "x.png"}, true, false, false, 5, 3},
      {{"-s", "10x10", "--preset", "soft", "--presets", ini, "x.png"}, true, true, true, 2, 6},
      {{"-s", "10x10", "--no-sharp", "--preset", "Soft", "--presets", ini, "x.png"},
       true,
       false,
       true,
       2,
       6},
      {{"-s", "10x10", "--sharp", "7", "--no-warp", "x.png"}, false, true, false, 5, 7},
      {{"-s", "10x10", "--preset", "SOFT", "--presets", twice, "x.png"}, false, false, false, 1, 6},
      {{"-s", "10x10", "--preset", "ソフト", "--presets", shipped, "x.png"},
       true,
       true,
       true,
       2,
       6},
      {{"-s", "10x10", "--preset", "Soft", "--presets", shipped, "x.png"}, true, true, true, 2, 6},
      {{"-s", "10x10", "--preset", "soft", "--presets", shipped, "x.png"}, true, true, true, 2, 6},
  };
  for (const auto& c : cases) {
    std::vector<std::string> storage = {"orvane-cli"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    orvane::cli::Options o;
    std::string problem;
    ASSERT_EQ(orvane::cli::ParseOptions(int(argv.size()), argv.data(), o, problem),
              orvane::cli::ParseResult::kRun)
        << problem;
    const auto& s = o.settings;
    EXPECT_EQ(s.warp_on, c.warp);
    EXPECT_EQ(s.sharp_on, c.sharp);
    EXPECT_EQ(s.warp_boost, c.boost);
    EXPECT_EQ(s.warp_level, c.warp_level);
    EXPECT_EQ(s.sharp_level, c.sharp_level);
    EXPECT_EQ(s.size_mode, orvane::core::SizeMode::Box);
    EXPECT_EQ(s.box_fill, orvane::core::BoxFill::FrostedGlass);
    EXPECT_EQ(s.filter_index, 5);
    EXPECT_TRUE(s.only_when_enlarging);
  }
}

// Runs orvane-cli with the arguments; its exit status and its peak resident
// memory (of the whole process) in MiB.
struct MeasuredRun {
  int status = -1;
  double peak_mib = 0;
};
MeasuredRun RunMeasured(std::vector<std::string> args) {
  args.insert(args.begin(), CliProgram());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  MeasuredRun run;
  // The spawned child shares this process's memory until it execs, and the kernel keeps that
  // memory's high-water mark as the child's own: lower ours to what we hold now, or the figure
  // is this test program's peak (the tests before this one) rather than orvane-cli's.
  std::ofstream("/proc/self/clear_refs") << "5";
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return run;
  run.status = WEXITSTATUS(status);
  run.peak_mib = usage.ru_maxrss / 1024.0;  // ru_maxrss is in KiB
  return run;
}

// The largest job the window allows, with both post-filters: its peak
// resident memory (of the whole process) stays below 400 MiB (unless the
// sanitizers' own memory is counted in).
TEST_F(CliTest, LargestJobWithBothFiltersStaysUnder400MiB) {
  orvane::io::SaveImageByExtension(Gradient(2048, 2048), Path("big.png"));
  const std::string out = Path("big_out.bmp");
  const MeasuredRun run = RunMeasured({"-s", "4096x4096", "--warp", "7", "--warp-boost", "--sharp",
                                       "7", "-o", out, Path("big.png")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(fs::file_size(out), 54u + 4096u * 4096u * 3u);
  const double peak_mib = run.peak_mib;
  if (!orvane::testing::kSanitized) {
    EXPECT_LT(peak_mib, 400.0);
  }
  RecordProperty("peak_mib", std::to_string(peak_mib));
  std::printf("peak resident memory: %.1f MiB\n", peak_mib);
}

// Bad sources end in a clear error, in little memory, and nothing is written.
TEST_F(CliTest, BadSourcesEndInAClearErrorInLittleMemory) {
  using orvane::testing::Bytes;
  namespace msg = orvane::io::msg;
  const auto le32 = [](Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  // An icon whose one picture is a PNG declaring 20000 x 20000 pixels.
  const Bytes huge_png = orvane::testing::PngHeaderOnly(20000, 20000);
  Bytes icon = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
  le32(icon, std::uint32_t(huge_png.size()));
  le32(icon, 22);
  icon.insert(icon.end(), huge_png.begin(), huge_png.end());
  // A small PNG header, then a text chunk claiming almost 2 GB.
  Bytes text_chunk = orvane::testing::PngHeaderOnly(10, 10);
  text_chunk.insert(text_chunk.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'});
  text_chunk.resize(93, 'x');
  // 59 bytes named .gif that are no GIF.
  Bytes not_gif(59, 0x5A);
  // The first third of a JPEG and of a BMP.
  orvane::io::SaveImageByExtension(Gradient(300, 200), Path("whole.jpg"));
  orvane::io::SaveImageByExtension(Gradient(300, 200), Path("whole.bmp"));
  const std::string jpeg = Slurp(Path("whole.jpg")), bmp = Slurp(Path("whole.bmp"));
  const struct {
    const char* name;
    Bytes bytes;
    std::string error;
    double peak_mib;  // the most resident memory the refusal may take
  } cases[] = {
      {"bomb.png", orvane::testing::PngHeaderOnly(100000, 100000),
       msg::PictureFileTooLarge(Path("bomb.png"), 100000, 100000), 50},
      {"icon.ico", icon, msg::PictureFileTooLarge(Path("icon.ico"), 20000, 20000), 200},
      {"text.png", text_chunk, Path("text.png"), 200},
      {"not.gif", not_gif, msg::PictureContentMismatch(Path("not.gif"), "GIF", ""), 200},
      {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 3), msg::PictureFileEndsEarly(),
       200},
      {"cut.bmp", Bytes(bmp.begin(), bmp.begin() + bmp.size() / 3), msg::PictureFileEndsEarly(),
       200},
  };
  for (const auto& c : cases) {
    orvane::testing::WriteFile(Path(c.name), c.bytes);
    const MeasuredRun run = RunMeasured({"-s", "64x64", "-o", Path("out.png"), Path(c.name)});
    EXPECT_EQ(run.status, 1) << c.name;
    if (!orvane::testing::kSanitized) {
      EXPECT_LT(run.peak_mib, c.peak_mib) << c.name;
    }
    const CliRun r = Cli("-s 64x64 -o " + Path("out.png") + " " + Path(c.name));
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(Path("out.png"))) << c.name;
  }
}

// A source that is no file on a disk is refused before anything waits on it or reads it: a
// FIFO's open would wait for a writer, a device's read would not end. The run is bounded by
// `timeout` so that a fault shows as a failure, not a hung test.
TEST_F(CliTest, SourcesThatAreNoFilesAreRefusedAtOnce) {
  namespace msg = orvane::core::msg;
  ASSERT_EQ(mkfifo(Path("pipe.jpg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Path("zero.png"));
  fs::create_symlink("/dev/urandom", Path("random.bmp"));
  for (const char* name : {"pipe.jpg", "zero.png", "random.bmp"}) {
    const CliRun r = Cli("env timeout 60 " + CliProgram() + " -s 64x64 -o " + Path("out.png") +
                         " " + Path(name));
    EXPECT_EQ(r.status, 1) << name << ": " << r.err;
    EXPECT_NE(r.err.find(orvane::core::msg::CannotOpenFile(Path(name),
                                                           orvane::core::msg::NotARegularFile())),
              std::string::npos)
        << name << ": " << r.err;
    EXPECT_FALSE(fs::exists(Path("out.png"))) << name;
  }
}

// Past the file-size limit a save fails with the system's reason instead of
// the process being killed; the old file stays whole and no temporary is left.
TEST_F(CliTest, FileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  orvane::io::SaveImageByExtension(Gradient(400, 300), Path("src.png"));
  { std::ofstream(Path("out.bmp")) << "precious"; }
  // The save above ignored the signal in this process too, and children
  // inherit that: the program must do it itself.
  std::signal(SIGXFSZ, SIG_DFL);
  // ulimit -f counts 512-byte blocks: 64 KiB, less than the 360 KB result.
  const CliRun r = Cli("env sh -c 'ulimit -f 128 && exec " + CliProgram() + " -s 400x300 -o " +
                       Path("out.bmp") + " " + Path("src.png") + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(orvane::core::msg::SystemReason(EFBIG)), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(Path("out.bmp")), "precious");
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    files += e.path().filename() != "stdout" && e.path().filename() != "stderr";
  EXPECT_EQ(files, 2);  // src.png and out.bmp
}

// Output names are settled before any job starts: a result never replaces
// one of the run's sources or an earlier result of the same run.
TEST_F(CliTest, NoResultOverwritesASourceOrAnotherResult) {
  orvane::io::SaveImageByExtension(Gradient(40, 30), Path("a.png"));
  orvane::io::SaveImageByExtension(Gradient(30, 40), Path("a.jpg"));
  fs::create_directories(Path("out"));
  CliRun r = Cli("-s 16x16 -o " + Path("out") + " " + Path("a.png") + " " + Path("a.jpg"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(Path("out/a_HD.png")));
  EXPECT_TRUE(fs::exists(Path("out/a_HD-2.png")));
  EXPECT_NE(r.err.find(orvane::cli::msg::Renamed(Path("a.jpg"), Path("out/a_HD.png"),
                                                 Path("out/a_HD-2.png"))),
            std::string::npos)
      << r.err;

  // A source named like another source's result keeps its content.
  orvane::io::SaveImageByExtension(Gradient(20, 20), Path("a_HD.png"));
  const std::string source = Slurp(Path("a_HD.png"));
  r = Cli("-j 1 -s 16x16 " + Path("a.png") + " " + Path("a_HD.png"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(Path("a_HD.png")), source);
  EXPECT_TRUE(fs::exists(Path("a_HD-2.png")));
  EXPECT_TRUE(fs::exists(Path("a_HD_HD.png")));

  // An output named outright that is its own source, however spelt, stops
  // the run before it starts.
  fs::create_directories(Path("sub"));
  const std::string original = Slurp(Path("a.png"));
  r = Cli("-s 16x16 -o " + Path("sub/../a.png") + " " + Path("a.png"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(orvane::cli::msg::OutputOverwritesSource(Path("sub/../a.png"))),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Slurp(Path("a.png")), original);
}

// Photos of one name from many folders, into one folder: each result gets a
// name of its own, numbered in the sources' order.
TEST(PlanOutputs, ManySourcesOfOneNameGetDistinctNames) {
  std::vector<std::string> sources;
  for (int i = 0; i < 300; ++i) sources.push_back("/nonexistent/" + std::to_string(i) + "/IMG.jpg");
  const orvane::cli::OutputPlan plan = orvane::cli::PlanOutputs(sources, "/nonexistent/out");
  ASSERT_EQ(plan.outputs.size(), sources.size());
  EXPECT_EQ(plan.outputs[0], "/nonexistent/out/IMG_HD.png");
  EXPECT_EQ(plan.outputs[1], "/nonexistent/out/IMG_HD-2.png");
  EXPECT_EQ(plan.outputs[299], "/nonexistent/out/IMG_HD-300.png");
  EXPECT_EQ(plan.notes.size(), 299u);
  EXPECT_TRUE(plan.problem.empty());
}

// An output path whose status cannot be read is an error, not an abort.
TEST_F(CliTest, OutputPathsThatCannotBeExaminedAreErrors) {
  orvane::io::SaveImageByExtension(Gradient(8, 8), Path("a.png"));
  const std::string too_long = Path(std::string(300, 'x') + ".png");
  CliRun r = Cli("-s 16x16 -o " + too_long + " " + Path("a.png"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(orvane::core::msg::SystemReason(ENAMETOOLONG)), std::string::npos) << r.err;
  r = Cli("-s 16x16 -o " + too_long + " " + Path("a.png") + " " + Path("a.png"));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(orvane::cli::msg::OutputMustBeFolder(too_long)), std::string::npos) << r.err;
}

// A photograph stored sideways: upright by default, as stored with
// --no-auto-orient; the log shows the size it is used at. What the load
// could not use is a warning, not a failure.
TEST_F(CliTest, OrientationAndMetadataWarnings) {
  orvane::testing::PngOptions sideways;
  sideways.exif = orvane::testing::OrientationTiff(6);
  orvane::testing::WriteFile(Path("side.png"),
                             orvane::testing::EncodePng(Gradient(300, 200), sideways));
  CliRun r =
      Cli("-s 100x100 -m none --no-warp --report -o " + Path("a.png") + " " + Path("side.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Source Size (x,y)=(200,300)"), std::string::npos) << r.out;
  r = Cli("-s 100x100 -m none --no-warp --report --no-auto-orient -o " + Path("b.png") + " " +
          Path("side.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Source Size (x,y)=(300,200)"), std::string::npos) << r.out;

  orvane::testing::PngOptions broken;
  broken.exif = orvane::testing::OrientationTiff(9);
  orvane::testing::WriteFile(Path("broken.png"),
                             orvane::testing::EncodePng(Gradient(30, 20), broken));
  r = Cli("-s 60x40 -o " + Path("c.png") + " " + Path("broken.png"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(
      r.err.find("orvane-cli: " + Path("broken.png") + ": " + orvane::cli::msg::WarningPrefix() +
                 orvane::io::msg::OrientationIgnored(Path("broken.png"),
                                                     orvane::io::msg::NotAnOrientation(9))),
      std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(Path("c.png")));
}

}  // namespace

namespace {

// The scaled size a --report names as the destination.
std::pair<int, int> ReportedScaledSize(const std::string& report) {
  const auto at = report.find("Destination Size (x,y)=(");
  if (at == std::string::npos) return {0, 0};
  int w = 0, h = 0;
  std::sscanf(report.c_str() + at, "Destination Size (x,y)=(%d,%d)", &w, &h);
  return {w, h};
}

}  // namespace

// A side-cut at any position (and zoom) keeps exactly the window at that offset of the whole
// picture scaled: what --mode stretch makes at the scaled size.
TEST_F(CliTest, ThePositionKeepsThatWindowOfTheWholePictureExactly) {
  orvane::io::SaveImageByExtension(orvane::testing::Photo(90, 60), Path("wide.png"));
  orvane::io::SaveImageByExtension(orvane::testing::Photo(50, 80), Path("tall.png"));
  struct Case {
    const char* source;
    const char* size;
    const char* position;
    double px, py;
    const char* extra;
  } cases[] = {
      {"wide", "40x60", "0,0", 0, 0, "--no-warp"},
      {"wide", "40x60", "1,1", 1, 1, "--no-warp"},
      {"wide", "40x60", "0.3,0.5", 0.3, 0.5, ""},
      {"wide", "40x60", "30%,70%", 0.3, 0.7, "--no-warp"},
      {"wide", "40x60", "right", 1, 0.5, "--no-warp"},
      {"tall", "96x54", "top", 0.5, 0, "--no-warp"},
      {"tall", "96x54", "bottom-left", 0, 1, "--sharp 3"},
      {"tall", "96x54", "0.25,0.9", 0.25, 0.9, "--no-warp --zoom 2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.position + " " + c.extra);
    const std::string source = Path(std::string(c.source) + ".png");
    const CliRun cut = Cli("-m sidecut -s " + std::string(c.size) + " --position " + c.position +
                           " " + c.extra + " --report -o " + Path("cut.png") + " " + source);
    ASSERT_EQ(cut.status, 0) << cut.err;
    const auto [sw, sh] = ReportedScaledSize(cut.out);
    const std::string stretch_size = std::to_string(sw) + "x" + std::to_string(sh);
    std::string filters = c.extra;
    if (const auto zoom = filters.find("--zoom"); zoom != std::string::npos) filters.erase(zoom);
    const CliRun whole = Cli("-m stretch -s " + stretch_size + " " + filters + " -o " +
                             Path("whole.png") + " " + source);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const orvane::core::Bitmap kept = orvane::io::LoadPicture(Path("cut.png")).image;
    const orvane::core::Bitmap all = orvane::io::LoadPicture(Path("whole.png")).image;
    const int left = int(std::floor(c.px * (sw - kept.Width())));
    const int top = int(std::floor(c.py * (sh - kept.Height())));
    orvane::core::Bitmap window(kept.Width(), kept.Height());
    orvane::core::BitBlt(window, 0, 0, kept.Width(), kept.Height(), all, left, top);
    EXPECT_EQ(kept, window) << "window at " << left << "," << top << " of " << stretch_size;
  }
  // The middle, named, is the default byte for byte.
  const std::string source = Path("wide.png");
  ASSERT_EQ(Cli("-m sidecut -s 40x60 -o " + Path("default.png") + " " + source).status, 0);
  ASSERT_EQ(
      Cli("-m sidecut -s 40x60 --position center -o " + Path("center.png") + " " + source).status,
      0);
  EXPECT_EQ(Slurp(Path("default.png")), Slurp(Path("center.png")));
}

TEST_F(CliTest, BadPositionsAndZoomsAreUsageErrors) {
  orvane::io::SaveImageByExtension(Gradient(20, 20), Path("src.png"));
  for (const char* bad :
       {"--position 1.5,0", "--position abc", "--position 0.5", "--position -0.1,0.2",
        "--position 101%,0", "--zoom 0.9", "--zoom 9", "--zoom x"}) {
    SCOPED_TRACE(bad);
    const CliRun r =
        Cli("-s 10x10 " + std::string(bad) + " -o " + Path("o.png") + " " + Path("src.png"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(std::string(bad).substr(0, std::string(bad).find(' '))), std::string::npos)
        << r.err;
  }
}

TEST_F(CliTest, AnUnknownPresetListsTheChoices) {
  orvane::io::SaveImageByExtension(Gradient(20, 20), Path("src.png"));
  std::ofstream(Path("presets.ini")) << "[標準]\nUseWarp=1\n[Mine]\nUseSharp=1\n";
  const CliRun r =
      Cli("env LC_ALL=en_US.UTF-8 " + CliProgram() + " -s 10x10 --preset Nope --presets " +
          Path("presets.ini") + " -o " + Path("o.png") + " " + Path("src.png"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no preset named Nope; the presets are: 標準 (Standard), Mine"),
            std::string::npos)
      << r.err;
}

TEST_F(CliTest, AMissingSourceIsSaidToBeMissing) {
  fs::create_directories(Path("out"));
  for (const std::string& args : {"-s 10x10 -o " + Path("o.png") + " " + Path("photo.jpg"),
                                  "-s 10x10 -r -o " + Path("out") + " " + Path("srcc"),
                                  "-s 10x10 -o " + Path("out") + " " + Path("srcc")}) {
    SCOPED_TRACE(args);
    const CliRun r = Cli("env LC_ALL=en_US.UTF-8 " + CliProgram() + " " + args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": no such file or folder"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("extension"), std::string::npos) << r.err;
  }
}

TEST_F(CliTest, AMissingOutputFolderIsRefusedForOneSourceAsForSeveral) {
  orvane::io::SaveImageByExtension(Gradient(20, 20), Path("a.png"));
  orvane::io::SaveImageByExtension(Gradient(20, 20), Path("b.png"));
  for (const std::string& args :
       {"-o " + Path("nodir/x.png") + " " + Path("a.png"),
        "-o " + Path("nodir") + " " + Path("a.png") + " " + Path("b.png")}) {
    SCOPED_TRACE(args);
    const CliRun r = Cli("env LC_ALL=en_US.UTF-8 " + CliProgram() + " -s 10x10 " + args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(Path("nodir")), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("nodir")));
  }
}
