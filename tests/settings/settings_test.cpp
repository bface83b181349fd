// The preset file's reading rules and the integer conversion behind them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "core/messages.h"
#include "settings/filter_presets.h"
#include "settings/ini_file.h"
#include "settings/int_conv.h"
#include "settings/settings_file.h"
#include "settings/size_presets.h"
#include "test_support.h"

namespace orvane::settings {
namespace {

// Each row pairs a text with the value TryStrToInt must return, where {} means no value. Leading
// blanks, one sign and a hex prefix of $, x or X are accepted; a trailing blank, the prefix 0x or
// anything left after the digits makes the whole text fail.
TEST(IntConv, PlatformRules) {
  struct Case {
    const char* text;
    // Decimal text must fit a signed 32-bit integer, so 2147483648 gives nothing. Hex text may
    // fill all 32 bits and is taken as a bit pattern: $FFFFFFFF is -1, while $100000000 needs a
    // 33rd bit and fails.
    std::optional<std::int32_t> value;
  } cases[] = {
      {"42", 42},
      {"+7", 7},
      {"-7", -7},
      {"  12", 12},
      {"$1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", {}},
      {"$100000000", {}},
      {"", {}},
      {"-", {}},
      {"12 ", {}},
      {"1a", {}},
      {"0x10", {}},
      {"$", {}},
      {"true", {}},
      {"4 ; strong", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << "'" << c.text << "'";
  EXPECT_THROW_TEXT(StrToInt("abc"), core::ConvertError, "'abc' は整数ではありません");
  // ReadIniInteger also takes 0x and 0X, which TryStrToInt refuses in the table above.
  EXPECT_EQ(ReadIniInteger("0x5", 1), 5);
  EXPECT_EQ(ReadIniInteger("0X1f", 1), 31);
  // With no valid digit after the prefix the caller's default comes back; 9 cannot be mistaken for
  // a parsed 0.
  EXPECT_EQ(ReadIniInteger("0x", 9), 9);
  EXPECT_EQ(ReadIniInteger("0xZ", 9), 9);
}

// Parses the text in memory, so the preset cases need no file on disk.
FilterPreset Click(const std::string& text, const std::string& name) {
  return ReadFilterPreset(IniFile::FromText(text), name);
}

TEST(FilterPresets, FullAndPartialPresets) {
  const FilterPreset soft = Click(
      "[Soft]\r\nUseWarp=1\r\nWarpX2=0\r\nWarpValue=3\r\nUseSharp=1\r\nSharpValue=2\r\n", "Soft");
  EXPECT_TRUE(soft.warp_on);
  EXPECT_TRUE(soft.sharp_on);
  EXPECT_FALSE(soft.warp_boost);
  EXPECT_EQ(soft.warp_level, 3);
  EXPECT_EQ(soft.sharp_level, 2);

  // Keys that are absent leave their flags off and their levels at 1, the lowest level.
  const FilterPreset only = Click("[S]\nUseSharp=1\n", "S");
  EXPECT_FALSE(only.warp_on);
  EXPECT_TRUE(only.sharp_on);
  EXPECT_FALSE(only.warp_boost);
  EXPECT_EQ(only.warp_level, 1);
  EXPECT_EQ(only.sharp_level, 1);

  // An unknown preset name is no error: it reads as all defaults, and nothing leaks in from
  // section S.
  const FilterPreset missing = Click("[S]\nUseSharp=1\n", "Nope");
  EXPECT_FALSE(missing.sharp_on);
}

TEST(FilterPresets, ApplySetsTheFiveFiltersAndNothingElse) {
  core::ResizeSettings settings;
  // These three fields are set beforehand so that the checks at the end show whether
  // ApplyFilterPreset touched anything besides the filter fields.
  settings.dest_width = 640;
  settings.filter_index = 2;
  settings.only_when_enlarging = false;
  ApplyFilterPreset(
      Click("[Soft]\nUseWarp=0\nWarpX2=1\nWarpValue=2\nUseSharp=1\nSharpValue=6\n", "Soft"),
      settings);
  EXPECT_FALSE(settings.warp_on);
  EXPECT_TRUE(settings.warp_boost);
  EXPECT_EQ(settings.warp_level, 2);
  EXPECT_TRUE(settings.sharp_on);
  EXPECT_EQ(settings.sharp_level, 6);
  EXPECT_EQ(settings.dest_width, 640);
  EXPECT_EQ(settings.filter_index, 2);
  EXPECT_FALSE(settings.only_when_enlarging);
}

// Levels are clamped to 1..7, so 9 becomes 7 and -3 becomes 1, while text that is no integer falls
// back to 1. A flag is on for any non-zero integer, so 2 and -1 switch it on but the word true
// does not. A trailing "; strong" is part of the value and spoils the number.
TEST(FilterPresets, ValueRules) {
  struct Case {
    const char* line;
    bool warp_on;
    int warp_level;
  } cases[] = {
      {"WarpValue=9", false, 7},
      {"WarpValue=0", false, 1},
      {"WarpValue=0x5", false, 5},
      {"WarpValue=-3", false, 1},
      {"WarpValue=4 ; strong", false, 1},
      {"UseWarp=true", false, 1},
      {"UseWarp=2", true, 1},
      {"UseWarp=-1", true, 1},
      {"useWARP=1", true, 1},
      {"WarpValue = 4", false, 4},
      {"  UseWarp =  1  ", true, 1},
  };
  for (const auto& c : cases) {
    // The section is written Soft but asked for as soft, so every row also relies on section names
    // ignoring case.
    const FilterPreset p = Click(std::string("[Soft]\n") + c.line + "\n", "soft");
    EXPECT_EQ(p.warp_on, c.warp_on) << c.line;
    EXPECT_EQ(p.warp_level, c.warp_level) << c.line;
  }
}

TEST(IniFile, SectionsCommentsDuplicatesAndBom) {
  // The text mixes lone CR and LF line ends, blanks inside the brackets, a comment line, a line
  // without '=' and a key ahead of the first section.
  const IniFile ini = IniFile::FromText(
      "UseWarp=1\n"
      "[ Soft ]\rWarpValue=2\rUseSharp=1\r"
      "; WarpValue=6\n"
      "WarpValue=3\n"
      "no key here\n"
      "\n"
      "[Hard]\nWarpValue=5\n"
      "[soft]\nWarpValue=4\n");
  // Sections() keeps file order and the spelling of each header, trimmed, and lists a repeated
  // section twice even though lookups see only one of them.
  ASSERT_EQ(ini.Sections(), (std::vector<std::string>{"Soft", "Hard", "soft"}));
  // The later section wins whole: nothing of the first one is left.
  EXPECT_EQ(ini.ReadInteger("Soft", "WarpValue", 1), 4);
  EXPECT_FALSE(ini.ReadString("Soft", "UseSharp").has_value());
  EXPECT_FALSE(ReadFilterPreset(ini, "Soft").sharp_on);
  EXPECT_EQ(ini.ReadInteger("HARD", "warpvalue", 1), 5);
  EXPECT_FALSE(ini.ReadString("Soft", "UseWarp").has_value());  // before any section

  // The byte-order mark keeps the first line from being read as a header. Its WarpValue=3 then
  // stands before any section and is dropped, so the read gives the default 1.
  const IniFile bom = IniFile::FromText("\xEF\xBB\xBF[Soft]\nWarpValue=3\n[Hard]\nWarpValue=5\n");
  EXPECT_EQ(bom.Sections(), (std::vector<std::string>{"Hard"}));
  EXPECT_EQ(bom.ReadInteger("Soft", "WarpValue", 1), 1);
}

TEST(IniFile, MissingFileIsEmptyAndUnreadableFileFails) {
  // A file that does not exist counts as an empty one, so no presets is a normal state and not an
  // error.
  EXPECT_TRUE(IniFile::Load("/nonexistent/filterpreset.ini").Sections().empty());
  EXPECT_THROW(IniFile::Load("/"), core::FileError);  // a folder cannot be read as a file
}

// Only regular files of at most 1 MiB are preset files: an endless device or
// a pipe nobody writes to is refused at once rather than read forever.
TEST(SettingsFile, OnlyRegularFilesUpToTheCap) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("orvane-settings-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string fifo = (dir / "fifo.ini").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string at_cap = (dir / "at_cap.ini").string();
  const std::string over_cap = (dir / "over_cap.ini").string();
  // The two lines take 8 bytes, hence the cap minus 8 for the filler, which is one long comment
  // line. The temporary stream closes at the end of the statement, so the file is complete before
  // it is read.
  std::ofstream(at_cap, std::ios::binary) << "[a]\nx=1\n"
                                          << std::string(kMaxSettingsFileBytes - 8, ';');
  std::ofstream(over_cap, std::ios::binary) << std::string(kMaxSettingsFileBytes + 1, ';');

  EXPECT_EQ(ReadSettingsFile(at_cap).size(), kMaxSettingsFileBytes);
  EXPECT_EQ(IniFile::Load(at_cap).ReadInteger("a", "x", 0), 1);
  // The limit in the message is given in KiB: 1024 for the cap of 1 MiB.
  const struct {
    std::string path;
    std::string reason;
  } refused[] = {
      {"/dev/zero", core::msg::NotARegularFile()},
      {fifo, core::msg::NotARegularFile()},
      {dir.string(), core::msg::NotARegularFile()},
      {over_cap, core::msg::FileLongerThan(1024)},
  };
  for (const auto& r : refused) {
    // All three readers must refuse each path with the same text, so none of them may bypass the
    // file check.
    EXPECT_THROW_TEXT(ReadSettingsFile(r.path), core::FileError,
                      core::msg::CannotOpenFile(r.path, r.reason));
    EXPECT_THROW_TEXT(IniFile::Load(r.path), core::FileError,
                      core::msg::CannotOpenFile(r.path, r.reason));
    EXPECT_THROW_TEXT(ReadSizePresetFile(r.path), core::FileError,
                      core::msg::CannotOpenFile(r.path, r.reason));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane::settings
