// The PNG writer: 8-bit RGB, not interlaced, rows filtered as libpng
// filters them, on all cores, and deflated by libdeflate into one zlib
// stream.
//
// Deflate is the slow part of writing a PNG. libdeflate takes well under half
// zlib's time at the same level and writes slightly smaller files, but it
// compresses whole buffers only: it can neither continue a stream nor take a
// dictionary, and it always ends with a final block at a bit position it
// does not report. So a large picture's filtered rows are cut into bands of
// a fixed size, each deflated on its own core as a whole stream; zlib's
// inflate, stopping at every block boundary, then finds where each band's
// final block starts and where the band ends, the band's final flag is
// cleared and an empty stored block brings the next band to a byte boundary.
// The bands are the same on any number of cores, and so is the file. Each
// band starts without the history of the one before, which costs a few
// hundred bytes in megabytes; a picture of one band is deflated in one call.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "png_writer_internal.h"
#include "runtime/large_block.h"
#include "runtime/parallel.h"
#include "writers.h"

namespace orvane::io::detail {
namespace {

// Filtered bytes each worker takes at least: below this, starting a thread
// costs more than filtering.
constexpr std::size_t kBandBytes = std::size_t(256) << 10;
// Filtered bytes deflated as one band. Bands are cut by size alone, so that
// the stream does not depend on the number of cores; a 1920 x 1080 picture
// (6.2 MB) stays one band, as a folder's files already keep every core busy.
constexpr std::size_t kDeflateBandBytes = std::size_t(8) << 20;
// The largest IDAT chunk written: one large write each, and far below any
// reader's chunk limit.
constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

inline int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

void Put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(v >> (8 * (3 - i)));
}

struct Piece {
  const std::uint8_t* data;
  std::size_t size;
};

class PngFile {
 public:
  PngFile(std::FILE* out, const std::string& name) : out_(out), name_(name) {}

  void Raw(const void* data, std::size_t size) {
    if (size && std::fwrite(data, 1, size, out_) != size) {
      throw core::FileError(core::msg::CannotCreateFile(name_, core::msg::SystemReason(errno)));
    }
  }

  // A chunk whose data is the pieces one after another.
  void Chunk(const char* type, std::initializer_list<Piece> pieces) {
    std::size_t size = 0;
    for (const Piece& p : pieces) size += p.size;
    std::uint8_t head[8];
    Put32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    Raw(head, sizeof head);
    for (const Piece& p : pieces) {
      crc = libdeflate_crc32(crc, p.data, p.size);
      Raw(p.data, p.size);
    }
    std::uint8_t tail[4];
    Put32(tail, crc);
    Raw(tail, sizeof tail);
  }

 private:
  std::FILE* out_;
  const std::string& name_;
};

// The rows [first, last) of the picture, filtered, each at its place in
// `filtered` (Stride() + 1 bytes a row).
void FilterRows(const core::Bitmap& picture, int first, int last, std::uint8_t* filtered) {
  const std::size_t stride = picture.Stride();
  const std::size_t line = stride + 1;
  // PNG's pixels are red, green, blue; ours blue, green, red.
  std::vector<std::uint8_t> rgb(2 * stride);
  std::uint8_t* current = rgb.data();
  std::uint8_t* above = current + stride;
  auto to_rgb = [&](int y, std::uint8_t* out) {
    const std::uint8_t* in = picture.Data() + std::size_t(y) * stride;
    for (std::size_t i = 0; i < stride; i += 3) {
      out[i] = in[i + 2];
      out[i + 1] = in[i + 1];
      out[i + 2] = in[i];
    }
  };
  if (first > 0) to_rgb(first - 1, above);
  for (int y = first; y < last; ++y) {
    to_rgb(y, current);
    FilterRow(current, y > 0 ? above : nullptr, stride, filtered + std::size_t(y) * line);
    std::swap(current, above);
  }
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Compressor NewCompressor(int level) {
  Compressor compressor(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::bad_alloc();
  return compressor;
}

// One band's raw deflate stream, and what joining it to the next needs.
struct Band {
  runtime::ScratchBlock bytes;
  std::size_t size = 0;
  std::uint32_t adler = 1;
  std::size_t final_header_bit = 0;  // the final block's BFINAL bit
  int end_bits = 0;                  // bits of the last byte past the stream's end
  bool joinable = false;
};

// Finds where the band's final block starts and how many bits of its last
// byte are padding, by inflating it and stopping at every block boundary.
// False when the stream is not what libdeflate writes (it never is).
bool FindFinalBlock(Band& band) {
  z_stream inflater{};
  if (inflateInit2(&inflater, -15) != Z_OK) throw std::bad_alloc();
  struct Ender {
    z_stream* s;
    ~Ender() { inflateEnd(s); }
  } ender{&inflater};
  thread_local std::vector<unsigned char> sink(std::size_t(256) << 10);
  inflater.next_in = band.bytes.Data();
  inflater.avail_in = uInt(band.size);
  std::size_t block_start = 0;  // the first block's header is the stream's first bit
  int end_bits = -1;
  for (;;) {
    inflater.next_out = sink.data();
    inflater.avail_out = uInt(sink.size());
    const int status = inflate(&inflater, Z_BLOCK);
    const std::size_t consumed = band.size - inflater.avail_in;
    if (status == Z_STREAM_END) {
      // Every byte belongs to the stream, and the stop after the final
      // block told how much of the last one is padding (at the end itself
      // zlib has already dropped those bits).
      if (inflater.avail_in != 0 || end_bits < 0) return false;
      band.final_header_bit = block_start;
      band.end_bits = end_bits;
      return true;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) return false;
    if (status == Z_BUF_ERROR && inflater.avail_in == 0) return false;  // ended early
    // Stopped just after a block (fewer than 8 bits then wait unused): after
    // one that was not the final one, the next block's header starts here;
    // after the final one, this is the stream's end.
    if (inflater.data_type & 128) {
      const int unused = inflater.data_type & 7;
      if (inflater.data_type & 64)
        end_bits = consumed == band.size ? unused : -1;
      else
        block_start = consumed * 8 - std::size_t(unused);
    }
  }
}

// The zlib stream of `length` filtered bytes, deflated in bands on all cores.
// Returns its size in `stream`; false if a band could not be joined, and the
// caller deflates the whole in one call instead.
bool DeflateInBands(const unsigned char* filtered, std::size_t length, int level,
                    runtime::ScratchBlock& stream, std::size_t& stream_size) {
  const std::size_t count = (length + kDeflateBandBytes - 1) / kDeflateBandBytes;
  std::vector<Band> bands(count);
  auto band_begin = [&](std::size_t i) { return length / count * i; };
  auto band_end = [&](std::size_t i) { return i + 1 == count ? length : band_begin(i + 1); };
  runtime::ParallelFor(int(count), 1, 0, [&](int first, int last) {
    const Compressor compressor = NewCompressor(level);
    for (int i = first; i < last; ++i) {
      Band& band = bands[std::size_t(i)];
      const unsigned char* in = filtered + band_begin(std::size_t(i));
      const std::size_t in_size = band_end(std::size_t(i)) - band_begin(std::size_t(i));
      band.bytes =
          runtime::ScratchBlock(libdeflate_deflate_compress_bound(compressor.get(), in_size));
      band.size = libdeflate_deflate_compress(compressor.get(), in, in_size, band.bytes.Data(),
                                              band.bytes.Size());
      band.adler = libdeflate_adler32(1, in, in_size);
      band.joinable = band.size != 0 && (std::size_t(i) + 1 == count || FindFinalBlock(band));
    }
  });
  for (const Band& band : bands)
    if (!band.joinable) return false;

  // 2 bytes of zlib header; per band but the last, up to 5 bytes for the
  // empty stored block; 4 bytes of Adler-32.
  std::size_t bound = 2 + 4;
  for (const Band& band : bands) bound += band.size + 5;
  stream = runtime::ScratchBlock(bound);
  unsigned char* out = stream.Data();
  // Deflate with a 32 KiB window; the level field as libdeflate sets it.
  const unsigned level_field = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  out[0] = 0x78;
  out[1] = std::uint8_t(level_field << 6);
  out[1] = std::uint8_t(out[1] + (31 - (out[0] * 256u + out[1]) % 31) % 31);
  std::size_t at = 2;
  std::uint32_t adler = 1;
  std::size_t length_so_far = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Band& band = bands[i];
    std::memcpy(out + at, band.bytes.Data(), band.size);
    const std::size_t band_length = band_end(i) - band_begin(i);
    adler = i == 0 ? band.adler
                   : std::uint32_t(adler32_combine(adler, band.adler, z_off_t(band_length)));
    length_so_far += band_length;
    if (i + 1 < count) {
      out[at + band.final_header_bit / 8] &= std::uint8_t(~(1u << (band.final_header_bit % 8)));
      at += band.size;
      // An empty stored block: three zero bits after the stream's end, zeros
      // to the byte boundary, then LEN 0 and NLEN 0xFFFF. The three bits fit
      // in the last byte's padding when it has three or more.
      const int used = (8 - band.end_bits) % 8;
      if (used != 0) out[at - 1] &= std::uint8_t((1u << used) - 1);
      if (band.end_bits < 3) out[at++] = 0;
      const unsigned char stored[4] = {0x00, 0x00, 0xFF, 0xFF};
      std::memcpy(out + at, stored, 4);
      at += 4;
    } else {
      at += band.size;
    }
    band.bytes = runtime::ScratchBlock();
  }
  Put32(out + at, adler);
  stream_size = at + 4;
  return true;
}

}  // namespace

void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t bytes,
               std::uint8_t* out) {
  constexpr std::size_t kBpp = 3;
  // The first row has a row of zeros above it.
  thread_local std::vector<std::uint8_t> zeros;
  if (!previous) {
    if (zeros.size() < bytes) zeros.assign(bytes, 0);
    previous = zeros.data();
  }
  // One pass weighs all five filters; the branch-free body of its main loop
  // vectorises. A second writes the chosen one. a, b, c are the bytes to the
  // left, above and above-left (0 beyond the left edge).
  std::uint64_t sums[5] = {};
  auto weigh = [&](std::size_t i, int a, int b, int c) {
    const int x = row[i];
    const std::uint8_t filtered[5] = {std::uint8_t(x), std::uint8_t(x - a), std::uint8_t(x - b),
                                      std::uint8_t(x - ((a + b) >> 1)),
                                      std::uint8_t(x - Paeth(a, b, c))};
    for (int f = 0; f < 5; ++f) sums[f] += filtered[f] < 128 ? filtered[f] : 256 - filtered[f];
  };
  for (std::size_t i = 0; i < std::min(kBpp, bytes); ++i) weigh(i, 0, previous[i], 0);
  std::uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
  for (std::size_t i = kBpp; i < bytes; ++i) {
    const int x = row[i], a = row[i - kBpp], b = previous[i], c = previous[i - kBpp];
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    const std::uint8_t v[5] = {std::uint8_t(x), std::uint8_t(x - a), std::uint8_t(x - b),
                               std::uint8_t(x - ((a + b) >> 1)), std::uint8_t(x - predicted)};
    none += v[0] < 128 ? v[0] : 256 - v[0];
    sub += v[1] < 128 ? v[1] : 256 - v[1];
    up += v[2] < 128 ? v[2] : 256 - v[2];
    average += v[3] < 128 ? v[3] : 256 - v[3];
    paeth += v[4] < 128 ? v[4] : 256 - v[4];
  }
  sums[0] += none;
  sums[1] += sub;
  sums[2] += up;
  sums[3] += average;
  sums[4] += paeth;
  int best = 0;
  for (int f = 1; f < 5; ++f)
    if (sums[f] < sums[best]) best = f;
  out[0] = std::uint8_t(best);
  std::uint8_t* o = out + 1;
  // The edge bytes, then the rest without a test per byte.
  const std::size_t edge = std::min(kBpp, bytes);
  for (std::size_t i = 0; i < edge; ++i) {
    const int x = row[i], b = previous[i];
    const int edge_values[5] = {x, x, x - b, x - (b >> 1), x - Paeth(0, b, 0)};
    o[i] = std::uint8_t(edge_values[best]);
  }
  switch (best) {
    case 0:
      std::memcpy(o + edge, row + edge, bytes - edge);
      break;
    case 1:
      for (std::size_t i = kBpp; i < bytes; ++i) o[i] = std::uint8_t(row[i] - row[i - kBpp]);
      break;
    case 2:
      for (std::size_t i = kBpp; i < bytes; ++i) o[i] = std::uint8_t(row[i] - previous[i]);
      break;
    case 3:
      for (std::size_t i = kBpp; i < bytes; ++i)
        o[i] = std::uint8_t(row[i] - ((row[i - kBpp] + previous[i]) >> 1));
      break;
    default:
      for (std::size_t i = kBpp; i < bytes; ++i)
        o[i] = std::uint8_t(row[i] - Paeth(row[i - kBpp], previous[i], previous[i - kBpp]));
      break;
  }
}

void WritePng(const core::Bitmap& picture, std::FILE* out, const std::string& name, int level) {
  PngFile file(out, name);
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.Raw(kSignature, sizeof kSignature);
  std::uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0,
                             0, 8, 2, 0, 0, 0};  // 8-bit RGB, deflate, adaptive, no interlace
  Put32(header, std::uint32_t(picture.Width()));
  Put32(header + 4, std::uint32_t(picture.Height()));
  file.Chunk("IHDR", {{header, sizeof header}});

  const int height = picture.Height();
  const std::size_t line = picture.Stride() + 1;
  const std::size_t length = std::size_t(height) * line;
  runtime::ScratchBlock filtered, deflated;
  std::size_t deflated_size = 0;
  try {
    filtered = runtime::ScratchBlock(length);
    runtime::ParallelFor(
        height, int(std::max<std::size_t>(1, kBandBytes / line)), 0,
        [&](int first, int last) { FilterRows(picture, first, last, filtered.Data()); });
    if (length <= kDeflateBandBytes ||
        !DeflateInBands(filtered.Data(), length, level, deflated, deflated_size)) {
      const Compressor compressor = NewCompressor(level);
      deflated = runtime::ScratchBlock(libdeflate_zlib_compress_bound(compressor.get(), length));
      deflated_size = libdeflate_zlib_compress(compressor.get(), filtered.Data(), length,
                                               deflated.Data(), deflated.Size());
      // The bound holds for any input, so only a broken library gets here.
      if (deflated_size == 0) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc&) {
    throw core::OutOfMemoryError(core::msg::OutOfMemory());
  }
  filtered = runtime::ScratchBlock();
  for (std::size_t at = 0; at < deflated_size; at += kChunkBytes) {
    file.Chunk("IDAT", {{deflated.Data() + at, std::min(kChunkBytes, deflated_size - at)}});
  }
  file.Chunk("IEND", {});
}

}  // namespace orvane::io::detail
