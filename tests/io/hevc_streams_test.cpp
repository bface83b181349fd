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
       core::msg::PictureDataDamaged()},
      // The last tile's data cut in half.
      {"cut-tile.heic", Bytes(whole.begin(), whole.end() - 200), core::msg::PictureFileEndsEarly()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(Path(c.name), c.bytes);
    EXPECT_THROW_TEXT(LoadPicture(Path(c.name)), core::GraphicError,
                      core::msg::CannotReadPicture("HEIF", Path(c.name), c.reason));
  }
}

// An HEVC sequence parameter set declaring pictures of width x height after its length in four
// bytes. Its profile fields are all ones and the sizes end in a one bit, so that no run of zero
// bytes asks for emulation prevention.
Bytes ParameterSetDeclaring(unsigned width, unsigned height) {
  std::vector<bool> bits;
  const auto put = [&](std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits.push_back((value >> i) & 1);
  };
  const auto uvlc = [&](std::uint64_t value) {
    unsigned length = 0;
    while ((value + 1) >> (length + 1)) ++length;
    put(0, length);
    put(value + 1, length + 1);
  };
  put(0x4201, 16);  // NAL unit type 33
  put(0, 4);        // video parameter set
  put(0, 3);        // one sub-layer
  put(1, 1);
  for (int i = 0; i < 96; ++i) bits.push_back(true);  // profile and level
  uvlc(0);                                            // this set's id
  uvlc(1);                                            // 4:2:0
  uvlc(width);
  uvlc(height);
  put(0, 1);  // no conformance window
  put(1, 1);  // the stop bit
  while (bits.size() % 8) bits.push_back(false);
  Bytes nal;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned byte = 0;
    for (std::size_t b = 0; b < 8; ++b) byte = byte << 1 | unsigned(bits[i + b]);
    nal.push_back(std::uint8_t(byte));
  }
  Bytes out = {0, 0, 0, std::uint8_t(nal.size())};
  out.insert(out.end(), nal.begin(), nal.end());
  return out;
}

// A HEIC file made in code around one real tile: a single image (item 1) whose data is the tile's
// followed by a parameter set declaring 65530 x 65530 in a second extent, or a grid (item 1) naming
// item 2, the tile, `grid_tiles` times; with `idle_items` items more that are not pictures. The
// data lies in the item data box (construction method 1) or in the media data.
struct HostileHeic {
  bool second_extent = false;
  bool in_idat = false;
  unsigned grid_rows = 0, grid_columns = 0;  // a grid when set
  unsigned idle_items = 0;
};
Bytes MakeHostileHeic(const testing::HeicTile& tile, const HostileHeic& h) {
  const bool grid = h.grid_rows > 0;
  const Bytes more = h.second_extent ? ParameterSetDeclaring(65530, 65530) : Bytes();
  const unsigned coded = grid ? 2 : 1;
  Bytes grid_data;
  if (grid) {
    grid_data = {0, 0, std::uint8_t(h.grid_rows - 1), std::uint8_t(h.grid_columns - 1)};
    for (const unsigned side : {h.grid_columns * 64, h.grid_rows * 64}) {
      grid_data.push_back(std::uint8_t(side >> 8));
      grid_data.push_back(std::uint8_t(side));
    }
  }
  testing::detail::BoxWriter w;
  w.Begin("ftyp");
  w.Type("heic");
  w.U32(0);
  w.Type("mif1");
  w.Type("heic");
  w.End();
  w.Begin("meta", 0);
  w.Begin("hdlr", 0);
  w.U32(0);
  w.Type("pict");
  for (int i = 0; i < 3; ++i) w.U32(0);
  w.U8(0);
  w.End();
  w.Begin("pitm", 0);
  w.U16(1);
  w.End();
  w.Begin("iinf", 0);
  w.U16(coded + h.idle_items);
  for (unsigned item = 1; item <= coded + h.idle_items; ++item) {
    w.Begin("infe", 2, 0);
    w.U16(item);
    w.U16(0);
    w.Type(item > coded ? "uri " : grid && item == 1 ? "grid" : "hvc1");
    w.U8(0);
    w.End();
  }
  w.End();
  // Offsets and lengths of four bytes; the offsets are set once the data's place is known.
  w.Begin("iloc", 1);
  w.U8(0x44);
  w.U8(0);
  w.U16(coded + h.idle_items);
  std::vector<std::size_t> offsets;
  const auto extent = [&](std::size_t length) {
    offsets.push_back(w.bytes.size());
    w.U32(0);
    w.U32(std::uint32_t(length));
  };
  if (grid) {
    w.U16(1);
    w.U16(0);
    w.U16(0);
    w.U16(1);
    extent(grid_data.size());
  }
  w.U16(coded);
  w.U16(h.in_idat ? 1 : 0);
  w.U16(0);
  w.U16(more.empty() ? 1 : 2);
  extent(tile.data.size());
  if (!more.empty()) extent(more.size());
  // The idle items' data: the file's first bytes, which libheif reads no further.
  for (unsigned item = coded + 1; item <= coded + h.idle_items; ++item) {
    w.U16(item);
    w.U16(0);
    w.U16(0);
    w.U16(1);
    w.U32(0);
    w.U32(4);
  }
  w.End();
  if (grid) {
    w.Begin("iref", 0);
    w.Begin("dimg");
    w.U16(1);
    w.U16(h.grid_rows * h.grid_columns);
    for (unsigned t = 0; t < h.grid_rows * h.grid_columns; ++t) w.U16(2);
    w.End();
    w.End();
  }
  w.Begin("iprp");
  w.Begin("ipco");
  w.Append(tile.config);
  w.Begin("ispe", 0);
  w.U32(64);
  w.U32(64);
  w.End();
  w.Begin("ispe", 0);
  w.U32(64 * h.grid_columns);
  w.U32(64 * h.grid_rows);
  w.End();
  w.End();
  w.Begin("ipma", 0, 0);
  w.U32(coded);
  if (grid) {
    w.U16(1);
    w.U8(1);
    w.U8(3);
  }
  w.U16(coded);
  w.U8(2);
  w.U8(0x81);
  w.U8(2);
  w.End();
  w.End();
  Bytes data = grid_data;
  data.insert(data.end(), tile.data.begin(), tile.data.end());
  data.insert(data.end(), more.begin(), more.end());
  std::size_t start = 0;  // of the data, in what holds it
  if (h.in_idat) {
    w.Begin("idat");
    w.Append(data);
    w.End();
    w.End();  // meta
  } else {
    w.End();  // meta
    w.Begin("mdat");
    start = w.bytes.size();
    w.Append(data);
    w.End();
  }
  std::size_t at = start;
  const std::size_t lengths[] = {grid_data.size(), tile.data.size(), more.size()};
  std::size_t next = 0;
  for (const std::size_t length : lengths) {
    if (length == 0) continue;
    w.PatchU32(offsets[next++], std::uint32_t(at));
    at += length;
  }
  return w.bytes;
}

// The sizes a file declares are all checked before anything is decoded: a parameter set in any
// extent of an item's data, in the file or in the item data box, and a file of more items, or a
// grid of more tiles, than any real picture has (one tile named 65 280 times made 16320 x 16384
// of tiles to decode).
TEST_F(HevcStreams, EveryExtentAndItemIsCheckedBeforeDecoding) {
  const testing::HeicTile tile =
      testing::EncodeHeicTile(testing::Photo(64, 64, 5), 0, 0, 64, 64, NoWavefront());
  ASSERT_FALSE(tile.data.empty());
  const std::string parts = core::msg::PictureHasTooManyParts(4160);
  const struct {
    const char* name;
    HostileHeic layout;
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
    testing::WriteFile(path, MakeHostileHeic(tile, c.layout));
    EXPECT_THROW_TEXT(LoadPicture(path), core::GraphicError,
                      c.reason.empty() ? core::msg::PictureFileTooLarge(path, 65530, 65530)
                                       : core::msg::CannotReadPicture("HEIF", path, c.reason));
  }
  // The same layouts within bounds load.
  for (const HostileHeic& fine : {HostileHeic{false, true}, HostileHeic{false, false, 0, 0, 100},
                                  HostileHeic{false, false, 2, 3}}) {
    SCOPED_TRACE(fine.grid_rows ? "grid" : fine.in_idat ? "idat" : "items");
    testing::WriteFile(Path("fine.heic"), MakeHostileHeic(tile, fine));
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
  EXPECT_THROW_TEXT(LoadPicture(Path("many-tiles.heic"), hurried), core::GraphicError,
                    core::msg::CannotReadPicture("HEIF", Path("many-tiles.heic"),
                                                 core::msg::PictureTakesTooLong(1)));
  EXPECT_EQ(LoadPicture(Path("many-tiles.heic")).image.Width(), 512);
}

}  // namespace
}  // namespace orvane::io
