// The destination-size list: monitors first (last monitor on top), the
// file's lines with their quirks, the original-size entry, and the errors
// that stop the list part-way.
#include "settings/size_presets.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "test_support.h"

namespace orvane::settings {
namespace {

// Reduces the entries to their texts so that one comparison checks content, order and count.
std::vector<std::string> Texts(const std::vector<SizePresetEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text);
  return out;
}

TEST(SizePresets, MonitorsThenFileThenOriginal) {
  std::vector<SizePresetEntry> entries;
  BuildSizePresets(SplitPresetLines("Full HD=1920x1080\r\nXGA=1024x768"),
                   {{"ABC Display", 1920, 1200, "", 0, 0, 0, 0}}, entries);
  EXPECT_EQ(Texts(entries),
            (std::vector<std::string>{"ABC Display [1920×1200]", "Full HD [1920×1080]",
                                      "XGA [1024×768]", "原寸"}));
  // The size travels as one packed value, and the two helpers take it apart again.
  EXPECT_EQ(PackedWidth(entries[0].packed_size), 1920);
  EXPECT_EQ(PackedHeight(entries[0].packed_size), 1200);
  EXPECT_FALSE(entries[3].has_size);

  // Numbered left to right, whatever the window system's order.
  std::vector<SizePresetEntry> three;
  // The fifth value is the monitor's left edge: 0, 1920 and 3200 put L, M and R in that order
  // although they are passed as M, R, L.
  BuildSizePresets({},
                   {{"M", 1280, 1024, "", 1920, 0, 0, 0},
                    {"R", 800, 600, "", 3200, 0, 0, 0},
                    {"L", 1920, 1080, "", 0, 0, 0, 0}},
                   three);
  EXPECT_EQ(Texts(three),
            (std::vector<std::string>{"L [1920×1080]", "M [1280×1024]", "R [800×600]", "原寸"}));
}

// The text shows the number as parsed, but the packed width keeps only 16 bits: 70000 - 65536 =
// 4464. A zero or negative side leaves the bare name without a size. Without '=' the name is empty
// and the first two characters are lost, so 1024 reads as 24. Blanks around the name are kept.
TEST(SizePresets, LineRules) {
  struct Case {
    const char* line;
    const char* text;
    bool has_size;
    int width, height;  // as the packed tag gives them back
  } cases[] = {
      {"Big=5000x5000", "Big [5000×5000]", true, 5000, 5000},
      {"Huge=70000x100", "Huge [70000×100]", true, 4464, 100},
      {"Zero=0x600", "Zero", false, 0, 0},
      {"Neg=-5x600", "Neg", false, 0, 0},
      {"1024x768", " [24×768]", true, 24, 768},
      {" Spaced name = 800x 600", " Spaced name  [800×600]", true, 800, 600},
  };
  for (const auto& c : cases) {
    std::vector<SizePresetEntry> entries;
    BuildSizePresets({c.line}, {}, entries);
    // One entry for the line and one for the original size, which closes every complete list.
    ASSERT_EQ(entries.size(), 2u) << c.line;
    EXPECT_EQ(entries[0].text, c.text) << c.line;
    EXPECT_EQ(entries[0].has_size, c.has_size) << c.line;
    if (c.has_size) {
      EXPECT_EQ(PackedWidth(entries[0].packed_size), c.width) << c.line;
      EXPECT_EQ(PackedHeight(entries[0].packed_size), c.height) << c.line;
    }
  }
  std::vector<SizePresetEntry> hex;
  // The sides follow the integer conversion's rules, so $10 is 16 and +20 is 20.
  BuildSizePresets({"H=$10x+20"}, {}, hex);
  EXPECT_EQ(hex[0].text, "H [16×20]");
}

// Only a small x separates the sides, so 1920X1080 leaves an empty width. The blank in "1920 "
// fails the conversion, an empty line or a lone '=' fails as an index error, and only the first
// '=' ends the name.
TEST(SizePresets, BadLinesStopTheListPartWay) {
  struct Case {
    const char* text;
    const char* error;
    std::size_t kept;
  } cases[] = {
      {"A=1x1\nB=1920X1080\nC=2x2\n", "'' は整数ではありません", 1},
      {"A=1x1\nB=1920 x 1080\n", "'1920 ' は整数ではありません", 1},
      {"A=1x1\n\nC=2x2\n", "リストのインデックスが範囲を超えています (0)", 1},
      {"=", "リストのインデックスが範囲を超えています (0)", 0},
      {"a=b=+10x20", "'b=+10' は整数ではありません", 0},
  };
  for (const auto& c : cases) {
    // Declared outside the try block because the entries added before the failing line must still
    // be there after the throw. The original-size entry is not among them.
    std::vector<SizePresetEntry> entries;
    try {
      BuildSizePresets(SplitPresetLines(c.text), {}, entries);
      // Without this a call that throws nothing could pass unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const core::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    EXPECT_EQ(entries.size(), c.kept) << c.text;
  }
}

TEST(SizePresets, FileReadingAndLineSplitting) {
  EXPECT_EQ(SplitPresetLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitPresetLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A line end closes its line and does not open another, so two of them give "a" and one empty
  // line, not two.
  EXPECT_EQ(SplitPresetLines("a\n\n"), (std::vector<std::string>{"a", ""}));
  // A byte-order mark becomes part of the first name.
  std::vector<SizePresetEntry> entries;
  BuildSizePresets(SplitPresetLines("\xEF\xBB\xBFHD=1280x720"), {}, entries);
  EXPECT_EQ(entries[0].text, "\xEF\xBB\xBFHD [1280×720]");
  // Unlike IniFile::Load, this reader treats a missing file as an error.
  EXPECT_THROW_TEXT(
      ReadSizePresetFile("/nonexistent/resize.ini"), core::FileError,
      "ファイル /nonexistent/resize.ini は開けません。 ファイルまたはフォルダーがありません ");
}

}  // namespace
}  // namespace orvane::settings
