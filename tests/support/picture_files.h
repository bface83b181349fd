// Picture files made in code for the tests of the readers and the CLI: JPEGs and PNGs with the
// settings and metadata a case needs (written with libjpeg and libpng, as
// cameras and editors write them), EXIF blocks, and a scratch folder.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "scoped_state.h"
#include "scratch_dir.h"
#include "test_support.h"

namespace orvane::testing {

using Bytes = std::vector<std::uint8_t>;

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Sets ORVANE_THREADS for the life of the object.
class Workers : public ScopedEnv {
 public:
  explicit Workers(int n) : ScopedEnv("ORVANE_THREADS", std::to_string(n)) {}
};

// Something like a photograph: smooth light with fine detail on it (of
// +-`detail` levels), so that every coefficient band of a JPEG carries data.
inline core::Bitmap Photo(int w, int h, std::uint32_t seed = 7, int detail_levels = 20) {
  core::Bitmap bmp(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int base = 40 + (x * 150) / std::max(w, 1) + (y * 50) / std::max(h, 1);
      const int detail = int(rng() % unsigned(2 * detail_levels + 1)) - detail_levels;
      p[x * 3] = std::uint8_t(std::clamp(base + detail, 0, 255));
      p[x * 3 + 1] = std::uint8_t(std::clamp(220 - base / 2 + detail, 0, 255));
      p[x * 3 + 2] = std::uint8_t(std::clamp((x ^ y) % 256 / 2 + 60 + detail, 0, 255));
    }
  }
  return bmp;
}

// ---- JPEG ----

struct JpegOptions {
  int components = 3;  // 1 grey, 3 colour, 4 CMYK (Adobe, inverted)
  int h_samp = 2;      // luminance sampling factors; chroma is 1 x 1
  int v_samp = 2;
  bool progressive = false;
  std::vector<jpeg_scan_info> script;  // a progression of our own; empty: libjpeg's
  int restart_rows = 0;
  int quality = 90;
  Bytes exif;  // an APP1 payload, "Exif\0\0" included
  Bytes icc;   // split into APP2 pieces of at most `icc_piece` bytes
  std::size_t icc_piece = 65519;
};

inline Bytes EncodeJpeg(const core::Bitmap& picture, const JpegOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(picture.Width());
  cinfo.image_height = JDIMENSION(picture.Height());
  cinfo.input_components = options.components;
  cinfo.in_color_space = options.components == 1   ? JCS_GRAYSCALE
                         : options.components == 4 ? JCS_CMYK
                                                   : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.components == 3) {
    cinfo.comp_info[0].h_samp_factor = options.h_samp;
    cinfo.comp_info[0].v_samp_factor = options.v_samp;
  }
  if (options.components == 4) cinfo.write_Adobe_marker = TRUE;
  if (options.progressive) jpeg_simple_progression(&cinfo);
  if (!options.script.empty()) {
    cinfo.scan_info = options.script.data();
    cinfo.num_scans = int(options.script.size());
  }
  cinfo.restart_in_rows = options.restart_rows;
  jpeg_start_compress(&cinfo, TRUE);
  if (!options.exif.empty())
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.exif.data(), unsigned(options.exif.size()));
  if (!options.icc.empty()) {
    const std::size_t pieces = (options.icc.size() + options.icc_piece - 1) / options.icc_piece;
    for (std::size_t i = 0; i < pieces; ++i) {
      Bytes segment = {'I',
                       'C',
                       'C',
                       '_',
                       'P',
                       'R',
                       'O',
                       'F',
                       'I',
                       'L',
                       'E',
                       0,
                       std::uint8_t(i + 1),
                       std::uint8_t(pieces)};
      const std::size_t from = i * options.icc_piece;
      const std::size_t to = std::min(options.icc.size(), from + options.icc_piece);
      segment.insert(segment.end(), options.icc.begin() + long(from),
                     options.icc.begin() + long(to));
      jpeg_write_marker(&cinfo, JPEG_APP0 + 2, segment.data(), unsigned(segment.size()));
    }
  }
  std::vector<std::uint8_t> row(std::size_t(picture.Width()) * std::size_t(options.components));
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* in = picture.ScanLine(int(cinfo.next_scanline));
    JSAMPROW out = row.data();
    if (options.components == 3) {
      out = const_cast<JSAMPROW>(in);
    } else {
      for (int x = 0; x < picture.Width(); ++x) {
        if (options.components == 1) {
          row[std::size_t(x)] = in[x * 3 + 1];
        } else {  // inverted CMYK, as Adobe's applications store it
          row[std::size_t(x) * 4 + 0] = in[x * 3 + 2];
          row[std::size_t(x) * 4 + 1] = in[x * 3 + 1];
          row[std::size_t(x) * 4 + 2] = in[x * 3 + 0];
          row[std::size_t(x) * 4 + 3] = std::uint8_t(255 - (x * 7 + int(cinfo.next_scanline)) % 64);
        }
      }
    }
    jpeg_write_scanlines(&cinfo, &out, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// ---- PNG ----

struct PngOptions {
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  bool interlaced = false;
  bool trns = false;  // a transparent colour (or palette alphas)
  Bytes icc;
  Bytes exif;  // TIFF structure without the "Exif\0\0" prefix
  bool exif_after_pixels = false;
  int level = -1;  // deflate level; -1 libpng's default
};

// Makes libpng write into `out`.
inline void WritePngInto(png_structp png, Bytes* out) {
  png_set_write_fn(
      png, out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
}

// A giflib writer that appends the file to `out`.
inline GifFileType* OpenGifInto(Bytes* out, int* error) {
  return EGifOpen(
      out,
      [](GifFileType* g, const GifByteType* data, int n) {
        auto* o = static_cast<Bytes*>(g->UserData);
        o->insert(o->end(), data, data + n);
        return n;
      },
      error);
}

// Samples of the PNG are derived from the picture's bytes, so that every
// colour type still shows its pattern: grey takes green, alpha is made up
// from position, 16 bits repeat the byte with a varying low byte.
inline Bytes EncodePng(const core::Bitmap& picture, const PngOptions& options) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  WritePngInto(png, &out);
  const int w = picture.Width(), h = picture.Height();
  if (options.level >= 0) png_set_compression_level(png, options.level);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), options.bit_depth, options.color_type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const bool palette = options.color_type == PNG_COLOR_TYPE_PALETTE;
  const int levels = 1 << std::min(options.bit_depth, 8);
  if (palette) {
    std::vector<png_color> colors(static_cast<std::size_t>(levels));
    std::vector<png_byte> alphas(static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) {
      colors[std::size_t(i)] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)};
      alphas[std::size_t(i)] = png_byte(i * 255 / std::max(levels - 1, 1));
    }
    png_set_PLTE(png, info, colors.data(), levels);
    if (options.trns) png_set_tRNS(png, info, alphas.data(), levels, nullptr);
  } else if (options.trns) {
    png_color_16 key{};
    key.red = key.green = key.blue = key.gray = png_uint_16((levels - 1) / 3);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (!options.exif.empty() && !options.exif_after_pixels) {
    png_set_eXIf_1(png, info, png_uint_32(options.exif.size()),
                   const_cast<png_bytep>(options.exif.data()));
  }
  png_write_info(png, info);
  if (!options.icc.empty()) {
    // Written by hand: libpng would refuse the damaged profiles some tests
    // need. (Before the pixels; not for palette pictures, whose PLTE it
    // must precede.)
    Bytes chunk = {'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    uLongf packed = compressBound(uLong(options.icc.size()));
    chunk.resize(chunk.size() + packed);
    compress2(chunk.data() + 9, &packed, options.icc.data(), uLong(options.icc.size()), 9);
    chunk.resize(9 + packed);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("iCCP"), chunk.data(), chunk.size());
  }
  const int channels = png_get_channels(png, info);
  const int bytes_per_sample = options.bit_depth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = picture.ScanLine(y);
    std::vector<png_byte>& row = rows[std::size_t(y)];
    row.assign(std::size_t(w) * std::size_t(channels) * std::size_t(bytes_per_sample) + 1, 0);
    for (int x = 0; x < w; ++x) {
      const int alpha = (x * 17 + y * 29) % 256;
      int samples[4];
      int n = 0;
      if (palette || options.color_type == PNG_COLOR_TYPE_GRAY ||
          options.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        samples[n++] = in[x * 3 + 1];
      } else {
        samples[n++] = in[x * 3 + 2];
        samples[n++] = in[x * 3 + 1];
        samples[n++] = in[x * 3];
      }
      if (options.color_type & PNG_COLOR_MASK_ALPHA) samples[n++] = alpha;
      for (int i = 0; i < n; ++i) {
        const std::size_t at = (std::size_t(x) * std::size_t(channels) + std::size_t(i));
        if (options.bit_depth == 16) {
          row[at * 2] = png_byte(samples[i]);
          row[at * 2 + 1] = png_byte((samples[i] * 7 + x) & 0xFF);
        } else if (options.bit_depth == 8) {
          row[at] = png_byte(samples[i]);
        } else {
          // Packed low bit depths: the sample's top bits.
          const int value = samples[i] >> (8 - options.bit_depth);
          const int per_byte = 8 / options.bit_depth;
          const int shift = 8 - options.bit_depth * (x % per_byte + 1);
          row[std::size_t(x / per_byte)] |= png_byte(value << shift);
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  if (!options.exif.empty() && options.exif_after_pixels) {
    png_infop end = png_create_info_struct(png);
    png_set_eXIf_1(png, end, png_uint_32(options.exif.size()),
                   const_cast<png_bytep>(options.exif.data()));
    png_write_end(png, end);
    png_destroy_info_struct(png, &end);
  } else {
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// A PNG signature and a header chunk declaring width x height, nothing more.
inline Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
  b.insert(b.end(), {8, 2, 0, 0, 0});
  const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + 12, 17));
  for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(crc >> (8 * i)));
  return b;
}

// ---- EXIF ----

// A little-endian TIFF structure whose first directory holds the given
// entries (tag, type, count, value or offset), with `extra` appended after
// it; `next` is the offset of the next directory (0: none).
struct ExifEntry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};
inline Bytes TiffBlock(const std::vector<ExifEntry>& entries, std::uint32_t next = 0,
                       const Bytes& extra = {}) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  put16(std::uint32_t(entries.size()));
  for (const ExifEntry& e : entries) {
    put16(e.tag);
    put16(e.type);
    put32(e.count);
    put32(e.value);
  }
  put32(next);
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

inline Bytes OrientationTiff(int value) {
  return TiffBlock({{0x0112, 3, 1, std::uint32_t(value)}});
}

// The block as a JPEG's APP1 carries it.
inline Bytes ExifPayload(const Bytes& tiff) {
  constexpr std::uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
  Bytes b(std::begin(kPrefix), std::end(kPrefix));
  // Reserved first: GCC 12 at -O3 wrongly warns of a copy out of bounds in the growing insert.
  b.reserve(b.size() + tiff.size());
  b.insert(b.end(), tiff.begin(), tiff.end());
  return b;
}

// Mean absolute difference of two pictures' channels.
inline double MeanDifference(const core::Bitmap& a, const core::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.ByteSize(); ++i)
    sum += std::abs(int(a.Data()[i]) - int(b.Data()[i]));
  return sum / double(a.ByteSize());
}

// Largest absolute difference of two pictures' channels.
inline int LargestDifference(const core::Bitmap& a, const core::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.ByteSize(); ++i)
    largest = std::max(largest, std::abs(int(a.Data()[i]) - int(b.Data()[i])));
  return largest;
}

}  // namespace orvane::testing
