// The sharpen wrappers: bitmap to packed buffer, one library call, and back.
#include "sharpen.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "errors.h"
#include "filters/filter_library.h"
#include "messages.h"

namespace orvane::core {

namespace {

using Buffer = std::unique_ptr<std::uint8_t[]>;

Buffer AllocateBuffer(std::size_t bytes) {
  Buffer buffer(new (std::nothrow) std::uint8_t[bytes]);
  if (!buffer) throw OutOfMemoryError(msg::OutOfMemory());
  return buffer;
}

// Steps shared by both wrappers; `filter` runs the library on the two
// buffers. Both buffers are owned here, so they are released whatever throws.
// Twice the width, the library's fifth argument. It carries no meaning, so a
// width beyond 2^30 may wrap rather than overflow.
std::int32_t DoubleWidth(int width) { return std::int32_t(std::uint32_t(width) * 2u); }

template <class Filter>
void FilterBitmap(Bitmap& source, Bitmap& dest, const Filter& filter) {
  source.SetFormat(PixelFormat::Bits24);
  dest.SetFormat(PixelFormat::Bits24);
  const int width = source.Width();
  const int height = source.Height();
  dest.SetWidth(width);
  dest.SetHeight(height);
  // An empty picture has nothing to filter; dest already has its size.
  if (width == 0 || height == 0) return;

  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
  Buffer source_buffer = AllocateBuffer(bytes);
  Buffer dest_buffer = AllocateBuffer(bytes);
  BitmapToBuffer(source, source_buffer.get());
  // The library reports refused arguments by its result, but these come from
  // a valid bitmap; like the rest of the program we do not look at it.
  filter(width, height, source_buffer.get(), dest_buffer.get());
  BufferToBitmap(dest_buffer.get(), dest);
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
