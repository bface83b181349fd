// The PNG writer: 8-bit RGB, not interlaced, rows filtered as libpng
// filters them and deflated at the given level in bands of rows on all
// cores, the bands joined into one zlib stream.
//
// Deflate is the slow part of writing a PNG, and on one core a 4K result
// takes over a second. Each band is deflated on its own with the last 32 KiB
// of filtered data before it as its dictionary, so matches reach back across
// band edges as they would in one stream, and ends with a sync flush, which
// closes its last block on a byte boundary without ending the stream; the
// last band ends the stream. Concatenated behind one zlib header, the bands
// are one valid deflate stream, and their Adler-32 checksums combine into
// the stream's. The bands are fixed by the picture's width, so the file is
// the same on any number of cores.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "png_writer_internal.h"
#include "runtime/parallel.h"
#include "writers.h"

namespace orvane::io::detail {
namespace {

// Filtered bytes a band aims at: big enough that its sync flush and fresh
// start cost nothing measurable, small enough for a dozen bands or more on
// a 4K picture.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;
constexpr std::size_t kWindow = 32768;

inline int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

void Put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = std::uint8_t(v >> (8 * (3 - i)));
}

// Bytes every one of which is written before it is read: not cleared.
struct Scratch {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  void Reserve(std::size_t bytes) {
    if (bytes > size) {
      data.reset(new std::uint8_t[bytes]);
      size = bytes;
    }
  }
};

struct Piece {
  const std::uint8_t* data;
  std::size_t size;
};

class PngFile {
 public:
  PngFile(std::FILE* out, const std::string& name) : out_(out), name_(name) {}

  void Raw(const void* data, std::size_t size) {
    if (size && std::fwrite(data, 1, size, out_) != size) {
      throw core::FileError(core::msg::CannotCreateFile(name_, std::strerror(errno)));
    }
  }

  // A chunk whose data is the pieces one after another.
  void Chunk(const char* type, std::initializer_list<Piece> pieces) {
    std::size_t size = 0;
    for (const Piece& p : pieces) size += p.size;
    std::uint8_t head[8];
    Put32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    Raw(head, sizeof head);
    for (const Piece& p : pieces) {
      // crc32 takes at most 4 GiB at once; chunks here stay far below.
      if (p.size) crc = crc32(crc, p.data, uInt(p.size));
      Raw(p.data, p.size);
    }
    std::uint8_t tail[4];
    Put32(tail, std::uint32_t(crc));
    Raw(tail, sizeof tail);
  }

 private:
  std::FILE* out_;
  const std::string& name_;
};

// One band, filtered and deflated.
struct Band {
  Scratch deflated;
  std::size_t deflated_size = 0;
  uLong adler = 1;
  std::size_t length = 0;  // filtered bytes
  bool done = false;
};

// Filters and deflates rows [first, last) into `band`, using `filtered` for
// the filtered rows.
void DeflateBand(const core::Bitmap& picture, int level, int first, int last, Scratch& filtered,
                 Band& band) {
  const std::size_t stride = picture.Stride();
  const std::size_t line = stride + 1;
  const int height = picture.Height();
  auto row = [&](int y) { return picture.Data() + std::size_t(y) * stride; };

  // The rows before the band that fill the dictionary window, then the band.
  const int context_rows =
      first == 0 ? 0 : int(std::min<std::size_t>((kWindow + line - 1) / line, std::size_t(first)));
  const int from = first - context_rows;
  filtered.Reserve(std::size_t(last - from) * line);
  // PNG's pixels are red, green, blue; ours blue, green, red.
  Scratch rgb;
  rgb.Reserve(2 * stride);
  std::uint8_t* current = rgb.data.get();
  std::uint8_t* above = current + stride;
  auto to_rgb = [&](int y, std::uint8_t* out) {
    const std::uint8_t* in = row(y);
    for (std::size_t i = 0; i < stride; i += 3) {
      out[i] = in[i + 2];
      out[i + 1] = in[i + 1];
      out[i + 2] = in[i];
    }
  };
  if (from > 0) to_rgb(from - 1, above);
  for (int y = from; y < last; ++y) {
    to_rgb(y, current);
    FilterRow(current, y > 0 ? above : nullptr, stride,
              filtered.data.get() + std::size_t(y - from) * line);
    std::swap(current, above);
  }
  const std::uint8_t* data = filtered.data.get() + std::size_t(context_rows) * line;
  band.length = std::size_t(last - first) * line;

  // The default strategy, not libpng's Z_FILTERED: on photographs it is
  // both faster (a fifth less time) and smaller (about 1 %).
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  if (context_rows > 0) {
    const std::size_t dictionary = std::min(kWindow, std::size_t(context_rows) * line);
    deflateSetDictionary(&z, data - dictionary, uInt(dictionary));
  }
  band.deflated.Reserve(deflateBound(&z, uLong(band.length)) + 16);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(band.length);
  z.next_out = band.deflated.data.get();
  z.avail_out = uInt(band.deflated.size);
  const int status = deflate(&z, last == height ? Z_FINISH : Z_SYNC_FLUSH);
  const bool complete = last == height ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
  band.deflated_size = z.total_out;
  deflateEnd(&z);
  if (!complete) throw std::bad_alloc();
  band.adler = adler32(1, data, uInt(band.length));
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

void WritePngInBands(const core::Bitmap& picture, std::FILE* out, const std::string& name,
                     int level, int rows_per_band) {
  PngFile file(out, name);
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.Raw(kSignature, sizeof kSignature);
  std::uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0,
                             0, 8, 2, 0, 0, 0};  // 8-bit RGB, deflate, adaptive, no interlace
  Put32(header, std::uint32_t(picture.Width()));
  Put32(header + 4, std::uint32_t(picture.Height()));
  file.Chunk("IHDR", {{header, sizeof header}});

  const int height = picture.Height();
  const int bands = (height + rows_per_band - 1) / rows_per_band;
  std::vector<Band> done(static_cast<std::size_t>(bands));
  std::atomic<int> next{0};
  std::mutex writing;
  int written = 0;
  uLong adler = 1;
  // The zlib header: deflate with a 32 KiB window, the level's flag, and
  // the check bits that make the two bytes a multiple of 31.
  const int level_flag = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const int cmf = 0x78;
  int flg = level_flag << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  const std::uint8_t zlib_header[2] = {std::uint8_t(cmf), std::uint8_t(flg)};

  // Workers take bands in order; whoever finishes the band next in line
  // writes it and any finished ones after it, so only a few wait in memory.
  auto work = [&](int, int) {
    Scratch filtered;
    for (int b; (b = next.fetch_add(1)) < bands;) {
      Band band;
      try {
        DeflateBand(picture, level, b * rows_per_band, std::min(height, (b + 1) * rows_per_band),
                    filtered, band);
      } catch (...) {
        next = bands;  // the others stop at their next band
        throw;
      }
      std::lock_guard<std::mutex> lock(writing);
      done[std::size_t(b)] = std::move(band);
      done[std::size_t(b)].done = true;
      while (written < bands && done[std::size_t(written)].done) {
        Band& ready = done[std::size_t(written)];
        adler = adler32_combine(adler, ready.adler, z_off_t(ready.length));
        std::uint8_t trailer[4];
        Put32(trailer, std::uint32_t(adler));
        // The zlib header before the first band, the checksum after the last.
        try {
          file.Chunk("IDAT", {{zlib_header, written == 0 ? sizeof zlib_header : 0},
                              {ready.deflated.data.get(), ready.deflated_size},
                              {trailer, written == bands - 1 ? sizeof trailer : 0}});
        } catch (...) {
          next = bands;
          throw;
        }
        ready = Band();
        ++written;
      }
    }
  };
  try {
    runtime::ParallelFor(runtime::WorkerCount(), 1, 0, work);
  } catch (const std::bad_alloc&) {
    throw core::OutOfMemoryError(core::msg::OutOfMemory());
  }
  file.Chunk("IEND", {});
}

void WritePng(const core::Bitmap& picture, std::FILE* out, const std::string& name, int level) {
  const std::size_t line = picture.Stride() + 1;
  WritePngInBands(picture, out, name, level, int(std::max<std::size_t>(1, kBandBytes / line)));
}

}  // namespace orvane::io::detail
