// HEIC files as cameras and other encoders than x265's defaults write them: streams without
// wavefront rows, with several slices or small coding blocks, and pictures stored as grids of
// tiles. Each must load as libheif's own decoder (heif-convert) shows it, and a damaged grid must
// be refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "heic_grid.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"

namespace orvane::io {
namespace {

using testing::Bytes;

bool HaveHeifConvert() { return std::system("command -v heif-convert >/dev/null 2>&1") == 0; }

class HevcStreams : public testing::ScratchDir {
 protected:
  // The picture libheif's own HEVC decoder makes of the file, through heif-convert.
  core::Bitmap LibheifDecode(const std::string& heic) {
    const std::string png = heic + ".png";
    const std::string command = "heif-convert '" + heic + "' '" + png + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return LoadPicture(png).image;
  }
};

struct EncoderCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> parameters;
};

TEST_F(HevcStreams, StreamsOfOtherEncoderSettingsLoadAsLibheifShowsThem) {
  const core::Bitmap source = testing::Photo(203, 117, 11);
  const EncoderCase cases[] = {
      {"no-wavefront.heic", {{"x265:wpp", "0"}}},
      {"no-wavefront-small-blocks.heic", {{"x265:wpp", "0"}, {"x265:ctu", "16"}}},
      {"no-wavefront-one-frame-thread.heic",
       {{"x265:wpp", "0"}, {"x265:frame-threads", "1"}, {"x265:pmode", "1"}}},
      {"slices.heic", {{"x265:slices", "3"}}},
      {"no-wavefront-444.heic", {{"x265:wpp", "0"}, {"chroma", "444"}}},
  };
  for (const EncoderCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::HeifOptions options;
    options.parameters = c.parameters;
    const Bytes bytes = testing::EncodeHeif(source, options);
    ASSERT_FALSE(bytes.empty()) << "x265 refused the settings";
    testing::WriteFile(Path(c.name), bytes);
    std::vector<std::string> warnings;
    const core::Bitmap loaded = LoadPicture(Path(c.name), {}, &warnings).image;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(loaded.Width(), source.Width());
    ASSERT_EQ(loaded.Height(), source.Height());
    // The encoder's loss at quality 90, as for every HEIC.
    EXPECT_LT(testing::MeanDifference(loaded, source), 1.5);
    if (!HaveHeifConvert()) continue;
    const core::Bitmap reference = LibheifDecode(Path(c.name));
    ASSERT_EQ(reference.Width(), source.Width());
    // Both decode the same stream and convert its colours alike.
    EXPECT_LT(testing::MeanDifference(loaded, reference), 0.05);
    EXPECT_LE(testing::LargestDifference(loaded, reference), 0)
        << testing::MeanDifference(loaded, reference);
  }
}

testing::HeifOptions NoWavefront() {
  testing::HeifOptions options;
  options.parameters = {{"x265:wpp", "0"}};
  return options;
}

// Grids of tiles that do not divide the picture, so that the right and bottom tiles are cut, in
// the turns a phone records.
TEST_F(HevcStreams, GridsLoadAsLibheifAssemblesThemAndCloseToTheSinglePicture) {
  const core::Bitmap source = testing::Photo(300, 200, 5);
  testing::WriteFile(Path("single.heic"), testing::EncodeHeif(source, NoWavefront()));
  const core::Bitmap single = LoadPicture(Path("single.heic")).image;
  const struct {
    const char* name;
    int tile_width, tile_height, irot;
  } cases[] = {
      {"square-tiles.heic", 128, 128, 0},
      {"wide-tiles.heic", 256, 64, 0},
      {"one-row.heic", 64, 200, 0},
      {"turned.heic", 128, 128, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GridLayout layout;
    layout.irot = c.irot;
    const Bytes grid =
        testing::EncodeHeicGrid(source, c.tile_width, c.tile_height, NoWavefront(), layout);
    ASSERT_FALSE(grid.empty());
    testing::WriteFile(Path(c.name), grid);
    const core::Bitmap loaded = LoadPicture(Path(c.name)).image;
    if (HaveHeifConvert()) {
      const core::Bitmap reference = LibheifDecode(Path(c.name));
      ASSERT_EQ(reference.Width(), c.irot ? 200 : 300);
      EXPECT_EQ(testing::LargestDifference(loaded, reference), 0);
    }
    if (c.irot) continue;
    // Coded apart, the tiles differ from the single picture by the encoder's loss alone.
    EXPECT_LT(testing::MeanDifference(loaded, single), 1.5);
    EXPECT_LT(testing::MeanDifference(loaded, source), 1.5);
  }
}

TEST_F(HevcStreams, GridsWithoutAllTheirTilesAreRefused) {
  const core::Bitmap source = testing::Photo(200, 150, 9);
  testing::GridLayout missing;
  missing.missing_tile = 2;
  const Bytes whole = testing::EncodeHeicGrid(source, 64, 64, NoWavefront());
  ASSERT_FALSE(whole.empty());
  const struct {
    const char* name;
    Bytes bytes;
    std::string reason;
  } cases[] = {
      {"missing-tile.heic", testing::EncodeHeicGrid(source, 64, 64, NoWavefront(), missing),
       io::msg::PictureDataDamaged()},
      // The last tile's data cut in half.
      {"cut-tile.heic", Bytes(whole.begin(), whole.end() - 200), io::msg::PictureFileEndsEarly()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(Path(c.name), c.bytes);
    EXPECT_THROW_TEXT(LoadPicture(Path(c.name)), core::GraphicError,
                      io::msg::CannotReadPicture("HEIF", Path(c.name), c.reason));
  }
}

// The sizes a file declares are all checked before anything is decoded: a parameter set in any
// extent of an item's data, in the file or in the item data box, and a file of more items, or a
// grid of more tiles, than any real picture has (one tile named 65 280 times made 16320 x 16384
// of tiles to decode).
TEST_F(HevcStreams, EveryExtentAndItemIsCheckedBeforeDecoding) {
  const testing::HeicTile tile =
      testing::EncodeHeicTile(testing::Photo(64, 64, 5), 0, 0, 64, 64, NoWavefront());
  ASSERT_FALSE(tile.data.empty());
  const std::string parts = io::msg::PictureHasTooManyParts(4160);
  const struct {
    const char* name;
    testing::HostileHeic layout;
    std::string reason;  // empty: the size is refused
  } cases[] = {
      {"second-extent.heic", {true, false}, ""},
      {"second-extent-in-idat.heic", {true, true}, ""},
      {"many-items.heic", {false, false, 0, 0, 4200}, parts},
      {"one-tile-many-times.heic", {false, false, 255, 256}, parts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    testing::WriteFile(path, testing::MakeHostileHeic(tile, c.layout));
    EXPECT_THROW_TEXT(LoadPicture(path), core::GraphicError,
                      c.reason.empty() ? io::msg::PictureFileTooLarge(path, 65530, 65530)
                                       : io::msg::CannotReadPicture("HEIF", path, c.reason));
  }
  // The same layouts within bounds load.
  for (const testing::HostileHeic& fine :
       {testing::HostileHeic{false, true}, testing::HostileHeic{false, false, 0, 0, 100},
        testing::HostileHeic{false, false, 2, 3}}) {
    SCOPED_TRACE(fine.grid_rows ? "grid" : fine.in_idat ? "idat" : "items");
    testing::WriteFile(Path("fine.heic"), testing::MakeHostileHeic(tile, fine));
    core::Picture picture;
    EXPECT_NO_THROW(picture = LoadPicture(Path("fine.heic")));
    EXPECT_EQ(picture.image.Width(), fine.grid_rows ? 64 * int(fine.grid_columns) : 64);
  }
}

// The budget is checked between tiles: a grid of many tiles stops at the first check past it.
TEST_F(HevcStreams, GridsStopAtTheTimeBudget) {
  const Bytes grid = testing::EncodeHeicGrid(testing::Photo(512, 256, 3), 64, 64, NoWavefront());
  ASSERT_FALSE(grid.empty());
  testing::WriteFile(Path("many-tiles.heic"), grid);
  LoadOptions hurried;
  hurried.time_budget = std::chrono::milliseconds(1);
  EXPECT_THROW_TEXT(
      LoadPicture(Path("many-tiles.heic"), hurried), core::GraphicError,
      io::msg::CannotReadPicture("HEIF", Path("many-tiles.heic"), io::msg::PictureTakesTooLong(1)));
  EXPECT_EQ(LoadPicture(Path("many-tiles.heic")).image.Width(), 512);
}

}  // namespace
}  // namespace orvane::io
