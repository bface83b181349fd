// What a BMP file's headers say, read once for the readers of its variants:
// the uncompressed reader and the run-length one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader_internal.h"

namespace orvane::io::detail {

// The compressions the readers know.
inline constexpr std::uint32_t kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitfields = 3;

// One channel of a 16- or 32-bit pixel: its mask's shift and the factor Qt
// scaled its value by (256 / (largest value + 1)).
struct BmpChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  int scale = 0;

  // False for masks Qt's reader mishandled (not contiguous, wider than 8
  // bits); such files stay with it.
  bool Set(std::uint32_t m) {
    mask = m;
    if (m == 0) return true;
    shift = 0;
    while (!((m >> shift) & 1)) ++shift;
    const std::uint32_t max = m >> shift;
    if ((max & (max + 1)) != 0 || max > 255) return false;
    scale = int(256 / (max + 1));
    return true;
  }
  int Value(std::uint32_t pixel) const { return int((pixel & mask) >> shift) * scale; }
};

// The size, the row order, the compression, the pixel layout and where the
// pixels start.
struct BmpLayout {
  long long width = 0;
  long long height = 0;
  bool top_down = false;
  int bits = 0;
  std::uint32_t compression = kBmpRgb;
  bool palette = false;
  BmpChannel red, green, blue, alpha;
  std::uint8_t table[256][3] = {};  // entries beyond table_size stay black
  int table_size = 0;
  std::uint32_t pixel_offset = 0;
  std::size_t row_bytes = 0;       // uncompressed, with padding
  std::size_t last_row_bytes = 0;  // the pixels of an uncompressed row, without padding
};

// Reads the headers at the start of `data` (`size` bytes of it there): the
// uncompressed kinds of 1 to 32 bits and the run-length kinds (RLE8 of 8
// bits, RLE4 of 4). False for a variant left to Qt's reader; throws
// core::GraphicError for a picture declared too large.
bool ReadBmpLayout(const std::uint8_t* data, std::size_t size, const LoadContext& context,
                   BmpLayout& layout);

}  // namespace orvane::io::detail
