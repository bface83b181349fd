// The GIF and BMP readers: the pixels Qt's readers gave for GIF screens,
// frames, colour maps, transparency and interlacing and for the BMP
// layouts programs write; BMPs left to Qt's reader.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/errors.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "qt_reader_internal.h"

namespace orvane::io {
namespace {

using testing::Bytes;

// ---- GIF files made with giflib ----

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int map_size = 0;  // a local colour map of this many entries; 0 none
  // Colour index to be see-through. Zero is a valid index, so -1 stands for none, and EncodeGif
  // then writes no graphics control block for the frame.
  int transparent = -1;
};

// The logical screen and its frames. Frame offsets are relative to this screen and may run off it:
// 20 x 20 at (8, 6) on a 16 x 16 screen ends at (28, 26).
struct GifLayout {
  int width = 0, height = 0;
  int global_map_size = 16;  // 0: none
  // An index into the global map, written as it stands even when the map is shorter, such as 9
  // with a map of 4.
  int background = 0;
  std::vector<GifFrame> frames;
};

// Colours follow from index and seed, wrapping at 256: entry 5 with seed 1 is red 266 - 256 = 10,
// green 110, blue 488 - 256 = 232. giflib copies the array, so the vector may go; the caller frees
// the returned map. Sizes must be powers of two, or GifMakeMapObject returns null.
ColorMapObject* MakeMap(int size, int seed) {
  std::vector<GifColorType> colors(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    colors[std::size_t(i)] = {GifByteType(i * 53 + seed), GifByteType(255 - i * 29),
                              GifByteType(i * 97 + 3 * seed)};
  }
  return GifMakeMapObject(size, colors.data());
}

// Writes the layout through giflib in the order the format demands: version, screen with its
// global map, then for each frame an optional control block, the image descriptor and the rows.
Bytes EncodeGif(const GifLayout& layout) {
  Bytes out;
  int error = 0;
  GifFileType* gif = testing::OpenGifInto(&out, &error);
  ColorMapObject* global = layout.global_map_size ? MakeMap(layout.global_map_size, 1) : nullptr;
  // Must come before the screen descriptor, because that call writes the file's signature;
  // graphics control blocks belong to GIF89a.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, layout.width, layout.height, 8, layout.background, global);
  // The descriptor call has made its own copy of the map, so ours is released here. With no global
  // map this frees null, which giflib accepts.
  GifFreeMapObject(global);
  // Starts after the global map's seed of 1, so that a frame drawn with the wrong map shows other
  // colours.
  int seed = 2;
  for (const GifFrame& frame : layout.frames) {
    // A graphics control block applies to the image that follows it, so it has to go out before
    // the frame's descriptor.
    if (frame.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = frame.transparent;
      gcb.DelayTime = 10;
      GifByteType block[4];
      const std::size_t n = EGifGCBToExtension(&gcb, block);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), block);
    }
    ColorMapObject* local = frame.map_size ? MakeMap(frame.map_size, seed++) : nullptr;
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                     local);
    GifFreeMapObject(local);
    // Rows in the order the file stores them; indexes run past small maps.
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width));
    for (int y = 0; y < frame.height; ++y) {
      // The pattern repeats after 19 values, 0 to 18: x = 5, y = 2 gives 25 % 19 = 6. The
      // differing steps for x and y make shifted or swapped rows show up.
      for (int x = 0; x < frame.width; ++x)
        line[std::size_t(x)] = GifPixelType((x * 3 + y * 5) % 19);
      EGifPutLine(gif, line.data(), frame.width);
    }
  }
  // Closing writes the trailer and releases the giflib handle, so the bytes are complete from here
  // on.
  EGifCloseFile(gif, &error);
  return out;
}

class GifBmpReader : public testing::ScratchDir {
 protected:
  // The reference picture: calls the Qt reader directly, where LoadPicture would choose a reader
  // itself. Turning is switched off so that the pixels come back as stored.
  core::Bitmap Qt(const std::string& path, const char* format) {
    LoadOptions as_stored;
    as_stored.auto_orient = false;
    return detail::ReadWithQt(path, format, core::GraphicClass::Other, format, as_stored).image;
  }
};

TEST_F(GifBmpReader, GifsReadTheSamePixelsAsQtsReader) {
  struct Case {
    const char* name;
    GifLayout layout;
  };
  // Screen width and height, global map size, background index, then the frames in GifFrame's
  // field order. The animation case expects the first frame alone, as the Qt reference gives it.
  const Case cases[] = {
      {"frame fills the screen", {23, 17, 32, 0, {{0, 0, 23, 17}}}},
      {"interlaced", {20, 37, 32, 0, {{0, 0, 20, 37, true}}}},
      {"indexes beyond the map", {21, 9, 8, 0, {{0, 0, 21, 9}}}},
      {"small frame on a background", {30, 24, 32, 5, {{4, 3, 15, 11}}}},
      {"local map, no global map", {18, 14, 0, 0, {{2, 2, 10, 9, false, 32}}}},
      {"no global map, transparent", {18, 14, 0, 0, {{2, 2, 10, 9, false, 32, 3}}}},
      {"background beyond the map", {18, 14, 4, 9, {{2, 2, 10, 9}}}},
      {"transparent index", {19, 15, 32, 0, {{0, 0, 19, 15, false, 0, 4}}}},
      {"transparent background", {26, 20, 32, 4, {{5, 5, 12, 9, false, 0, 4}}}},
      {"frame reaching past the screen", {16, 16, 32, 1, {{8, 6, 20, 20}}}},
      {"animation: the first frame", {20, 20, 32, 0, {{0, 0, 20, 20}, {3, 3, 9, 9, false, 8}}}},
  };
  for (const Case& c : cases) {
    const std::string path = Path("case.gif");
    testing::WriteFile(path, EncodeGif(c.layout));
    const core::Picture ours = LoadPicture(path);
    EXPECT_EQ(ours.kind, core::GraphicClass::Gif) << c.name;
    EXPECT_EQ(ours.image, Qt(path, "gif")) << c.name;
  }
}

// ---- BMP files made by hand ----

struct BmpLayout {
  int width = 0, height = 0;  // negative height: rows top-down
  int bits = 24;
  // 0 is plain rows, 1 RLE8, 2 RLE4, 3 colour masks and 6 masks with alpha. EncodeBmp copies the
  // value to the header but writes plain rows whatever it is; the run-length tests put their own
  // data in afterwards.
  std::uint32_t compression = 0;
  // Sizes above 40 (108 for V4, 124 for V5) hold the masks inside the header; with 40 they follow
  // it.
  std::uint32_t header_size = 40;
  std::vector<std::uint32_t> masks;  // red, green, blue (, alpha)
  int colors = 0;                    // colour table entries (0: 2^bits)
};

// Builds header, masks, colour table and random pixel bytes in one zeroed buffer, so fields that
// are not set below stay 0. The same layout and seed give the same file.
Bytes EncodeBmp(const BmpLayout& layout, std::uint32_t seed = 1) {
  const int h = std::abs(layout.height);
  // Rows are padded to whole 32-bit words: 13 pixels of 24 bits are 312 bits, (312 + 31) / 32 = 10
  // words, 40 bytes.
  const std::size_t row_bytes =
      (std::size_t(layout.width) * std::size_t(layout.bits) + 31) / 32 * 4;
  const int table = layout.bits <= 8 ? (layout.colors ? layout.colors : 1 << layout.bits) : 0;
  // Extra room is needed just for the 40-byte header. The masks start at byte 54 either way,
  // directly behind that header or inside a longer one, which is why one loop below can write them
  // for both.
  const std::size_t masks_after = layout.header_size == 40 ? layout.masks.size() * 4 : 0;
  const std::size_t offset = 14 + layout.header_size + masks_after + std::size_t(table) * 4;
  Bytes b(offset + row_bytes * std::size_t(h), 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, std::uint32_t(b.size()));
  put32(10, std::uint32_t(offset));
  put32(14, layout.header_size);
  put32(18, std::uint32_t(layout.width));
  // A negative height goes out in two's complement, which marks rows stored top-down: -7 becomes
  // 0xFFFFFFF9.
  put32(22, std::uint32_t(layout.height));
  put16(26, 1);
  put16(28, std::uint32_t(layout.bits));
  put32(30, layout.compression);
  put32(34, std::uint32_t(row_bytes * std::size_t(h)));
  put32(46, std::uint32_t(layout.colors));
  for (std::size_t i = 0; i < layout.masks.size(); ++i) put32(14 + 40 + i * 4, layout.masks[i]);
  // Entries are blue, green, red and a fourth byte left 0, wrapping at 256. Entry 5 is blue 205,
  // green 135, red 44.
  for (int i = 0; i < table; ++i) {
    const std::size_t at = 14 + layout.header_size + masks_after + std::size_t(i) * 4;
    b[at] = std::uint8_t(i * 41);
    b[at + 1] = std::uint8_t(200 - i * 13);
    b[at + 2] = std::uint8_t(i * 7 + 9);
  }
  // Random bytes fill the padding too, so a reader that takes padding for pixels gives a different
  // picture. With a table of 20 colours many 8-bit indexes fall beyond it.
  std::mt19937 rng(seed);
  for (std::size_t i = offset; i < b.size(); ++i) b[i] = std::uint8_t(rng());
  return b;
}

TEST_F(GifBmpReader, BmpsReadTheSamePixelsAsQtsReader) {
  struct Case {
    const char* name;
    BmpLayout layout;
  };
  // The odd widths force padding: 33 pixels of 1 bit take 8 bytes a row, as do 15 of 4 bits.
  const Case cases[] = {
      {"24-bit bottom-up", {13, 7, 24, 0, 40, {}, 0}},
      {"24-bit top-down", {13, -7, 24, 0, 40, {}, 0}},
      {"32-bit", {9, 5, 32, 0, 40, {}, 0}},
      {"32-bit masks", {7, 4, 32, 3, 40, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0}},
      {"32-bit with alpha (V5)", {7, 4, 32, 3, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0}},
      {"32-bit without masks (V5)", {7, 4, 32, 0, 124, {}, 0}},
      {"8-bit palette", {10, 8, 8, 0, 40, {}, 0}},
      {"8-bit short palette", {10, 8, 8, 0, 40, {}, 20}},
      {"4-bit palette", {15, 3, 4, 0, 40, {}, 0}},
      {"1-bit palette", {33, 2, 1, 0, 40, {}, 0}},
  };
  for (const Case& c : cases) {
    const std::string path = Path("case.bmp");
    testing::WriteFile(path, EncodeBmp(c.layout));
    const core::Picture ours = LoadPicture(path);
    EXPECT_EQ(ours.kind, core::GraphicClass::Bitmap) << c.name;
    EXPECT_EQ(ours.image, Qt(path, "bmp")) << c.name;
  }
}

// Channels of other than 8 bits are scaled to the whole 0..255, rounded: the largest value is
// white (Qt's reader shifted 5 bits up, making it 248). Every value of each channel is tried.
TEST_F(GifBmpReader, BmpChannelsOfAnyWidthSpanTheWholeRange) {
  struct Case {
    const char* name;
    BmpLayout layout;  // masks red, green, blue (, alpha); none: 5-5-5
  };
  const Case cases[] = {
      {"16-bit 5-5-5", {64, 32, 16, 0, 40, {}, 0}},
      {"16-bit 5-6-5", {64, 32, 16, 3, 40, {0xF800, 0x07E0, 0x001F}, 0}},
      {"16-bit 4-4-4-4 (V5)", {64, 32, 16, 3, 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0}},
      {"16-bit 1-5-5-5 (alpha bitfields)",
       {64, 32, 16, 6, 40, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0}},
      {"32-bit 10-10-10-2 (V4)",
       {64, 32, 32, 3, 108, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, 0}},
      {"32-bit 2-3-3", {64, 32, 32, 3, 40, {0xC0, 0x38, 0x07}, 0}},
  };
  // The expected 8-bit value of one channel: the field is shifted down to bit 0 and scaled by its
  // largest value. With mask 0x38, pixel 0x28 gives 5 of 7, 182.1, so 182. A zero mask returns
  // early, as the search for its lowest set bit would not end.
  const auto scaled = [](std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return -1;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const double max = double(mask >> shift);
    return int(std::floor(double((pixel & mask) >> shift) * 255.0 / max + 0.5));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = EncodeBmp(c.layout, 3);
    testing::WriteFile(Path("channels.bmp"), bytes);
    const core::Picture picture = LoadPicture(Path("channels.bmp"));
    ASSERT_EQ(picture.image.Width(), c.layout.width);
    const std::vector<std::uint32_t> masks =
        c.layout.masks.empty() ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F}
                               : c.layout.masks;
    // The offset field has four bytes, but two are enough here: the longest header puts the pixels
    // at 14 + 124 = 138.
    const std::size_t offset = bytes[10] | std::size_t(bytes[11]) << 8;
    const int step = c.layout.bits / 8;
    const std::size_t row_bytes = (std::size_t(c.layout.width) * step + 3) / 4 * 4;
    int wrong = 0;
    for (int y = 0; y < c.layout.height; ++y)
      for (int x = 0; x < c.layout.width; ++x) {
        // The heights here are positive, so the file starts with the bottom row, and picture row y
        // is stored row height - 1 - y.
        const std::uint8_t* in = bytes.data() + offset +
                                 row_bytes * std::size_t(c.layout.height - 1 - y) +
                                 std::size_t(x * step);
        std::uint32_t pixel = 0;
        for (int i = 0; i < step; ++i) pixel |= std::uint32_t(in[i]) << (8 * i);
        const int a = masks.size() > 3 ? scaled(pixel, masks[3]) : 255;
        const std::uint8_t* got = picture.image.ScanLine(y) + 3 * x;
        for (int ch = 0; ch < 3; ++ch) {
          // Scan lines hold blue, green, red while the masks are listed red first, hence 2 - ch.
          const int v = scaled(pixel, masks[std::size_t(2 - ch)]);
          const int t = v * a;
          // Integer form of v * a / 255, rounded, plus the white showing through. Black at alpha
          // 136 gives 0 + 119 = 119; white gives 136 + 119 = 255; alpha 0 gives 255 for any
          // colour.
          const int want = ((t + (t >> 8) + 0x80) >> 8) + 255 - a;  // over white
          // Counts each mismatch but prints the first three, so that a broken channel does not
          // flood the log.
          if (got[ch] != want && wrong++ < 3)
            ADD_FAILURE() << x << "," << y << " channel " << ch << ": " << int(got[ch])
                          << " instead of " << want;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
  // The extremes of 5 bits, written by hand: black, white, and 16 of 31.
  BmpLayout two{3, 1, 16, 0, 40, {}, 0};
  Bytes b = EncodeBmp(two);
  const std::size_t offset = b[10];
  // 0x4210 holds 16 in each of its three 5-bit fields, 0x7FFF holds 31 in each.
  const std::uint16_t px[] = {0x0000, 0x7FFF, 0x4210};
  for (int i = 0; i < 3; ++i) {
    b[offset + 2 * i] = std::uint8_t(px[i]);
    b[offset + 2 * i + 1] = std::uint8_t(px[i] >> 8);
  }
  testing::WriteFile(Path("extremes.bmp"), b);
  const core::Bitmap extremes = LoadPicture(Path("extremes.bmp")).image;
  EXPECT_EQ(extremes.Pixels(0, 0), core::RGB(0, 0, 0));
  EXPECT_EQ(extremes.Pixels(1, 0), core::RGB(255, 255, 255));
  EXPECT_EQ(extremes.Pixels(2, 0), core::RGB(132, 132, 132));  // 16 * 255 / 31 = 131.6
}

// OS/2's headers are read by us: 1.x's of 16-bit sizes and 3-byte colour table entries, and a
// file of either whose pixels fall short is refused instead of being shown with black rows.
TEST_F(GifBmpReader, Os2BmpsAreOurs) {
  // Builds a file with the 12-byte header: sizes of 16 bits from byte 18, the colour table at byte
  // 26 with blue, green and red per entry, then padded random rows.
  const auto os2 = [](int width, int height, int bits, int colors) {
    const std::size_t row_bytes = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
    const std::size_t offset = 14 + 12 + std::size_t(colors) * 3;
    Bytes b(offset + row_bytes * std::size_t(height), 0);
    const auto put16 = [&](std::size_t at, std::uint32_t v) {
      b[at] = std::uint8_t(v);
      b[at + 1] = std::uint8_t(v >> 8);
    };
    b[0] = 'B', b[1] = 'M';
    put16(2, std::uint32_t(b.size()));
    put16(10, std::uint32_t(offset));
    b[14] = 12;
    put16(18, std::uint32_t(width));
    put16(20, std::uint32_t(height));
    put16(22, 1);
    put16(24, std::uint32_t(bits));
    for (int i = 0; i < colors; ++i) {
      b[26 + 3 * i] = std::uint8_t(10 * i);
      b[26 + 3 * i + 1] = std::uint8_t(255 - 10 * i);
      b[26 + 3 * i + 2] = std::uint8_t(7 * i + 1);
    }
    std::mt19937 rng(5);
    for (std::size_t i = offset; i < b.size(); ++i) b[i] = std::uint8_t(rng());
    return b;
  };
  // 24 bits: the rows as stored, bottom-up.
  const Bytes rgb = os2(5, 3, 24, 0);
  testing::WriteFile(Path("os2.bmp"), rgb);
  const core::Bitmap picture = LoadPicture(Path("os2.bmp")).image;
  ASSERT_EQ(picture.Width(), 5);
  ASSERT_EQ(picture.Height(), 3);
  // The bottom row comes first in the file, at byte 26. Its 5 pixels are 15 bytes; the sixteenth
  // is padding and is left out.
  EXPECT_EQ(std::memcmp(picture.ScanLine(2), rgb.data() + 26, 15), 0);
  EXPECT_EQ(picture.Pixels(0, 2), core::RGB(rgb[28], rgb[27], rgb[26]));
  // 4 bits through a table of 3-byte entries, indexes beyond it black.
  const Bytes indexed = os2(6, 2, 4, 5);
  testing::WriteFile(Path("os2_4.bmp"), indexed);
  const core::Bitmap colours = LoadPicture(Path("os2_4.bmp")).image;
  const std::size_t pixels = 14 + 12 + 5 * 3;
  for (int x = 0; x < 6; ++x) {
    // The left pixel of a pair is in the high four bits: byte 0x3A gives index 3, then 10, which
    // is past the table of 5. The first stored row is the lower one, so it is compared with y = 1.
    const int index = (indexed[pixels + std::size_t(x / 2)] >> (x % 2 ? 0 : 4)) & 15;
    const core::Color want =
        index < 5 ? core::RGB(std::uint8_t(7 * index + 1), std::uint8_t(255 - 10 * index),
                              std::uint8_t(10 * index))
                  : core::RGB(0, 0, 0);
    EXPECT_EQ(colours.Pixels(x, 1), want) << x;
  }
  // The largest picture OS/2's header can declare, its pixels missing: refused at once.
  Bytes cut = os2(8, 8, 24, 0);
  // Keeps the 26 bytes of headers and 14 of pixels, while the size set next calls for 196608 x
  // 4096 bytes, 768 MiB.
  cut.resize(40);
  cut[18] = 0xFF, cut[19] = 0xFF, cut[20] = 0x00, cut[21] = 0x10;  // 65535 x 4096
  testing::WriteFile(Path("os2_cut.bmp"), cut);
  EXPECT_THROW_TEXT(
      LoadPicture(Path("os2_cut.bmp")), core::GraphicError,
      io::msg::CannotReadPicture("BMP", Path("os2_cut.bmp"), io::msg::PictureFileEndsEarly()));
}

TEST_F(GifBmpReader, BmpsLastRowMayLackItsPaddingButNotItsPixels) {
  // 13 pixels of 24 bits: 39 bytes and one of padding a row.
  for (const int height : {7, -7}) {
    SCOPED_TRACE(height < 0 ? "top-down" : "bottom-up");
    const Bytes whole = EncodeBmp({13, height, 24, 0, 40, {}, 0});
    testing::WriteFile(Path("whole.bmp"), whole);
    const core::Picture expected = LoadPicture(Path("whole.bmp"));
    // The file's last byte is the final row's padding, so dropping it loses no pixel; dropping two
    // cuts into the last pixel. The final row is the top of the picture when bottom-up and the
    // bottom when top-down.
    testing::WriteFile(Path("short.bmp"), Bytes(whole.begin(), whole.end() - 1));
    EXPECT_EQ(LoadPicture(Path("short.bmp")).image, expected.image);
    testing::WriteFile(Path("shorter.bmp"), Bytes(whole.begin(), whole.end() - 2));
    EXPECT_THROW_TEXT(
        LoadPicture(Path("shorter.bmp")), core::GraphicError,
        io::msg::CannotReadPicture("BMP", Path("shorter.bmp"), io::msg::PictureFileEndsEarly()));
  }
}

TEST_F(GifBmpReader, BmpVariantsOursLeavesToQtStillLoad) {
  // RLE8: two runs of four pixels, end of line, end of picture.
  BmpLayout rle{8, 1, 8, 1, 40, {}, 4};
  Bytes bytes = EncodeBmp(rle);
  // One row of 8 pixels at 8 bits is 8 bytes, exactly the length of the runs, which therefore
  // replace the random pixels completely.
  const std::size_t offset = bytes.size() - 8;
  const std::uint8_t runs[] = {4, 1, 4, 3, 0, 0, 0, 1};
  std::copy(std::begin(runs), std::end(runs), bytes.begin() + long(offset));
  testing::WriteFile(Path("rle.bmp"), bytes);
  const core::Picture picture = LoadPicture(Path("rle.bmp"));
  ASSERT_EQ(picture.image.Width(), 8);
  EXPECT_EQ(picture.image, Qt(Path("rle.bmp"), "bmp"));
  // Entries 1 and 3 of the table differ, so this fails if both readers gave the same blank
  // picture.
  EXPECT_NE(picture.image.Pixels(0, 0), picture.image.Pixels(7, 0));
}

// Run-length coded BMPs are ours now; the pixels the runs draw are what Qt's
// reader made of them. Pixels no run reaches Qt left as its memory held them;
// ours take the table's first colour.
TEST_F(GifBmpReader, RunLengthBmpsReadTheSamePixelsAsQtsReader) {
  struct Case {
    const char* name;
    int bits, width, height, colors;
    std::vector<std::uint8_t> runs;
    int undrawn_x = -1, undrawn_y = -1;  // a pixel no run reaches (row 0 at the top)
  };
  // In each pair a count comes before a value; a leading 0 is an escape: 0 ends the row, 1 the
  // picture, 2 moves, and 3 or more copies that many pixels, padded to an even byte count. In the
  // move case, two pixels are drawn on the bottom row, then 3 right and 2 up leads to x = 5, so
  // picture row 2 stays untouched.
  const Case cases[] = {
      {"RLE8 runs", 8, 8, 2, 0, {4, 1, 4, 3, 0, 0, 8, 200, 0, 0, 0, 1}},
      {"RLE8 absolute, odd count", 8, 7, 1, 0, {0, 5, 9, 8, 7, 6, 5, 0, 2, 1, 0, 1}},
      {"RLE8 index beyond the table", 8, 5, 1, 4, {2, 1, 3, 200, 0, 1}},
      {"RLE4 runs", 4, 10, 2, 0, {5, 0x12, 5, 0x34, 0, 0, 10, 0xF0, 0, 1}},
      {"RLE4 absolute, odd count", 4, 5, 1, 0, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}},
      {"RLE8 move right and up", 8, 9, 4, 0, {2, 5, 0, 2, 3, 2, 3, 6, 0, 0, 1, 7, 0, 1}, 4, 2},
      {"RLE8 rows and end missing", 8, 6, 5, 0, {3, 4, 0, 0, 2, 9}, 0, 0},
      {"RLE8 run past the row's end", 8, 4, 2, 0, {9, 3, 0, 0, 2, 5, 0, 1}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BmpLayout layout{c.width, c.height, c.bits, c.bits == 8 ? 1u : 2u, 40, {}, c.colors};
    Bytes bytes = EncodeBmp(layout);
    // Both bytes matter here: a full 8-bit table puts the pixels at 54 + 1024 = 1078.
    const std::size_t offset = bytes[10] | std::size_t(bytes[11]) << 8;
    const std::uint8_t first_colour[3] = {bytes[54], bytes[55], bytes[56]};
    // The random rows make way for the runs. The size fields in the header keep the values for
    // plain rows.
    bytes.resize(offset);
    bytes.insert(bytes.end(), c.runs.begin(), c.runs.end());
    testing::WriteFile(Path("rle.bmp"), bytes);
    const core::Picture ours = LoadPicture(Path("rle.bmp"));
    EXPECT_EQ(ours.kind, core::GraphicClass::Bitmap);
    const core::Bitmap qt = Qt(Path("rle.bmp"), "bmp");
    if (c.undrawn_x < 0) {
      EXPECT_EQ(ours.image, qt);
      continue;
    }
    ASSERT_EQ(ours.image.Width(), c.width);
    EXPECT_EQ(std::memcmp(ours.image.ScanLine(c.undrawn_y) + 3 * c.undrawn_x, first_colour, 3), 0);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint8_t* p = ours.image.ScanLine(y) + 3 * x;
        // Pixels in the first colour are skipped, because Qt's value is undefined where no run
        // reached. The runs of these cases use no index 0 and the table's colours differ, so
        // correctly drawn pixels are still compared.
        if (std::memcmp(p, first_colour, 3) != 0) {
          EXPECT_EQ(std::memcmp(p, qt.ScanLine(y) + 3 * x, 3), 0) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane::io
