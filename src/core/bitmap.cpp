// Bitmap storage and the canvas operations the engine relies on.
#include "bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "errors.h"
#include "messages.h"

namespace orvane::core {

namespace {

using PixelBlock = std::vector<std::uint8_t, runtime::BlockAllocator<std::uint8_t>>;

// A block of width x height pixels, white, or left as the memory came when
// `white` is false.
PixelBlock AllocatePixels(int width, int height, bool white) {
  // Widening each factor before multiplying keeps large sizes from overflowing int: 40000 x 40000
  // x 3 is 4,800,000,000 bytes. Both callers pass only positive sides, since a negative one would
  // turn into a huge count here.
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
  try {
    return white ? PixelBlock(bytes, 0xFF) : PixelBlock(bytes);
  } catch (const std::bad_alloc&) {
    // A refused allocation and a count above the vector's own limit, caught below, reach callers
    // as the same error type.
    throw OutOfMemoryError(msg::OutOfMemory());
  } catch (const std::length_error&) {
    throw OutOfMemoryError(msg::OutOfMemory());
  }
}

PixelBlock AllocateWhite(int width, int height) { return AllocatePixels(width, height, true); }

}  // namespace

Bitmap::Bitmap(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0) {
    // Keep a degenerate size as declared, but hold no pixels.
    return;
  }
  pixels_ = AllocateWhite(width_, height_);
}

Bitmap Bitmap::Uninitialized(int width, int height) {
  Bitmap bitmap;
  bitmap.width_ = std::max(width, 0);
  bitmap.height_ = std::max(height, 0);
  // As in the sized constructor, a zero side keeps the declared width and height but leaves the
  // block empty.
  if (bitmap.width_ > 0 && bitmap.height_ > 0) {
    bitmap.pixels_ = AllocatePixels(bitmap.width_, bitmap.height_, false);
  }
  return bitmap;
}

// The new block is filled completely before any member changes, so a failed allocation leaves the
// bitmap as it was. A real size change replaces the storage, so earlier ScanLine and Data pointers
// must be fetched again; the format tag stays.
void Bitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  PixelBlock fresh;
  if (width > 0 && height > 0) {
    fresh = AllocateWhite(width, height);
    const int keep_w = std::min(width, width_);
    const int keep_h = std::min(height, height_);
    if (keep_w > 0) {
      for (int r = 0; r < keep_h; ++r) {
        // The two row lengths differ, so rows are copied one by one. Going from 4 x 3 to 6 x 2,
        // row 1 moves from byte 12 to byte 18, 12 bytes long, and its last 6 bytes stay white.
        // Stride() must still give the old width here, which is why width_ is assigned only after
        // the loop.
        std::memcpy(fresh.data() + std::size_t(r) * width * 3,
                    pixels_.data() + std::size_t(r) * Stride(), std::size_t(keep_w) * 3);
      }
    }
  }
  pixels_ = std::move(fresh);
  width_ = width;
  height_ = height;
}

std::uint8_t* Bitmap::ScanLine(int row) {
  // A bitmap of zero width can still have a height, but it has no bytes to point to.
  if (row < 0 || row >= height_ || width_ == 0) throw Error("Scan line index out of range");
  return pixels_.data() + std::size_t(row) * Stride();
}

const std::uint8_t* Bitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_ || width_ == 0) throw Error("Scan line index out of range");
  return pixels_.data() + std::size_t(row) * Stride();
}

void Bitmap::Draw(int x, int y, const Bitmap& source) {
  BitBlt(*this, x, y, source.Width(), source.Height(), source, 0, 0);
}

void Bitmap::FillRect(const Rect& rect, Color color) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, width_);
  const int bottom = std::min(rect.bottom, height_);
  // An inverted rectangle, or one wholly outside the bitmap, ends up empty after clipping and
  // paints nothing.
  if (left >= right || top >= bottom) return;
  const Color rgb = ColorToRGB(color);
  const std::uint8_t bgr[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
  for (int r = top; r < bottom; ++r) {
    std::uint8_t* p = pixels_.data() + std::size_t(r) * Stride() + std::size_t(left) * 3;
    for (int c = left; c < right; ++c, p += 3) {
      p[0] = bgr[0];
      p[1] = bgr[1];
      p[2] = bgr[2];
    }
  }
}

Color Bitmap::Pixels(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  const std::uint8_t* p = pixels_.data() + std::size_t(y) * Stride() + std::size_t(x) * 3;
  return RGB(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const Color rgb = ColorToRGB(color);
  std::uint8_t* p = pixels_.data() + std::size_t(y) * Stride() + std::size_t(x) * 3;
  p[0] = GetBValue(rgb);
  p[1] = GetGValue(rgb);
  p[2] = GetRValue(rgb);
}

void BitBlt(Bitmap& target, int x, int y, int w, int h, const Bitmap& source, int sx, int sy) {
  // Clip in 64-bit so that extreme offsets cannot overflow.
  long long x0 = x, y0 = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
  // Cutting the source's near edges first may only raise x0 and y0, and the target cuts below only
  // raise sx0 and sy0, so all four end at 0 or more. With x = -2, sx = 0 and w = 5, the target cut
  // gives sx0 = 2, cw = 3 and x0 = 0.
  if (sx0 < 0) {
    x0 -= sx0;
    cw += sx0;
    sx0 = 0;
  }
  if (sy0 < 0) {
    y0 -= sy0;
    ch += sy0;
    sy0 = 0;
  }
  if (x0 < 0) {
    sx0 -= x0;
    cw += x0;
    x0 = 0;
  }
  if (y0 < 0) {
    sy0 -= y0;
    ch += y0;
    y0 = 0;
  }
  // A start beyond a far edge makes the remaining width negative, which the test below turns into
  // no copy.
  cw = std::min({cw, (long long)target.Width() - x0, (long long)source.Width() - sx0});
  ch = std::min({ch, (long long)target.Height() - y0, (long long)source.Height() - sy0});
  if (cw <= 0 || ch <= 0) return;
  for (long long r = 0; r < ch; ++r) {
    std::memmove(target.Data() + std::size_t(y0 + r) * target.Stride() + std::size_t(x0) * 3,
                 source.Data() + std::size_t(sy0 + r) * source.Stride() + std::size_t(sx0) * 3,
                 std::size_t(cw) * 3);
  }
}

}  // namespace orvane::core
