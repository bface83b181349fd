// The canvas operations the engine builds on.
#include "core/bitmap.h"

#include <gtest/gtest.h>

#include "core/color.h"
#include "core/errors.h"
#include "test_support.h"

namespace orvane::core {
namespace {

using orvane::testing::Solid;

TEST(Bitmap, NewBitmapIsEmptyAndSizedBitmapIsWhite) {
  Bitmap empty;
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  Bitmap b(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixels(x, y), kWhite);
}

TEST(Bitmap, ResizeKeepsTopLeftAndWhitensNewArea) {
  // Solid takes its channels as blue, green, red, so 1, 2, 3 reads back as RGB(3, 2, 1).
  Bitmap b = Solid(2, 2, 1, 2, 3);
  b.SetPixel(1, 1, RGB(9, 8, 7));
  b.SetSize(3, 3);
  EXPECT_EQ(b.Pixels(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(b.Pixels(1, 1), RGB(9, 8, 7));
  EXPECT_EQ(b.Pixels(2, 0), kWhite);
  EXPECT_EQ(b.Pixels(0, 2), kWhite);
  // Only the width changes: the height stays 3, so row 2, which the earlier growth added in white,
  // can still be read.
  b.SetWidth(1);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Pixels(0, 1), RGB(3, 2, 1));
  EXPECT_EQ(b.Pixels(0, 2), kWhite);
}

TEST(Bitmap, PixelBytesAreBlueGreenRedAndTColorHasRedLow) {
  Bitmap b(3, 2);
  b.SetPixel(0, 0, kRed);
  const std::uint8_t* row = b.ScanLine(0);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[2], 255);
  EXPECT_EQ(b.Pixels(0, 0), 0x0000FFu);
  // Rows do not share bytes: the last pixel of one and the first of the next are apart.
  b.SetPixel(2, 0, RGB(1, 2, 3));
  // Row 0 ends at byte 8. Byte 6 is the blue of pixel 2 (2 * 3), hence 3, and byte 0 of row 1 is
  // the blue of its first pixel, hence 6.
  b.SetPixel(0, 1, RGB(4, 5, 6));
  EXPECT_EQ(b.Pixels(2, 0), RGB(1, 2, 3));
  EXPECT_EQ(b.ScanLine(1)[0], 6);
  EXPECT_EQ(b.ScanLine(0)[6], 3);
  // Column 3 is just past the width. Reading a pixel there yields all ones instead of throwing,
  // whereas asking for a missing row throws.
  EXPECT_EQ(b.Pixels(3, 0), 0xFFFFFFFFu);
  EXPECT_THROW(b.ScanLine(2), Error);
}

TEST(Bitmap, DrawClipsWithNegativeOffsets) {
  Bitmap canvas = Solid(4, 4, 0, 0, 0);
  Bitmap pic(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      pic.SetPixel(x, y, RGB(std::uint8_t(10 * x), std::uint8_t(10 * y), 1));
  // Canvas (0, 0) shows picture pixel (1, 2), hence RGB(10, 20, 1). Only 2 x 1 pixels of the
  // picture remain visible, so column 2 and row 1 stay black.
  canvas.Draw(-1, -2, pic);
  EXPECT_EQ(canvas.Pixels(0, 0), RGB(10, 20, 1));
  EXPECT_EQ(canvas.Pixels(1, 0), RGB(20, 20, 1));
  EXPECT_EQ(canvas.Pixels(2, 0), kBlack);
  EXPECT_EQ(canvas.Pixels(0, 1), kBlack);
  canvas.Draw(2, 3, pic);  // only the top-left 2 x 1 lands
  EXPECT_EQ(canvas.Pixels(2, 3), RGB(0, 0, 1));
  EXPECT_EQ(canvas.Pixels(3, 3), RGB(10, 0, 1));
  EXPECT_EQ(canvas.Pixels(3, 2), kBlack);
}

TEST(Bitmap, FillRectExcludesRightAndBottomAndResolvesSystemColours) {
  ResetSystemColors();
  Bitmap b = Solid(4, 4, 0, 0, 0);
  // The rectangle is left, top, right, bottom, so {1, 1, 3, 3} paints columns and rows 1 and 2
  // only.
  b.FillRect({1, 1, 3, 3}, kSysBtnFace);
  EXPECT_EQ(b.Pixels(1, 1), RGB(240, 240, 240));
  EXPECT_EQ(b.Pixels(2, 2), RGB(240, 240, 240));
  EXPECT_EQ(b.Pixels(3, 2), kBlack);
  EXPECT_EQ(b.Pixels(2, 3), kBlack);
  // Slot 15 is the one kSysBtnFace refers to. The next fill must pick up the new value, and its
  // rectangle, clipped at the top left, leaves just pixel (0, 0).
  SetSystemColor(15, RGB(1, 2, 3));
  b.FillRect({-5, -5, 1, 1}, kSysBtnFace);
  EXPECT_EQ(b.Pixels(0, 0), RGB(1, 2, 3));
  ResetSystemColors();
}

TEST(Bitmap, BitBltCopiesTheRectangleAndAssignIsDeep) {
  Bitmap src(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, RGB(std::uint8_t(x), std::uint8_t(y), 0));
  Bitmap dst = Solid(3, 3, 0, 0, 200);
  // The order is target position, size, source, source position: target (1, 1) receives source (2,
  // 1), and target (2, 2) receives source (3, 2).
  BitBlt(dst, 1, 1, 2, 2, src, 2, 1);
  EXPECT_EQ(dst.Pixels(1, 1), RGB(2, 1, 0));
  EXPECT_EQ(dst.Pixels(2, 2), RGB(3, 2, 0));
  EXPECT_EQ(dst.Pixels(0, 0), RGB(200, 0, 0));

  Bitmap copy;
  copy.Assign(dst);
  // Writing to the copy must leave dst as it was; shared pixels would turn its (1, 1) white.
  copy.SetPixel(1, 1, kWhite);
  EXPECT_EQ(dst.Pixels(1, 1), RGB(2, 1, 0));
  EXPECT_EQ(copy.Width(), 3);
}

TEST(Bitmap, PixelFormatConversionKeepsThePicture) {
  Bitmap b = Solid(2, 1, 5, 6, 7);
  b.SetFormat(PixelFormat::Bits32);
  b.SetFormat(PixelFormat::Bits24);
  EXPECT_EQ(b.Format(), PixelFormat::Bits24);
  EXPECT_EQ(b.Pixels(1, 0), RGB(7, 6, 5));
}

}  // namespace
}  // namespace orvane::core
