// The TIFF reader: libtiff decoding the first directory. The layouts
// scanners, cameras, microscopes and image editors write (grey, grey with
// alpha, palette and RGB of any depth from 1 to 16 bits, with or without
// alpha, in strips or tiles, JPEG-coded YCbCr) are decoded a row or a tile at
// a time into the bitmap's rows; every other layout goes through libtiff's own
// RGBA conversion a band of rows at a time. Either way the memory beside the
// bitmap is a few rows or tiles, never a second picture. Transparency is
// composed over white, samples of other depths than 8 bits scaled to 8 with
// rounding (the largest value white), the file's orientation tag applied when
// asked for and an embedded ICC profile converted to sRGB, as for the other
// formats.
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "file_pieces_internal.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "qt_reader_internal.h"
#include "reader_internal.h"
#include "runtime/unique_fd.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

// The largest block libtiff may take at once, and the most a band of the
// RGBA conversion or a tile may hold: far above what any strip, tile or
// codec of a real file needs, far below what a file declaring one strip of
// gigabytes would make it take.
constexpr std::size_t kMaxLibraryBlock = kMaxReaderBlock;
constexpr std::size_t kMaxBandBytes = std::size_t(16) << 20;

// ---- libtiff over the bytes in memory, its complaints kept ----

// `length` bytes of the file from `offset`; false when it ends first.
bool ReadFileAt(int fd, void* out, std::size_t length, off_t offset) {
  std::vector<iovec> pieces{{out, length}};
  return ReadPiecesAt(fd, pieces, offset);
}

// The file: its bytes in memory, or (fd >= 0) the open file itself, read
// where libtiff asks, so that only the pieces being decoded are in memory.
struct TiffInput {
  const std::uint8_t* data = nullptr;
  int fd = -1;
  toff_t size = 0;
  toff_t position = 0;
  std::string error;  // libtiff's first error
};

tmsize_t ReadInput(thandle_t handle, void* out, tmsize_t length) {
  auto* input = static_cast<TiffInput*>(handle);
  if (length <= 0 || input->position >= input->size) return 0;
  const toff_t n = std::min<toff_t>(toff_t(length), input->size - input->position);
  if (input->fd < 0) {
    std::memcpy(out, input->data + input->position, std::size_t(n));
  } else if (!ReadFileAt(input->fd, out, std::size_t(n), off_t(input->position))) {
    return -1;
  }
  input->position += n;
  return tmsize_t(n);
}

tmsize_t WriteInput(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekInput(thandle_t handle, toff_t offset, int whence) {
  auto* input = static_cast<TiffInput*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = input->position;
  if (whence == SEEK_END) base = input->size;
  if (offset > ~toff_t(0) - base) return toff_t(-1);
  input->position = base + offset;
  return input->position;
}

int CloseInput(thandle_t) { return 0; }
toff_t InputSize(thandle_t handle) { return static_cast<TiffInput*>(handle)->size; }

// Bytes in memory are handed to libtiff as they are; a file is not mapped
// (a file cut short under the mapping would end the process).
int MapInput(thandle_t handle, void** base, toff_t* size) {
  auto* input = static_cast<TiffInput*>(handle);
  if (input->fd >= 0) return 0;
  *base = const_cast<std::uint8_t*>(input->data);
  *size = input->size;
  return 1;
}

void UnmapInput(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user_data, const char*, const char* format, va_list args) {
  auto* input = static_cast<TiffInput*>(user_data);
  if (input->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    // libtiff speaks English; a Japanese message gets its own words instead.
    input->error = msg::LibraryReason(text, msg::LibraryTask::Reading);
  }
  return 1;  // handled: libtiff prints nothing
}

int DropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct RgbaImageEnder {
  void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};
struct OptionsFreer {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

[[noreturn]] void Fail(const LoadContext& context, const std::string& reason) {
  throw core::GraphicError(msg::CannotReadPicture("TIFF", context.path, reason));
}

[[noreturn]] void FailWith(const LoadContext& context, const TiffInput& input) {
  Fail(context, input.error.empty() ? msg::PictureDataDamaged() : input.error);
}

// ---- samples into blue, green, red ----

// How the samples of a pixel read: the colour model, the bits of a sample,
// the samples of a pixel and which of them is alpha.
enum class Model { Gray, InvertedGray, Palette, Rgb };

struct Layout {
  Model model = Model::Rgb;
  int bits = 8;
  int samples = 3;             // per pixel, in one plane (contiguous), or 1 (separate)
  bool alpha = false;          // the sample after the colours is alpha
  bool premultiplied = false;  // ... and the colours are multiplied by it
  std::vector<std::array<std::uint8_t, 3>> table;  // palette: blue, green, red
};

inline unsigned Sample16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);  // libtiff hands 16-bit samples over in the machine's order
  return v;
}

// Sample `index` (0-based, counting samples across the row) of a row of
// `bits`-bit samples. Samples of 8 and 16 bits are whole bytes; the others
// are packed from the first byte's highest bit on, whatever the file's byte
// order.
inline unsigned Sample(const std::uint8_t* row, std::size_t index, int bits) {
  if (bits == 8) return row[index];
  if (bits == 16) return Sample16(row + 2 * index);
  const std::size_t first = index * std::size_t(bits);
  const std::uint8_t* p = row + first / 8;
  const int span = int(first % 8) + bits;  // bits to read from p on
  std::uint32_t v = 0;
  for (int i = 0; i < (span + 7) / 8; ++i) v = v << 8 | p[i];
  return (v >> ((span + 7) / 8 * 8 - span)) & ((1u << bits) - 1);
}

// A 16-bit value reduced to 8 bits, rounded.
inline int Reduce16(unsigned v) { return int((v * 255 + 32895) >> 16); }

// A sample of `bits` bits on 0..255, rounded: 0 stays 0, the largest value
// becomes 255.
inline int Scaled(unsigned v, int bits) {
  if (bits == 8) return int(v);
  if (bits == 16) return Reduce16(v);
  const unsigned max = (1u << bits) - 1;
  return int((v * 510 + max) / (2 * max));
}

// Colour c (0..255) with alpha a, whose colours are already multiplied by
// it, over white.
inline std::uint8_t PremultipliedOverWhite(int c, int a) {
  return std::uint8_t(std::min(255, c + 255 - a));
}

inline std::uint8_t Composed(const Layout& layout, int v, int a) {
  return !layout.alpha          ? std::uint8_t(v)
         : layout.premultiplied ? PremultipliedOverWhite(v, a)
                                : std::uint8_t(OverWhite(v, a));
}

// `count` pixels of a contiguous row (from its first pixel) into blue,
// green, red.
void ConvertPixels(const Layout& layout, const std::uint8_t* in, std::uint8_t* out, int count) {
  const std::size_t s = std::size_t(layout.samples);
  const int bits = layout.bits;
  if (layout.model == Model::Palette) {
    for (int x = 0; x < count; ++x, out += 3) {
      const unsigned index = Sample(in, std::size_t(x), bits);
      std::memcpy(out, layout.table[index].data(), 3);
    }
    return;
  }
  if (layout.model != Model::Rgb) {
    const bool invert = layout.model == Model::InvertedGray;
    for (int x = 0; x < count; ++x, out += 3) {
      int v = Scaled(Sample(in, std::size_t(x) * s, bits), bits);
      const int a = layout.alpha ? Scaled(Sample(in, std::size_t(x) * s + 1, bits), bits) : 255;
      if (invert) v = 255 - v;
      out[0] = out[1] = out[2] = Composed(layout, v, a);
    }
    return;
  }
  if (bits == 8) {
    for (int x = 0; x < count; ++x, in += s, out += 3) {
      if (!layout.alpha) {
        out[0] = in[2], out[1] = in[1], out[2] = in[0];
      } else {
        for (int c = 0; c < 3; ++c) out[c] = Composed(layout, in[2 - c], in[3]);
      }
    }
    return;
  }
  for (int x = 0; x < count; ++x, out += 3) {
    const std::size_t first = std::size_t(x) * s;
    const int a = layout.alpha ? Scaled(Sample(in, first + 3, bits), bits) : 255;
    for (int c = 0; c < 3; ++c)
      out[c] = Composed(layout, Scaled(Sample(in, first + std::size_t(2 - c), bits), bits), a);
  }
}

// One plane's samples of a row into channel `channel` (0 blue .. 2 red) of
// the bitmap's row.
void ConvertPlane(const Layout& layout, const std::uint8_t* in, std::uint8_t* out, int count,
                  int channel) {
  for (int x = 0; x < count; ++x)
    out[3 * x + channel] =
        std::uint8_t(Scaled(Sample(in, std::size_t(x), layout.bits), layout.bits));
}

// The layout libtiff can hand over sample by sample for us to convert;
// false for the rest, which its RGBA conversion reads.
bool ReadLayout(TIFF* tif, Layout& layout) {
  std::uint16_t photometric = 0, bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG;
  std::uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  if (format != SAMPLEFORMAT_UINT) return false;
  int colors = 0;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
      layout.model = Model::Gray, colors = 1;
      break;
    case PHOTOMETRIC_MINISWHITE:
      layout.model = Model::InvertedGray, colors = 1;
      break;
    case PHOTOMETRIC_PALETTE:
      layout.model = Model::Palette, colors = 1;
      break;
    case PHOTOMETRIC_RGB:
      layout.model = Model::Rgb, colors = 3;
      break;
    case PHOTOMETRIC_YCBCR:
      // JPEG-coded YCbCr, the commonest compressed TIFF, which the codec
      // turns into RGB rows for us.
      if (compression != COMPRESSION_JPEG || planar != PLANARCONFIG_CONTIG || bits != 8 ||
          samples != 3 || !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
        return false;
      }
      layout.model = Model::Rgb, colors = 3;
      break;
    default:
      return false;
  }
  if (samples < colors || bits < 1 || bits > 16) return false;
  if (layout.model == Model::Palette && samples != 1) return false;
  // The first extra sample is alpha when the file says so; others are
  // skipped over.
  std::uint16_t extra_count = 0;
  std::uint16_t* extra = nullptr;
  if (samples > colors && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) &&
      extra_count > 0 && extra && layout.model != Model::Palette) {
    layout.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
    layout.premultiplied = extra[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  if (planar == PLANARCONFIG_SEPARATE) {
    // Plane by plane into the bitmap's channels; alpha, which needs the
    // colours beside it, goes the other way.
    if (layout.alpha) return false;
    layout.samples = 1;
  } else {
    layout.samples = samples;
  }
  layout.bits = bits;
  if (layout.model == Model::Palette) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
    // libtiff's table has an entry for every index of the depth.
    const int entries = 1 << bits;
    // The high byte of each entry, as Qt's reader took it before; some
    // writers store 8-bit values in the 16-bit table, which are taken whole.
    bool eight_bit = true;
    for (int i = 0; i < entries; ++i) eight_bit &= red[i] < 256 && green[i] < 256 && blue[i] < 256;
    layout.table.resize(std::size_t(entries));
    for (int i = 0; i < entries; ++i) {
      const auto v = [&](std::uint16_t c) { return std::uint8_t(eight_bit ? c : c >> 8); };
      layout.table[std::size_t(i)] = {v(blue[i]), v(green[i]), v(red[i])};
    }
  }
  return true;
}

// ---- the three ways of reading ----

void ReadScanlines(TIFF* tif, const Layout& layout, RowWriter& writer, int width, int height,
                   bool separate, const LoadContext& context, const TiffInput& input) {
  // A row's size is the width times the samples of a pixel, both the file's
  // say: held to the limit before it is taken.
  const tmsize_t line_bytes = TIFFScanlineSize(tif);
  if (line_bytes <= 0) FailWith(context, input);
  CheckReaderBlock(context, "TIFF", std::uint64_t(line_bytes));
  std::vector<std::uint8_t> line(static_cast<std::size_t>(line_bytes));
  const DecodeDeadline deadline(context, "TIFF");
  if (!separate) {
    for (int y = 0; y < height; ++y) {
      if (y % 64 == 0) deadline.Check();
      if (TIFFReadScanline(tif, line.data(), std::uint32_t(y), 0) < 0) FailWith(context, input);
      ConvertPixels(layout, line.data(), writer.Begin(y, 1)[0], width);
      writer.End(1);
    }
    return;
  }
  // Each plane in turn into its channel of rows that stay in place.
  std::uint8_t* const* rows = writer.Begin(0, height);
  for (int plane = 0; plane < 3; ++plane) {
    for (int y = 0; y < height; ++y) {
      if (y % 64 == 0) deadline.Check();
      if (TIFFReadScanline(tif, line.data(), std::uint32_t(y), std::uint16_t(plane)) < 0)
        FailWith(context, input);
      ConvertPlane(layout, line.data(), rows[y], width, 2 - plane);
    }
  }
  writer.End(height);
}

void ReadTiles(TIFF* tif, const Layout& layout, RowWriter& writer, int width, int height,
               const LoadContext& context, const TiffInput& input) {
  std::uint32_t tile_w = 0, tile_h = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_w);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_h);
  const tmsize_t tile_bytes = TIFFTileSize(tif);
  const tmsize_t row_bytes = TIFFTileRowSize(tif);
  if (tile_w == 0 || tile_h == 0 || tile_bytes <= 0 || row_bytes <= 0) FailWith(context, input);
  CheckReaderBlock(context, "TIFF", std::uint64_t(tile_bytes));
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_bytes));
  const DecodeDeadline deadline(context, "TIFF");
  for (std::uint32_t top = 0; top < std::uint32_t(height); top += tile_h) {
    const int rows = int(std::min<std::uint32_t>(tile_h, std::uint32_t(height) - top));
    std::uint8_t* const* out = writer.Begin(int(top), rows);
    for (std::uint32_t left = 0; left < std::uint32_t(width); left += tile_w) {
      deadline.Check();
      if (TIFFReadTile(tif, tile.data(), left, top, 0, 0) < 0) FailWith(context, input);
      const int count = int(std::min<std::uint32_t>(tile_w, std::uint32_t(width) - left));
      for (int y = 0; y < rows; ++y)
        ConvertPixels(layout, tile.data() + std::size_t(row_bytes) * std::size_t(y),
                      out[y] + std::size_t(left) * 3, count);
    }
    writer.End(rows);
  }
}

// RGBA pixels of libtiff's conversion (alpha multiplied in) as blue, green, red over white.
void RgbaToBgr(const std::uint32_t* in, std::uint8_t* out, int count) {
  for (int x = 0; x < count; ++x, out += 3) {
    const std::uint32_t p = in[x];
    const int a = int(TIFFGetA(p));
    out[0] = PremultipliedOverWhite(int(TIFFGetB(p)), a);
    out[1] = PremultipliedOverWhite(int(TIFFGetG(p)), a);
    out[2] = PremultipliedOverWhite(int(TIFFGetR(p)), a);
  }
}

// libtiff's own conversion to 8-bit red, green, blue, alpha, in the order stored. Tiles are
// converted one at a time, a row of tiles into the picture before the next: the conversion
// decodes every tile its rectangle touches, so a band of rows shorter than the tiles (tiles of
// 16 x 4096 in bands of 64 rows) would decode each tile again for every band. Strips go in bands
// of whole strips, unless they are too tall to hold.
void ReadThroughRgba(TIFF* tif, RowWriter& writer, int width, int height,
                     const LoadContext& context, TiffInput& input) {
  char why[1024] = "";
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&image, tif, 1, why)) {
    Fail(context, input.error.empty() ? std::string(why) : input.error);
  }
  const std::unique_ptr<TIFFRGBAImage, RgbaImageEnder> ender(&image);
  // The rows as stored: the orientation is the writer's to apply.
  image.req_orientation = ORIENTATION_TOPLEFT;
  image.orientation = ORIENTATION_TOPLEFT;
  const DecodeDeadline deadline(context, "TIFF");
  bool ok = true;
  if (TIFFIsTiled(tif)) {
    std::uint32_t tile_w = 0, tile_h = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_w);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_h);
    if (tile_w == 0 || tile_h == 0) FailWith(context, input);
    const int columns = int(std::min<std::uint32_t>(tile_w, std::uint32_t(width)));
    const int tall = int(std::min<std::uint32_t>(tile_h, std::uint32_t(height)));
    CheckReaderBlock(context, "TIFF", std::uint64_t(columns) * std::uint64_t(tall) * 4);
    std::vector<std::uint32_t> raster(std::size_t(columns) * std::size_t(tall));
    for (std::uint32_t top = 0; ok && top < std::uint32_t(height); top += tile_h) {
      const int rows = int(std::min<std::uint32_t>(tile_h, std::uint32_t(height) - top));
      std::uint8_t* const* out = writer.Begin(int(top), rows);
      for (std::uint32_t left = 0; left < std::uint32_t(width); left += tile_w) {
        deadline.Check();
        const int count = int(std::min<std::uint32_t>(tile_w, std::uint32_t(width) - left));
        image.row_offset = int(top);
        image.col_offset = int(left);
        ok =
            TIFFRGBAImageGet(&image, raster.data(), std::uint32_t(count), std::uint32_t(rows)) != 0;
        if (!ok) break;
        for (int y = 0; y < rows; ++y)
          RgbaToBgr(raster.data() + std::size_t(count) * std::size_t(y), out[y] + left * 3, count);
      }
      writer.End(rows);
    }
    if (!ok) FailWith(context, input);
    return;
  }
  std::uint32_t unit = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
  const std::size_t row_bytes = std::size_t(width) * 4;
  const int most = int(std::max<std::size_t>(1, kMaxBandBytes / row_bytes));
  const int band = std::max(1, int(std::min<std::uint32_t>(unit ? unit : 1, std::uint32_t(most))));
  std::vector<std::uint32_t> raster(std::size_t(width) * std::size_t(std::min(band, height)));
  for (int top = 0; top < height; top += band) {
    const int rows = std::min(band, height - top);
    deadline.Check();
    image.row_offset = top;
    image.col_offset = 0;
    ok = TIFFRGBAImageGet(&image, raster.data(), std::uint32_t(width), std::uint32_t(rows)) != 0;
    if (!ok) break;
    std::uint8_t* const* out = writer.Begin(top, rows);
    for (int y = 0; y < rows; ++y)
      RgbaToBgr(raster.data() + std::size_t(width) * std::size_t(y), out[y], width);
    writer.End(rows);
  }
  if (!ok) FailWith(context, input);
}

std::unique_ptr<ColorConverter> ProfileConverter(TIFF* tif, const Layout& layout,
                                                 const LoadContext& context) {
  std::uint32_t size = 0;
  void* data = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) || !data || size == 0) return nullptr;
  std::string problem;
  std::unique_ptr<ColorConverter> converter;
  if (size > kMaxProfileBytes) {
    problem = msg::ProfileTooLarge(kMaxProfileBytes);
  } else {
    const PixelModel model = layout.model == Model::Rgb || layout.model == Model::Palette
                                 ? PixelModel::Rgb
                                 : PixelModel::Gray;
    converter =
        ColorConverter::Create(static_cast<const std::uint8_t*>(data), size, model, problem);
  }
  if (!problem.empty()) context.Warn(msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

core::Picture ReadFrom(TiffInput& input, const LoadContext& context) {
  const std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
  if (!options) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxLibraryBlock));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &input);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, &input);
  const std::unique_ptr<TIFF, TiffCloser> tif(
      TIFFClientOpenExt("TIFF", "r", &input, ReadInput, WriteInput, SeekInput, CloseInput,
                        InputSize, MapInput, UnmapInput, options.get()));
  if (!tif) FailWith(context, input);
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
    Fail(context, msg::PictureSizeUnknown());
  }
  CheckDeclaredSize(context, width, height);
  if (width == 0 || height == 0) Fail(context, msg::PictureHasNoPixels());

  std::uint16_t stored_orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &stored_orientation);
  const Orientation orientation =
      context.options.auto_orient && stored_orientation >= 1 && stored_orientation <= 8
          ? Orientation(stored_orientation)
          : Orientation::Normal;

  Layout layout;
  const bool own = ReadLayout(tif.get(), layout);
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  const bool separate = planar == PLANARCONFIG_SEPARATE && layout.model == Model::Rgb;
  const bool tiled = TIFFIsTiled(tif.get());
  // Planes revisit every row, which rows turned into columns cannot; tiles
  // of separate planes are rare enough for libtiff's conversion.
  const bool rows_stay = !separate || !SwapsSides(orientation);
  const bool direct = own && rows_stay && !(tiled && separate);

  const std::unique_ptr<ColorConverter> converter =
      direct ? ProfileConverter(tif.get(), layout, context) : nullptr;
  UprightPicture picture(int(width), int(height), orientation, converter.get());
  RowWriter writer(picture);
  if (!direct) {
    ReadThroughRgba(tif.get(), writer, int(width), int(height), context, input);
  } else if (tiled) {
    ReadTiles(tif.get(), layout, writer, int(width), int(height), context, input);
  } else {
    ReadScanlines(tif.get(), layout, writer, int(width), int(height), separate, context, input);
  }
  writer.Flush();
  core::Picture result;
  result.kind = core::GraphicClass::Other;
  result.image = picture.Take();
  return result;
}

}  // namespace

core::Picture ReadTiff(const FileBytes& file, const LoadContext& context) {
  TiffInput input;
  input.data = file.Data();
  input.size = file.Size();
  return ReadFrom(input, context);
}

core::Picture ReadTiffInPlace(const std::string& path, const LoadContext& context) {
  struct stat info {};
  const runtime::UniqueFd fd = OpenPictureFile(path, info);
  std::uint8_t head[4];
  if (!ReadFileAt(fd.Get(), head, sizeof head, 0) || !IsTiffSignature(head, sizeof head)) return {};
  TiffInput input;
  input.fd = fd.Get();
  input.size = toff_t(info.st_size);
  CheckTiffHeader(
      [&](std::uint64_t offset, std::size_t length, std::uint8_t* out) {
        return offset <= input.size && input.size - offset >= length &&
               ReadFileAt(input.fd, out, length, off_t(offset));
      },
      input.size, context);
  return ReadFrom(input, context);
}

void CheckTiffHeader(const ReadBytesAt& read, std::uint64_t size, const LoadContext& context) {
  std::uint8_t head[16];
  if (size < 8 || !read(0, 8, head)) RefusePicture("TIFF", context, msg::PictureFileEndsEarly());
  const bool little = head[0] == 'I';
  const auto u16 = [&](const std::uint8_t* p) { return little ? Le16(p) : Be16(p); };
  const auto u32 = [&](const std::uint8_t* p) { return little ? Le32(p) : Be32(p); };
  const auto u64 = [&](const std::uint8_t* p) { return little ? Le64(p) : Be64(p); };
  // Classic TIFF: 32-bit offsets, 12-byte entries; BigTIFF: 64-bit offsets,
  // 20-byte entries. The picture is the first directory's.
  const bool big = u16(head + 2) == 43;
  if (big && (size < 16 || !read(0, 16, head)))
    RefusePicture("TIFF", context, msg::PictureFileEndsEarly());
  const std::uint64_t directory = big ? u64(head + 8) : u32(head + 4);
  const std::size_t count_bytes = big ? 8 : 2, entry_bytes = big ? 20 : 12;
  std::uint8_t count_field[8];
  if (directory > size || size - directory < count_bytes ||
      !read(directory, count_bytes, count_field)) {
    RefusePicture("TIFF", context, msg::PictureFileEndsEarly());
  }
  const std::uint64_t count = big ? u64(count_field) : u16(count_field);
  if (count > (size - directory - count_bytes) / entry_bytes) {
    RefusePicture("TIFF", context, msg::PictureFileEndsEarly());
  }
  long long width = -1, height = -1;
  // The entries a block at a time: a BigTIFF directory may be as long as the file.
  constexpr std::uint64_t kBlockEntries = 1024;
  std::vector<std::uint8_t> block(std::size_t(std::min(count, kBlockEntries)) * entry_bytes);
  for (std::uint64_t first = 0; first < count; first += kBlockEntries) {
    const std::size_t n = std::size_t(std::min(kBlockEntries, count - first));
    if (!read(directory + count_bytes + first * entry_bytes, n * entry_bytes, block.data()))
      RefusePicture("TIFF", context, msg::PictureFileEndsEarly());
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* entry = block.data() + i * entry_bytes;
      const std::uint32_t tag = u16(entry);
      if (tag != 256 && tag != 257) continue;
      // A SHORT or LONG (or, in BigTIFF, LONG8) value, stored in the entry.
      const std::uint32_t type = u16(entry + 2);
      const std::uint8_t* value = entry + (big ? 12 : 8);
      long long v = -1;
      if (type == 3) {
        v = u16(value);
      } else if (type == 4) {
        v = u32(value);
      } else if (type == 16 && big) {
        // Far beyond any limit, and still a number the check can multiply.
        v = (long long)std::min<std::uint64_t>(u64(value), 1ULL << 40);
      }
      (tag == 256 ? width : height) = v;
    }
  }
  if (width < 0 || height < 0) RefusePicture("TIFF", context, msg::PictureSizeUnknown());
  CheckDeclaredSize(context, width, height);
}

void CheckTiffHeader(const FileBytes& file, const LoadContext& context) {
  CheckTiffHeader(
      [&](std::uint64_t offset, std::size_t length, std::uint8_t* out) {
        if (offset > file.Size() || file.Size() - offset < length) return false;
        std::memcpy(out, file.Data() + offset, length);
        return true;
      },
      file.Size(), context);
}

// libtiff's strips and tiles are held to kMaxReaderBlock beside the bitmap.
const PictureFormat kTiffFormat{"TIFF",          {"tif", "tiff"}, core::GraphicClass::Other,
                                IsTiffSignature, CheckTiffHeader, ReadTiff,
                                ReadTiffInPlace, nullptr,         1.2};

}  // namespace orvane::io::detail
