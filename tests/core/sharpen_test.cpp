// The sharpen wrappers: packed-buffer layout, pixel formats and sizes, and
// that each wrapper hands the library exactly the picture and values it got.
#include "core/sharpen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/color.h"
#include "filters/filter_library.h"
#include "test_support.h"

namespace orvane::core {
namespace {

using orvane::testing::Noise;
using orvane::testing::Solid;

std::vector<std::uint8_t> Packed(const Bitmap& b) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < b.Height(); ++y)
    bytes.insert(bytes.end(), b.ScanLine(y), b.ScanLine(y) + b.Stride());
  return bytes;
}

TEST(Sharpen, BitmapToBufferPacksRowsTopDownInBlueGreenRed) {
  Bitmap b = Solid(3, 2, 10, 20, 30);
  b.SetPixel(0, 0, kRed);
  b.SetPixel(0, 1, RGB(1, 2, 3));
  b.SetFormat(PixelFormat::Bits32);
  std::vector<std::uint8_t> buffer(19, 0xEE);
  BitmapToBuffer(b, buffer.data());
  EXPECT_EQ(b.Format(), PixelFormat::Bits24);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(buffer[2], 255);
  EXPECT_EQ(buffer[3], 10);
  EXPECT_EQ(buffer[8], 30);
  // The second row starts right after the first, at byte 9.
  EXPECT_EQ(buffer[9], 3);
  EXPECT_EQ(buffer[10], 2);
  EXPECT_EQ(buffer[11], 1);
  EXPECT_EQ(buffer[17], 30);
  EXPECT_EQ(buffer[18], 0xEE) << "wrote past Width * Height * 3 bytes";
}

TEST(Sharpen, BufferToBitmapFillsRowsAndMakesThemTwentyFourBit) {
  const Bitmap source = Noise(5, 3, 11);
  const std::vector<std::uint8_t> buffer = Packed(source);
  Bitmap target(5, 3);
  target.SetFormat(PixelFormat::Bits32);
  BufferToBitmap(buffer.data(), target);
  EXPECT_EQ(target.Format(), PixelFormat::Bits24);
  EXPECT_EQ(target, source);
}

// The wrapper's result must be the library's result on the packed source,
// called with the wrapper's values in order; distinct values make a swapped
// or dropped argument show.
TEST(Sharpen, WarpSharpBitmapRunsTheLibraryOnThePackedSource) {
  Bitmap source = Noise(23, 11, 5);
  source.SetFormat(PixelFormat::Bits32);
  Bitmap dest(4, 40);
  dest.SetFormat(PixelFormat::Bits32);
  const std::vector<std::uint8_t> in = Packed(source);
  std::vector<std::uint8_t> want(in.size());
  ASSERT_EQ(Effect_WarpSharp(23, 11, in.data(), want.data(), 46, 300, 2, 100, -0.9f), 0);
  ASSERT_NE(want, in);

  WarpSharpBitmap(source, dest, 300, 2, 100, -0.9f);
  EXPECT_EQ(source.Format(), PixelFormat::Bits24);
  EXPECT_EQ(dest.Format(), PixelFormat::Bits24);
  ASSERT_EQ(dest.Width(), 23);
  ASSERT_EQ(dest.Height(), 11);
  EXPECT_EQ(Packed(dest), want);
  EXPECT_EQ(Packed(source), in) << "the source bitmap must keep its picture";
}

TEST(Sharpen, SharpenBitmapRunsTheLibraryOnThePackedSource) {
  struct Case {
    std::int32_t threshold, strength;
    bool highq, mask;
  };
  for (const Case c : {Case{19, 90, true, false}, Case{40, 210, false, false},
                       Case{19, 90, true, true}, Case{60, 30, false, true}}) {
    Bitmap source = Noise(17, 13, 6);
    source.SetFormat(PixelFormat::Bits32);
    Bitmap dest;
    const std::vector<std::uint8_t> in = Packed(source);
    std::vector<std::uint8_t> want(in.size());
    ASSERT_EQ(Effect_MSharpen(17, 13, in.data(), want.data(), 34, c.threshold, c.strength, c.highq,
                              c.mask),
              0);
    ASSERT_NE(want, in);

    SharpenBitmap(source, dest, c.threshold, c.strength, c.highq, c.mask);
    EXPECT_EQ(source.Format(), PixelFormat::Bits24);
    EXPECT_EQ(dest.Format(), PixelFormat::Bits24);
    ASSERT_EQ(dest.Width(), 17);
    ASSERT_EQ(dest.Height(), 13);
    EXPECT_EQ(Packed(dest), want) << c.threshold << " " << c.strength << " " << c.highq << " "
                                  << c.mask;
  }
}

// The wrappers hand the library the bitmaps' own pixels: one bitmap given as
// both source and destination must still be filtered as if they were apart.
TEST(Sharpen, SourceMayAlsoBeTheDestination) {
  const Bitmap original = Noise(29, 15, 12);
  Bitmap source = original, apart, same = original;
  WarpSharpBitmap(source, apart, 224, 3, 224, -0.6f);
  WarpSharpBitmap(same, same, 224, 3, 224, -0.6f);
  EXPECT_EQ(same, apart);
  EXPECT_NE(same, original);
  source = original, same = original;
  SharpenBitmap(source, apart, 19, 210, true, false);
  SharpenBitmap(same, same, 19, 210, true, false);
  EXPECT_EQ(same, apart);
  EXPECT_NE(same, original);
}

TEST(Sharpen, SinglePixelPassesThroughBothFilters) {
  Bitmap source = Solid(1, 1, 40, 50, 60);
  Bitmap warped(7, 7), sharpened;
  WarpSharpBitmap(source, warped, 448, 3, 448, -0.6f);
  EXPECT_EQ(warped, source);
  SharpenBitmap(source, sharpened, 19, 210, true, false);
  EXPECT_EQ(sharpened, source);
}

// Nothing to filter: the destination takes the empty size and format.
TEST(Sharpen, EmptyPictureGivesEmptyDestination) {
  for (const auto& [w, h] : {std::pair{0, 0}, {6, 0}, {0, 4}}) {
    Bitmap source(w, h);
    Bitmap dest = Solid(3, 3, 1, 2, 3);
    dest.SetFormat(PixelFormat::Bits32);
    WarpSharpBitmap(source, dest, 160, 3, 160, -0.6f);
    EXPECT_EQ(dest.Width(), w);
    EXPECT_EQ(dest.Height(), h);
    EXPECT_EQ(dest.Format(), PixelFormat::Bits24);
    Bitmap dest2 = Solid(3, 3, 1, 2, 3);
    SharpenBitmap(source, dest2, 19, 90, true, false);
    EXPECT_EQ(dest2.Width(), w);
    EXPECT_EQ(dest2.Height(), h);
  }
}

// One pixel wide or high, or odd: rows must still be copied whole and in
// order. The resize job chains the sharpen filter on the warp's output.
TEST(Sharpen, OddSizesChainThroughBothWrappers) {
  for (const auto& [w, h] : {std::pair{1, 9}, {9, 1}, {31, 17}}) {
    Bitmap source = Noise(w, h, 8);
    const std::vector<std::uint8_t> in = Packed(source);
    std::vector<std::uint8_t> mid(in.size()), out(in.size());
    Effect_WarpSharp(w, h, in.data(), mid.data(), 2 * w, 224, 3, 224, -0.6f);
    Effect_MSharpen(w, h, mid.data(), out.data(), 2 * w, 19, 90, 1, 0);

    Bitmap warped, sharpened;
    WarpSharpBitmap(source, warped, 224, 3, 224, -0.6f);
    SharpenBitmap(warped, sharpened, 19, 90, true, false);
    EXPECT_EQ(Packed(warped), mid) << w << "x" << h;
    ASSERT_EQ(sharpened.Width(), w);
    ASSERT_EQ(sharpened.Height(), h);
    EXPECT_EQ(Packed(sharpened), out) << w << "x" << h;
  }
}

}  // namespace
}  // namespace orvane::core
