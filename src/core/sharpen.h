// The two post-filters of the resize job, warp sharpen and sharpen, run by the
// filter library on packed pixels. The packed buffer is the bitmap's own
// layout: rows top to bottom, Width * 3 bytes each (blue, green, red) with
// nothing between them, so the wrappers hand the library the bitmaps' own
// blocks; the copy routines serve callers that keep a buffer of their own.
#pragma once

#include <cstdint>

#include "bitmap.h"

namespace orvane::core {

// Converts `bitmap` to Bits24 in place (the picture is unchanged), then
// copies its rows into `buffer`, which must hold Width * Height * 3 bytes.
void BitmapToBuffer(Bitmap& bitmap, std::uint8_t* buffer);

// Converts `bitmap` to Bits24, then fills its rows from `buffer`. The bitmap
// must already have the buffer's width and height.
void BufferToBitmap(const std::uint8_t* buffer, Bitmap& bitmap);

// Warp-sharpens `source` into `dest`: both become Bits24, `dest` takes the
// source's size. The values go to the library unchanged; the resize job
// passes depth = bump = the warp strength (32 .. 448), blur 3, cubic -0.6.
// `dest` may be `source` itself. Throws OutOfMemoryError when the
// destination's pixels cannot be had.
void WarpSharpBitmap(Bitmap& source, Bitmap& dest, std::int32_t depth, std::int32_t blur,
                     std::int32_t bump, float cubic);

// Sharpens the edges of `source` into `dest` in the same way; the resize job
// passes threshold 19, strength 30 .. 210, highq true, mask false. With mask
// set, `dest` receives the edge mask (white on black) instead.
// Throws OutOfMemoryError when the destination's pixels cannot be had.
void SharpenBitmap(Bitmap& source, Bitmap& dest, std::int32_t threshold, std::int32_t strength,
                   bool highq, bool mask);

}  // namespace orvane::core
