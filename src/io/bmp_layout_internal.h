// What a BMP file's headers say, read once for the readers of its variants:
// the uncompressed reader and the run-length one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader_internal.h"

namespace orvane::io::detail {

// The compressions the readers know.
inline constexpr std::uint32_t kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitfields = 3,
                               kBmpAlphaBitfields = 6;

// One channel of a 16- or 32-bit pixel: its mask, where the mask starts and
// the channel's largest value.
struct BmpChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  // False for a mask whose bits are not one run, which no writer makes;
  // such files stay with Qt's reader.
  bool Set(std::uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    if (m == 0) return true;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
    return (max & (max + 1)) == 0;
  }
  // The channel's value on 0..255: 0 stays 0, the largest value becomes
  // 255, and those between are scaled and rounded (a 5-bit 31 is white,
  // where Qt's reader, which shifted it up, made it 248). Channels of more
  // than 8 bits are rounded down to 8 the same way.
  int Value(std::uint32_t pixel) const {
    const std::uint64_t v = (pixel & mask) >> shift;
    if (max == 255 || max == 0) return int(v);
    return int((v * 510 + max) / (2 * std::uint64_t(max)));
  }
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
// bits, RLE4 of 4), under Windows' headers and OS/2's. False for a variant left to Qt's reader;
// throws core::GraphicError for a picture declared too large.
bool ReadBmpLayout(const std::uint8_t* data, std::size_t size, const LoadContext& context,
                   BmpLayout& layout);

}  // namespace orvane::io::detail
