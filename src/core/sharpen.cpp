// The sharpen wrappers: one library call on the bitmaps' own packed pixels,
// and the two copy routines between a bitmap and a separate packed buffer.
#include "sharpen.h"

#include <cstddef>
#include <cstring>

#include "filters/filter_library.h"

namespace orvane::core {

namespace {

// Twice the width, the library's fifth argument. It carries no meaning, so a
// width beyond 2^30 may wrap rather than overflow.
std::int32_t DoubleWidth(int width) { return std::int32_t(std::uint32_t(width) * 2u); }

// Steps shared by both wrappers; `filter` runs the library on two packed
// blocks. A 24-bit bitmap's pixels already are a packed buffer, so the
// library reads the source bitmap's block and writes straight into a fresh,
// uncleared block for the destination: on a large picture, two extra blocks
// and two whole-picture copies would cost more than the filter itself. The
// library writes every byte of its destination and leaves its source as it
// was.
template <class Filter>
void FilterBitmap(Bitmap& source, Bitmap& dest, const Filter& filter) {
  source.SetFormat(PixelFormat::Bits24);
  const int width = source.Width();
  const int height = source.Height();
  if (&source == &dest) {
    // The library filters a block onto itself as if the two were apart.
    if (!source.Empty()) filter(width, height, source.Data(), source.Data());
    return;
  }
  dest = Bitmap::Uninitialized(width, height);
  // An empty picture has nothing to filter; dest already has its size.
  if (dest.Empty()) return;
  // The library reports refused arguments by its result, but these come from
  // a valid bitmap; like the rest of the program we do not look at it.
  filter(width, height, source.Data(), dest.Data());
}

}  // namespace

void BitmapToBuffer(Bitmap& bitmap, std::uint8_t* buffer) {
  bitmap.SetFormat(PixelFormat::Bits24);
  const std::size_t row_bytes = std::size_t(bitmap.Width()) * 3;
  for (int r = 0; r < bitmap.Height(); ++r)
    std::memcpy(buffer + std::size_t(r) * row_bytes, bitmap.ScanLine(r), row_bytes);
}

void BufferToBitmap(const std::uint8_t* buffer, Bitmap& bitmap) {
  bitmap.SetFormat(PixelFormat::Bits24);
  const std::size_t row_bytes = std::size_t(bitmap.Width()) * 3;
  for (int r = 0; r < bitmap.Height(); ++r)
    std::memcpy(bitmap.ScanLine(r), buffer + std::size_t(r) * row_bytes, row_bytes);
}

void WarpSharpBitmap(Bitmap& source, Bitmap& dest, std::int32_t depth, std::int32_t blur,
                     std::int32_t bump, float cubic) {
  FilterBitmap(source, dest, [&](int w, int h, const std::uint8_t* src, std::uint8_t* dst) {
    Effect_WarpSharp(w, h, src, dst, DoubleWidth(w), depth, blur, bump, cubic);
  });
}

void SharpenBitmap(Bitmap& source, Bitmap& dest, std::int32_t threshold, std::int32_t strength,
                   bool highq, bool mask) {
  FilterBitmap(source, dest, [&](int w, int h, const std::uint8_t* src, std::uint8_t* dst) {
    Effect_MSharpen(w, h, src, dst, DoubleWidth(w), threshold, strength, highq ? 1 : 0,
                    mask ? 1 : 0);
  });
}

}  // namespace orvane::core
