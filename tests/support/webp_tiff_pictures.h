// WebP and TIFF files made in code for the tests and the fuzz seeds: WebP
// written with libwebp's encoder (and its muxer, for animations and ICC
// profiles), TIFF with libtiff, in whatever layout a case names, its samples
// given by a function.
#pragma once

#include <sys/mman.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/bitmap.h"
#include "phone_pictures.h"

namespace orvane::testing {

struct WebpOptions {
  bool lossless = true;
  int quality = 90;                // lossy only
  bool alpha = false;              // TestAlpha as the alpha
  std::vector<std::uint8_t> icc;   // an ICCP chunk
  std::vector<std::uint8_t> exif;  // an EXIF chunk's content
};

// The WebP file with an ICCP and an EXIF chunk (each when not empty), in the
// extended layout the muxer writes; empty when the muxer fails.
inline std::vector<std::uint8_t> AddWebpChunks(const std::vector<std::uint8_t>& file,
                                               const std::vector<std::uint8_t>& icc,
                                               const std::vector<std::uint8_t>& exif) {
  const WebPData whole{file.data(), file.size()};
  WebPMux* mux = WebPMuxCreate(&whole, 1);
  bool ok = mux != nullptr;
  const WebPData profile{icc.data(), icc.size()};
  const WebPData metadata{exif.data(), exif.size()};
  if (ok && !icc.empty()) ok = WebPMuxSetChunk(mux, "ICCP", &profile, 1) == WEBP_MUX_OK;
  if (ok && !exif.empty()) ok = WebPMuxSetChunk(mux, "EXIF", &metadata, 1) == WEBP_MUX_OK;
  WebPData assembled{nullptr, 0};
  std::vector<std::uint8_t> out;
  if (ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK)
    out.assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

// One frame's bitstream (a bare VP8 or VP8L file) of the picture; empty when
// encoding fails.
inline std::vector<std::uint8_t> EncodeWebp(const core::Bitmap& picture,
                                            const WebpOptions& options = {}) {
  const int w = picture.Width(), h = picture.Height();
  std::vector<std::uint8_t> bgra(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &bgra[(std::size_t(y) * w + x) * 4];
      std::memcpy(p, picture.ScanLine(y) + 3 * x, 3);
      p[3] = options.alpha ? TestAlpha(x, y) : 255;
    }
  WebPConfig config;
  WebPPicture pic;
  if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) return {};
  config.lossless = options.lossless;
  config.quality = float(options.quality);
  config.exact = 1;  // keep the colour of transparent pixels
  pic.use_argb = 1;
  pic.width = w;
  pic.height = h;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &writer;
  std::vector<std::uint8_t> out;
  if (WebPPictureImportBGRA(&pic, bgra.data(), w * 4) && WebPEncode(&config, &pic))
    out.assign(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&pic);
  WebPMemoryWriterClear(&writer);
  if (out.empty() || (options.icc.empty() && options.exif.empty())) return out;
  return AddWebpChunks(out, options.icc, options.exif);
}

// An animation on a canvas of the given size, its frames (bare bitstreams
// from EncodeWebp) placed at the given even offsets.
struct WebpFrame {
  std::vector<std::uint8_t> bitstream;
  int x = 0, y = 0;
};
inline std::vector<std::uint8_t> EncodeWebpAnimation(int canvas_w, int canvas_h,
                                                     const std::vector<WebpFrame>& frames) {
  WebPMux* mux = WebPMuxNew();
  bool ok = WebPMuxSetCanvasSize(mux, canvas_w, canvas_h) == WEBP_MUX_OK;
  const WebPMuxAnimParams params{0xFFFFFFFF, 0};
  ok = ok && WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
  for (const WebpFrame& frame : frames) {
    WebPMuxFrameInfo info{};
    info.bitstream = {frame.bitstream.data(), frame.bitstream.size()};
    info.x_offset = frame.x;
    info.y_offset = frame.y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    ok = ok && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
  }
  WebPData assembled{nullptr, 0};
  std::vector<std::uint8_t> out;
  if (ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK)
    out.assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

struct TiffOptions {
  int width = 0, height = 0;
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  int samples = 3;  // per pixel, colours first
  int bits = 8;
  std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;  // what samples after the colours are
  bool planar = false;
  int tile = 0;            // tile side (a multiple of 16); 0: strips
  int rows_per_strip = 0;  // 0: libtiff's choice
  std::uint16_t compression = COMPRESSION_NONE;
  int orientation = 1;
  std::vector<std::uint16_t> colormap;  // palette: red, then green, then blue entries
  std::vector<std::uint8_t> icc;
  int pages = 1;  // further pages hold the same samples, inverted
};

// A TIFF whose sample s of pixel (x, y) is sample(x, y, s), in the layout
// the options give; empty when libtiff refuses to write it.
inline std::vector<std::uint8_t> EncodeTiff(const TiffOptions& o,
                                            const std::function<unsigned(int, int, int)>& sample) {
  const int fd = memfd_create("tiff", 0);
  if (fd < 0) return {};
  const int keep = dup(fd);
  TIFF* tif = TIFFFdOpen(fd, "memory", "w");
  bool ok = tif != nullptr;
  const unsigned max = (1u << o.bits) - 1;
  for (int page = 0; ok && page < o.pages; ++page) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(o.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(o.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(o.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(o.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, o.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, o.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, o.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, std::uint16_t(o.orientation));
    const int colors = o.photometric == PHOTOMETRIC_RGB         ? 3
                       : o.photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                : 1;
    if (o.samples > colors) {
      std::vector<std::uint16_t> extras(std::size_t(o.samples - colors), EXTRASAMPLE_UNSPECIFIED);
      extras[0] = o.extra;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(extras.size()), extras.data());
    }
    if (!o.colormap.empty()) {
      const std::size_t n = o.colormap.size() / 3;
      TIFFSetField(tif, TIFFTAG_COLORMAP, o.colormap.data(), o.colormap.data() + n,
                   o.colormap.data() + 2 * n);
    }
    if (!o.icc.empty())
      TIFFSetField(tif, TIFFTAG_ICCPROFILE, std::uint32_t(o.icc.size()), o.icc.data());
    if (o.pages > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    const auto value = [&](int x, int y, int s) {
      const unsigned v = sample(x, y, s) & max;
      return page == 0 ? v : max - v;
    };
    // Writes the samples of plane `plane` (or all, -1) of rows [top, top + rows) and columns
    // [left, left + cols) into `out`, rows padded to whole bytes.
    const auto pack = [&](std::vector<std::uint8_t>& out, int left, int cols, int top, int rows,
                          int plane) {
      const int per_pixel = plane < 0 ? o.samples : 1;
      const std::size_t row_bytes = (std::size_t(cols) * per_pixel * o.bits + 7) / 8;
      out.assign(row_bytes * rows, 0);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
          for (int s = 0; s < per_pixel; ++s) {
            const int px = left + x, py = top + y;
            const unsigned v =
                px < o.width && py < o.height ? value(px, py, plane < 0 ? s : plane) : 0;
            const std::size_t index = std::size_t(x) * per_pixel + s;
            std::uint8_t* row = out.data() + row_bytes * y;
            if (o.bits == 16) {
              const std::uint16_t v16 = std::uint16_t(v);
              std::memcpy(row + 2 * index, &v16, 2);
            } else if (o.bits == 8) {
              row[index] = std::uint8_t(v);
            } else {
              // Packed from the first byte's highest bit on, across bytes.
              const std::size_t bit = index * o.bits;
              for (int b = 0; b < o.bits; ++b)
                if ((v >> (o.bits - 1 - b)) & 1)
                  row[(bit + b) / 8] |= std::uint8_t(0x80 >> ((bit + b) % 8));
            }
          }
    };
    const int planes = o.planar ? o.samples : 1;
    std::vector<std::uint8_t> buffer;
    if (o.tile > 0) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, std::uint32_t(o.tile));
      TIFFSetField(tif, TIFFTAG_TILELENGTH, std::uint32_t(o.tile));
      for (int p = 0; p < planes; ++p)
        for (int top = 0; top < o.height; top += o.tile)
          for (int left = 0; left < o.width; left += o.tile) {
            pack(buffer, left, o.tile, top, o.tile, o.planar ? p : -1);
            ok = ok && TIFFWriteTile(tif, buffer.data(), std::uint32_t(left), std::uint32_t(top), 0,
                                     std::uint16_t(p)) >= 0;
          }
    } else {
      TIFFSetField(
          tif, TIFFTAG_ROWSPERSTRIP,
          o.rows_per_strip > 0 ? std::uint32_t(o.rows_per_strip) : TIFFDefaultStripSize(tif, 0));
      for (int p = 0; p < planes; ++p)
        for (int y = 0; y < o.height; ++y) {
          pack(buffer, 0, o.width, y, 1, o.planar ? p : -1);
          ok = ok && TIFFWriteScanline(tif, buffer.data(), std::uint32_t(y), std::uint16_t(p)) >= 0;
        }
    }
    ok = ok && TIFFWriteDirectory(tif);
  }
  if (tif) TIFFClose(tif);  // closes fd
  std::vector<std::uint8_t> out;
  if (ok) {
    const off_t size = lseek(keep, 0, SEEK_END);
    out.resize(std::size_t(size));
    ok = size > 0 && pread(keep, out.data(), out.size(), 0) == ssize_t(size);
  }
  close(keep);
  if (!ok) out.clear();
  return out;
}

}  // namespace orvane::testing
