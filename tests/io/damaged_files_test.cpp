// Damaged files for every path of our readers: each file cut at many lengths
// and with bytes flipped either loads as some picture or fails with one of
// our errors. Under the sanitizer pass this is where a read out of bounds
// or a use of freed memory would show.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>

#include "core/errors.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"

namespace orvane::io {
namespace {

using testing::Bytes;

class DamagedFiles : public testing::ScratchDir {};

Bytes InterlacedGif() {
  Bytes out;
  int error = 0;
  GifFileType* gif = testing::OpenGifInto(&out, &error);
  GifColorType colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = {GifByteType(i * 16), GifByteType(255 - i * 9), GifByteType(i * 5)};
  ColorMapObject* map = GifMakeMapObject(16, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 40, 30, 8, 3, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 2;
  GifByteType block[4];
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&gcb, block)), block);
  EGifPutImageDesc(gif, 2, 3, 33, 25, true, map);
  GifFreeMapObject(map);
  GifPixelType line[33];
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 33; ++x) line[x] = GifPixelType((x + y * 3) % 16);
    EGifPutLine(gif, line, 33);
  }
  EGifCloseFile(gif, &error);
  return out;
}

TEST_F(DamagedFiles, LoadOrFailWithOurErrors) {
  const core::Bitmap photo = testing::Photo(64, 48, 12);
  testing::JpegOptions progressive;
  progressive.progressive = true;
  progressive.exif = testing::ExifPayload(testing::OrientationTiff(6));
  progressive.icc = Bytes(600, 7);
  testing::JpegOptions restarts;
  restarts.v_samp = 1;
  restarts.restart_rows = 1;
  restarts.icc = Bytes(300, 1);
  restarts.icc_piece = 100;
  testing::JpegOptions cmyk;
  cmyk.components = 4;
  testing::PngOptions rgba16;
  rgba16.color_type = PNG_COLOR_TYPE_RGBA;
  rgba16.bit_depth = 16;
  rgba16.interlaced = true;
  rgba16.exif = testing::OrientationTiff(8);
  rgba16.icc = Bytes(500, 3);
  testing::PngOptions palette;
  palette.color_type = PNG_COLOR_TYPE_PALETTE;
  palette.bit_depth = 4;
  palette.trns = true;
  palette.exif = testing::OrientationTiff(5);
  palette.exif_after_pixels = true;
  testing::HeifOptions heic;
  heic.alpha = true;
  heic.orientation = 6;
  testing::HeifOptions avif;
  avif.avif = true;
  avif.bit_depth = 10;
  avif.chroma = "422";
  avif.nclx_primaries = 12;
  testing::JxlOptions jxl;
  jxl.orientation = 5;
  jxl.container = true;
  testing::JxlOptions jxl_lossless;
  jxl_lossless.distance = 0;
  jxl_lossless.alpha = true;
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"progressive.jpg", testing::EncodeJpeg(photo, progressive)},
      {"restarts.jpg", testing::EncodeJpeg(photo, restarts)},
      {"cmyk.jpg", testing::EncodeJpeg(photo, cmyk)},
      {"rgba16.png", testing::EncodePng(photo, rgba16)},
      {"palette.png", testing::EncodePng(photo, palette)},
      {"interlaced.gif", InterlacedGif()},
      {"alpha.heic", testing::EncodeHeif(photo, heic)},
      {"ten-bit.avif", testing::EncodeHeif(photo, avif)},
      {"lossy.jxl", testing::EncodeJxl(photo, jxl)},
      {"lossless.jxl", testing::EncodeJxl(photo, jxl_lossless)},
  };
  // Several bands and scan threads even on a small machine.
  const testing::Workers workers(3);
  std::mt19937 rng(21);
  for (const Case& c : cases) {
    if (c.bytes.empty()) continue;  // no encoder for it here
    for (int round = 0; round < 48; ++round) {
      Bytes damaged = c.bytes;
      if (round % 3 != 0) damaged.resize(damaged.size() * std::size_t(round) / 48);
      if (damaged.empty()) continue;
      for (int flips = 0; flips < round % 5; ++flips)
        damaged[rng() % damaged.size()] ^= std::uint8_t(1 + rng() % 255);
      testing::WriteFile(Path(c.name), damaged);
      std::vector<std::string> warnings;
      try {
        const core::Picture picture = LoadPicture(Path(c.name), {}, &warnings);
        EXPECT_GT(picture.image.Width(), 0) << c.name << " round " << round;
        EXPECT_GT(picture.image.Height(), 0) << c.name << " round " << round;
      } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()), "") << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::io
