// Bitmap: the engine's 24-bit pixel surface. Pixels are three bytes, blue,
// green, red; rows are packed top to bottom with no gap, so row r starts at
// byte r * Width * 3 and the whole picture is one contiguous block (which is
// also the exchange format of the filter library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "color.h"
#include "runtime/large_block.h"

namespace orvane::core {

// Pixel format tags. Storage is always 24-bit; the tag records what a picture
// was declared as, so that routines which insist on 24-bit input (the blur)
// can refuse others, and so that setting Bits24 is the usual conversion.
enum class PixelFormat { Bits24, Bits32 };

// Left/top inclusive, right/bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class Bitmap {
 public:
  // An empty (0 x 0) 24-bit bitmap.
  Bitmap() = default;
  // A white width x height bitmap. Negative sizes count as 0.
  Bitmap(int width, int height);
  // A width x height bitmap whose pixels are not set: every byte must be
  // written by the caller before anything reads it. For decoders, which
  // write every row anyway. Negative sizes count as 0; throws
  // OutOfMemoryError when the memory cannot be had.
  static Bitmap Uninitialized(int width, int height);

  Bitmap(const Bitmap&) = default;
  Bitmap& operator=(const Bitmap&) = default;
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Changing the size keeps the pixels of the overlapping top-left area; new
  // area is white. Throws OutOfMemoryError when the memory cannot be had.
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);

  PixelFormat Format() const { return format_; }
  // Converting to Bits24 leaves the picture unchanged.
  void SetFormat(PixelFormat format) { format_ = format; }

  // Address of row `row` (0 = top). Throws Error for a row outside 0 .. Height-1.
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;

  // Bytes per row: Width * 3.
  std::size_t Stride() const { return std::size_t(width_) * 3; }
  std::uint8_t* Data() { return pixels_.data(); }
  const std::uint8_t* Data() const { return pixels_.data(); }
  std::size_t ByteSize() const { return pixels_.size(); }

  // Deep copy of size, format and pixels.
  void Assign(const Bitmap& source) { *this = source; }

  // Copies the whole of `source` unscaled with its top-left corner at (x, y),
  // clipped to this bitmap; negative offsets crop the source.
  void Draw(int x, int y, const Bitmap& source);

  // Fills the rectangle (right and bottom edges excluded, clipped) with the
  // colour; system colours are resolved first.
  void FillRect(const Rect& rect, Color color);

  // The pixel as a Color; 0xFFFFFFFF for a position outside the bitmap.
  Color Pixels(int x, int y) const;
  // Sets one pixel (system colours resolved); ignored outside the bitmap.
  void SetPixel(int x, int y, Color color);

  friend bool operator==(const Bitmap& a, const Bitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Bits24;
  // Whole pictures come from the large-block allocator; construction without
  // a value leaves the bytes unset (Uninitialized).
  std::vector<std::uint8_t, runtime::BlockAllocator<std::uint8_t>> pixels_;
};

// Copies the w x h rectangle at (sx, sy) of `source` to (x, y) of `target`.
// Only the part that lies inside both bitmaps is copied; the rest of the
// target is left as it was.
void BitBlt(Bitmap& target, int x, int y, int w, int h, const Bitmap& source, int sx, int sy);

}  // namespace orvane::core
