// One language per run: every error and note the command line can meet, run under a Japanese
// locale and an English one, holds no text of the other language. The test
// process's own catalogue follows its locale too, as the program does, so that the other
// tests of this executable can compare texts through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli_process.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "language_checks.h"
#include "picture_files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using orvane::testing::CliResult;

// GoogleTest calls SetUp once, before the first test of the executable, so the catalogue's
// language is already chosen when a test compares texts through it.
class ProcessLanguage : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string locale;
    // The order is the POSIX precedence for messages: the first variable that is set and not empty
    // wins. With LC_ALL="" and LANG=ja_JP.UTF-8 the loop passes over LC_ALL and takes LANG. If
    // none has a value, LanguageForLocale gets an empty string.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && value[0] != '\0') {
        locale = value;
        break;
      }
    }
    orvane::core::msg::SetLanguage(orvane::core::msg::LanguageForLocale(locale));
  }
};

// The pointer exists so that the registration runs as a static initialiser, before main reaches
// RUN_ALL_TESTS. GoogleTest owns the environment and deletes it, so nothing here may.
const auto* const kProcessLanguage = ::testing::AddGlobalTestEnvironment(new ProcessLanguage);

// Phrases of our English texts; the system's own reasons (strerror), English under a locale
// that is not installed, use none of them.
const char* const kEnglishPhrases[] = {
    "cannot",      "must",          "wants",   "unknown",   "given",       "written",
    "failed",      "says",          "picture", "folder",    "Try ",        "option",
    "required",    "preset named",  "warning", "renamed",   "is not",      "there is",
    "holds",       "a loop of",     "larger",  "more than", "orientation", "installed",
    "ends before", "the wallpaper", "go with", "elapsed",
};

using orvane::testing::HasJapanese;

TEST(OneLanguagePerRun, EveryErrorCaseSpeaksOnlyTheRunsLanguage) {
  // The process id keeps test processes running at the same time out of each other's folder;
  // remove_all clears what an earlier process with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("orvane-language-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "tree/inner");
  // A link's relative target is resolved from the folder that holds the link, so loop points at
  // tree, and a recursive walk that follows it comes back to where it began.
  fs::create_directory_symlink("..", dir / "tree/inner/loop");
  const auto P = [&](const std::string& name) { return (dir / name).string(); };
  orvane::io::SaveImageByExtension(orvane::testing::Gradient(40, 30), P("a.png"));
  orvane::io::SaveImageByExtension(orvane::testing::Gradient(40, 30), P("tree/t.png"));
  orvane::io::SaveImageByExtension(orvane::testing::Gradient(300, 200), P("whole.jpg"));
  const std::string jpeg = orvane::testing::SlurpFile(P("whole.jpg"));
  // The first third of a real JPEG: it begins as a picture and ends before its data does.
  std::ofstream(P("cut.jpg"), std::ios::binary) << jpeg.substr(0, jpeg.size() / 3);
  std::ofstream(P("bad.png")) << "not a picture";
  std::ofstream(P("notes.xyz")) << "text";
  std::ofstream(P("presets.ini")) << "[Soft]\nUseWarp=1\n";
  // The stated size is 400 million pixels, though no such picture is ever built here.
  orvane::testing::WriteFile(P("huge.png"), orvane::testing::PngHeaderOnly(20000, 20000));
  orvane::testing::PngOptions sideways;
  // EXIF defines orientations 1 to 8, so 9 lies just outside the range.
  sideways.exif = orvane::testing::OrientationTiff(9);
  orvane::testing::WriteFile(
      P("side.png"), orvane::testing::EncodePng(orvane::testing::Gradient(30, 20), sideways));
  const std::string home = P("home");
  // Each entry holds only the arguments, except those starting with "env", which carry the whole
  // command. The cases share one folder and run in order, so files a run leaves there are still
  // present for later runs, the English run of the same case included.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-s", "0x1", P("a.png")},
      {"-s", "8x8", "-m", "wide", P("a.png")},
      {"-s", "8x8", "--warp", "9", P("a.png")},
      {"-s", "8x8", "--bogus", P("a.png")},
      {P("a.png"), "-s"},
      {"-s", "8x8", "-o", P("o.tif"), P("a.png")},
      {"-s", "8x8", "-o", P("notadir"), P("a.png"), P("cut.jpg")},
      {"-s", "8x8", "--preset", "Nope", "--presets", P("presets.ini"), P("a.png")},
      {"-s", "8x8", "--preset", "Soft", "--presets", "/dev/zero", P("a.png")},
      {"-s", "8x8", "--preset", "Soft", "--presets", P("none.ini"), P("a.png")},
      {"-s", "8x8", "--monitor", "2", P("a.png")},
      {"-s", "8x8", "--quality", "0", P("a.png")},
      {"-s", "8x8", "--quality", "50", "-o", P("out/q.png"), P("a.png")},
      {"-s", "8x8", "--format", "tif", P("a.png")},
      {"-s", "8x8", "--format", "jpg", "-o", P("out/f.png"), P("a.png")},
      {"-s", "8x8", "--set-wallpaper", P("a.png"), P("bad.png")},
      {"-s", "8x8", "-o", P("a.png"), P("a.png")},
      {"-s", "8x8", P("notes.xyz")},
      {"-s", "8x8", "-o", P("out/x.png"), P("bad.png")},
      {"-s", "8x8", "-o", P("out/x.png"), P("missing.png")},
      {"-s", "8x8", "-o", P("out/x.png"), P("cut.jpg")},
      {"-s", "8x8", "-o", P("out/x.png"), P("huge.png")},
      {"-s", "8x8", "-o", P("out/x.png"), P("side.png")},
      {"-s", "8x8", "-o", P("out"), P("a.png"), P("bad.png"), P("a.png"), P("a.png")},
      {"-s", "8x8", "-o", P("out"), P("empty")},
      {"-s", "8x8", "-r", "-o", P("out"), P("tree")},
      {"env", "HOME=" + home, "XDG_DATA_HOME=" + home, "XDG_DATA_DIRS=" + P("empty"),
       "QT_QPA_PLATFORM=offscreen", "GSETTINGS_BACKEND=memory", orvane::testing::CliPath(), "-s",
       "8x8", "--set-wallpaper", "--desktop", "gnome", P("a.png")},
      {"env", "HOME=" + home, "XDG_DATA_HOME=" + home, "QT_QPA_PLATFORM=offscreen",
       "XDG_CURRENT_DESKTOP=LXQt", orvane::testing::CliPath(), "-s", "8x8", "--set-wallpaper",
       P("a.png")},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    // A case that starts with "env" runs its own command through env(1).
    const auto run = [&](const char* locale) {
      if (!args.empty() && args[0] == "env") {
        // LC_ALL outranks LC_MESSAGES and LANG, so the run's language does not depend on the
        // caller's environment. The loop starts at 1 because "env" is already written; arguments
        // go in single quotes, so none may contain one.
        std::string command = "env LC_ALL=" + std::string(locale);
        for (std::size_t i = 1; i < args.size(); ++i) command += " '" + args[i] + "'";
        command += " >" + P("stdout") + " 2>" + P("stderr") + " </dev/null";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; -1 stands for a shell that did not
        // exit normally. Both files are read at once because the next such run overwrites them.
        return CliResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                         orvane::testing::SlurpFile(P("stdout")),
                         orvane::testing::SlurpFile(P("stderr"))};
      }
      return orvane::testing::RunCli(args, locale, dir.string());
    };
    const CliResult japanese = run(orvane::testing::kJapaneseLocale);
    const CliResult english = run(orvane::testing::kEnglishLocale);
    // The streams are joined, so a text in the wrong language is found on either one.
    const std::string ja = japanese.out + japanese.err, en = english.out + english.err;
    EXPECT_EQ(japanese.status, english.status) << line;
    // Without this, a silent run would pass the searches for English below.
    EXPECT_TRUE(HasJapanese(ja)) << line << ja;
    for (const char* phrase : kEnglishPhrases)
      EXPECT_EQ(ja.find(phrase), std::string::npos) << line << "\"" << phrase << "\" in " << ja;
    // Nor any other English, a library's reason say.
    EXPECT_EQ(orvane::testing::EnglishSentence(ja), "") << line << ja;
    // Likewise, empty output would hold no Japanese and pass the next check.
    EXPECT_FALSE(en.empty()) << line;
    EXPECT_FALSE(HasJapanese(en)) << line << en;
  }
  // The checks are EXPECT, which do not leave the test, so failed cases still reach this cleanup.
  // remove_all deletes the loop link itself and does not follow it.
  fs::remove_all(dir);
}

}  // namespace
