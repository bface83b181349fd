// Writes the hostile picture files the readers are hardened against, each a few kilobytes to a
// few megabytes that once cost seconds to minutes or gigabytes, into one folder:
//   heic-sps-in-second-extent.heic  a parameter set of 65530 x 65530 in an item's second extent
//   heic-65280-items.heic           65 280 items beside one small picture
//   heic-one-tile-65280-times.heic  a grid naming one tile 65 280 times
//   heic-19881-tiles-cut.heic       a grid of 141 x 141 tiles, the last cut short
//   jxl-400-frames-cut.jxl          400 frames shown for no time, the last 4 bytes cut
//   tiff-cmyk-jpeg-tiles.tif        CMYK in JPEG-coded tiles of 16 x 4096 (and a deflated twin)
//   bmp-top-down-rle.bmp            a run-length BMP of 16384 x 16384 said to run top-down
//
// Usage: make_hostile FOLDER
#include <jxl/encode.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "heic_grid.h"
#include "phone_pictures.h"
#include "picture_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Write(const std::string& path, const Bytes& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out && std::fclose(out) != 0) return false;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}

// 400 frames of 512 x 512 shown for no time (lossy, each a flat colour), the last shown for a
// tenth of a second; libjxl composes them all into the first picture.
Bytes ManyFramesJxl() {
  constexpr int kSide = 512, kFrames = 400;
  Bytes out;
  JxlEncoder* encoder = JxlEncoderCreate(nullptr);
  if (!encoder) return out;
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = info.ysize = kSide;
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.have_animation = JXL_TRUE;
  info.animation.tps_numerator = 10;
  info.animation.tps_denominator = 1;
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
  bool ok = JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS &&
            JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
  ok = ok && JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1) ==
                 JXL_ENC_SUCCESS;
  const JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  Bytes pixels(std::size_t(kSide) * kSide * 3);
  for (int frame = 0; ok && frame < kFrames; ++frame) {
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = std::uint8_t(frame * 7 + int(i % 3) * 50);
    JxlFrameHeader header;
    JxlEncoderInitFrameHeader(&header);
    header.duration = frame + 1 == kFrames ? 1 : 0;
    ok =
        JxlEncoderSetFrameHeader(settings, &header) == JXL_ENC_SUCCESS &&
        JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) == JXL_ENC_SUCCESS;
  }
  JxlEncoderCloseInput(encoder);
  if (ok) out = orvane::testing::DrainJxlEncoder(encoder);
  JxlEncoderDestroy(encoder);
  if (out.size() > 4) out.resize(out.size() - 4);
  return out;
}

// CMYK of 8192 x 4096 in tiles of 16 x 4096, a smooth ramp, coded as asked.
bool TallTileCmykTiff(const std::string& path, int compression) {
  constexpr std::uint32_t kWidth = 8192, kHeight = 4096, kTileWidth = 16;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTileWidth);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, kHeight);
  Bytes tile(std::size_t(kTileWidth) * kHeight * 4);
  bool ok = true;
  for (std::uint32_t left = 0; ok && left < kWidth; left += kTileWidth) {
    for (std::uint32_t y = 0; y < kHeight; ++y)
      for (std::uint32_t x = 0; x < kTileWidth; ++x)
        for (std::uint32_t c = 0; c < 4; ++c)
          tile[(std::size_t(y) * kTileWidth + x) * 4 + c] =
              std::uint8_t((left + x) / 32 + y / 16 * (c + 1));
    ok = TIFFWriteTile(tif, tile.data(), left, 0, 0, 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

// An RLE8 BMP of 16384 x 16384 said to run top-down: one run, the end of the picture.
Bytes TopDownRleBmp() {
  Bytes b(14 + 40 + 8, 0);
  const auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  le32(2, std::uint32_t(b.size() + 4));
  le32(10, std::uint32_t(b.size()));
  le32(14, 40);
  le32(18, 16384);
  le32(22, std::uint32_t(-16384));
  b[26] = 1, b[28] = 8, b[30] = 1;
  le32(46, 2);
  b.insert(b.end(), {8, 1, 0, 1});
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  namespace t = orvane::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  t::HeifOptions options;
  options.parameters = {{"x265:wpp", "0"}};
  const t::HeicTile tile = t::EncodeHeicTile(t::Photo(64, 64, 5), 0, 0, 64, 64, options);
  if (tile.data.empty()) {
    std::fprintf(stderr, "x265 refused to code the tile\n");
    return 1;
  }
  t::HostileHeic second_extent;
  second_extent.second_extent = true;
  t::HostileHeic many_items;
  many_items.idle_items = 65280 - 1;
  t::HostileHeic one_tile;
  one_tile.grid_rows = 255;
  one_tile.grid_columns = 256;
  // 141 x 141 distinct tiles, the last cut in half.
  t::GridLayout layout;
  layout.rows = layout.columns = 141;
  layout.tile_width = layout.tile_height = 64;
  layout.width = layout.height = 141 * 64;
  Bytes many_tiles = t::AssembleHeicGrid(layout, std::vector<t::HeicTile>(141 * 141, tile));
  many_tiles.resize(many_tiles.size() - tile.data.size() / 2);

  bool ok =
      Write(folder + "heic-sps-in-second-extent.heic", t::MakeHostileHeic(tile, second_extent)) &&
      Write(folder + "heic-65280-items.heic", t::MakeHostileHeic(tile, many_items)) &&
      Write(folder + "heic-one-tile-65280-times.heic", t::MakeHostileHeic(tile, one_tile)) &&
      Write(folder + "heic-19881-tiles-cut.heic", many_tiles) &&
      Write(folder + "jxl-400-frames-cut.jxl", ManyFramesJxl()) &&
      Write(folder + "bmp-top-down-rle.bmp", TopDownRleBmp());
  ok = ok && TallTileCmykTiff(folder + "tiff-cmyk-jpeg-tiles.tif", COMPRESSION_JPEG) &&
       TallTileCmykTiff(folder + "tiff-cmyk-deflate-tiles.tif", COMPRESSION_ADOBE_DEFLATE);
  return ok ? 0 : 1;
}
