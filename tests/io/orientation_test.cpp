// EXIF orientation: each of the eight values turns a picture stored turned
// or mirrored back upright (JPEG APP1, PNG eXIf before and after the pixels,
// and through the pipelined progressive decoder); the option keeps pictures
// as stored; damaged EXIF blocks warn and keep them as stored. HEIF's own
// rotation and mirror, and JPEG XL's orientation, do the same, each once.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"

namespace orvane::io {
namespace {

using testing::Bytes;

// ---- turning pictures, in the words of geometry ----

core::Bitmap Map(const core::Bitmap& in, bool transpose, bool mirror_x, bool mirror_y) {
  const int w = transpose ? in.Height() : in.Width();
  const int h = transpose ? in.Width() : in.Height();
  core::Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = mirror_x ? w - 1 - x : x;
      const int sy = mirror_y ? h - 1 - y : y;
      out.SetPixel(x, y, transpose ? in.Pixels(sy, sx) : in.Pixels(sx, sy));
    }
  return out;
}
core::Bitmap Mirror(const core::Bitmap& b) { return Map(b, false, true, false); }
core::Bitmap Flip(const core::Bitmap& b) { return Map(b, false, false, true); }
core::Bitmap Transpose(const core::Bitmap& b) { return Map(b, true, false, false); }
core::Bitmap TurnClockwise(const core::Bitmap& b) { return Mirror(Transpose(b)); }
core::Bitmap TurnAnticlockwise(const core::Bitmap& b) { return Flip(Transpose(b)); }

// What a camera stores for an upright scene under each orientation value:
// the inverse of what a viewer does to show it.
core::Bitmap StoredFor(const core::Bitmap& upright, int orientation) {
  switch (orientation) {
    case 2:
      return Mirror(upright);
    case 3:
      return Mirror(Flip(upright));
    case 4:
      return Flip(upright);
    case 5:
      return Transpose(upright);
    case 6:  // shown turned a quarter clockwise
      return TurnAnticlockwise(upright);
    case 7:
      return Mirror(Flip(Transpose(upright)));
    case 8:  // shown turned a quarter anticlockwise
      return TurnClockwise(upright);
    default:
      return upright;
  }
}

// A picture of flat 8 x 8 blocks: a JPEG at quality 100 without subsampling
// decodes each block to the same colour wherever the block lies, so turned
// files can be compared exactly.
core::Bitmap Blocks(int w, int h) {
  core::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int bx = x / 8, by = y / 8;
      b.SetPixel(x, y,
                 core::RGB(std::uint8_t(bx * 40 + 10), std::uint8_t(by * 30 + 20),
                           std::uint8_t((bx * 7 + by * 13) * 9 % 256)));
    }
  return b;
}

class Orientation : public testing::ScratchDir {};

TEST_F(Orientation, EveryValueTurnsThePictureUpright) {
  // Taller than the 32 rows a turned band holds, and not square.
  const core::Bitmap upright_noise = testing::Photo(48, 72, 9);
  const core::Bitmap upright_blocks = Blocks(48, 72);
  testing::JpegOptions reference_options;
  reference_options.h_samp = reference_options.v_samp = 1;
  reference_options.quality = 100;
  testing::WriteFile(Path("reference.jpg"), testing::EncodeJpeg(upright_blocks, reference_options));
  const core::Bitmap jpeg_upright = LoadPicture(Path("reference.jpg")).image;

  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const Bytes tiff = testing::OrientationTiff(o);
    for (const bool after_pixels : {false, true}) {
      testing::PngOptions options;
      options.exif = tiff;
      options.exif_after_pixels = after_pixels;
      testing::WriteFile(Path("turned.png"),
                         testing::EncodePng(StoredFor(upright_noise, o), options));
      EXPECT_EQ(LoadPicture(Path("turned.png")).image, upright_noise) << after_pixels;
    }
    for (const bool progressive : {false, true}) {
      testing::JpegOptions options = reference_options;
      options.progressive = progressive;
      options.exif = testing::ExifPayload(tiff);
      testing::WriteFile(Path("turned.jpg"),
                         testing::EncodeJpeg(StoredFor(upright_blocks, o), options));
      std::vector<std::string> warnings;
      EXPECT_EQ(LoadPicture(Path("turned.jpg"), {}, &warnings).image, jpeg_upright) << progressive;
      EXPECT_TRUE(warnings.empty());
    }
  }
}

// Lossy codecs: the upright picture is the one within a few levels; any
// other turn of these blocks is tens of levels away (or another size).
constexpr double kCodecLoss = 3.0;

TEST_F(Orientation, HeifTransformsAndJpegXlOrientationTurnThePictureUpright) {
  const core::Bitmap upright = Blocks(48, 72);
  testing::HeifOptions heif;
  testing::JxlOptions jxl;
  jxl.distance = 0;  // lossless: compared exactly
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    heif.orientation = jxl.orientation = o;
    const core::Bitmap stored = StoredFor(upright, o);
    const Bytes heic = testing::EncodeHeif(stored, heif);
    if (heic.empty()) GTEST_SKIP() << "this machine's libheif cannot write HEIC";
    testing::WriteFile(Path("turned.heic"), heic);
    EXPECT_LT(testing::MeanDifference(LoadPicture(Path("turned.heic")).image, upright), kCodecLoss);
    testing::WriteFile(Path("turned.jxl"), testing::EncodeJxl(stored, jxl));
    EXPECT_EQ(LoadPicture(Path("turned.jxl")).image, upright);
    LoadOptions as_stored;
    as_stored.auto_orient = false;
    EXPECT_EQ(LoadPicture(Path("turned.jxl"), as_stored).image, stored);
  }
}

// A phone records the turn twice, as HEIF transforms and as EXIF
// orientation: it is applied once. EXIF orientation alone does not turn a
// HEIF picture, as the format says.
TEST_F(Orientation, HeifExifOrientationIsNeverAppliedOnTop) {
  const core::Bitmap upright = Blocks(48, 72);
  testing::HeifOptions both;
  both.orientation = 6;
  both.exif = testing::OrientationTiff(6);
  testing::HeifOptions exif_only;
  exif_only.exif = testing::OrientationTiff(6);
  const Bytes turned = testing::EncodeHeif(StoredFor(upright, 6), both);
  if (turned.empty()) GTEST_SKIP() << "this machine's libheif cannot write HEIC";
  testing::WriteFile(Path("both.heic"), turned);
  EXPECT_LT(testing::MeanDifference(LoadPicture(Path("both.heic")).image, upright), kCodecLoss);
  testing::WriteFile(Path("exif.heic"), testing::EncodeHeif(upright, exif_only));
  EXPECT_LT(testing::MeanDifference(LoadPicture(Path("exif.heic")).image, upright), kCodecLoss);
}

TEST_F(Orientation, TheOptionKeepsPicturesAsStored) {
  const core::Bitmap stored = testing::Photo(30, 20);
  testing::PngOptions options;
  options.exif = testing::OrientationTiff(6);
  testing::WriteFile(Path("turned.png"), testing::EncodePng(stored, options));
  LoadOptions as_stored;
  as_stored.auto_orient = false;
  EXPECT_EQ(LoadPicture(Path("turned.png"), as_stored).image, stored);
  EXPECT_EQ(LoadPicture(Path("turned.png")).image.Width(), 20);
}

TEST_F(Orientation, DamagedExifWarnsAndKeepsThePictureAsStored) {
  using testing::ExifEntry;
  using testing::TiffBlock;
  Bytes cut = testing::OrientationTiff(6);
  cut.resize(12);  // ends inside the directory
  Bytes foreign_order = testing::OrientationTiff(6);
  foreign_order[0] = foreign_order[1] = 'X';
  Bytes beyond = testing::OrientationTiff(6);
  beyond[4] = 0xF0;  // the first directory far past the end
  beyond[7] = 0x7F;
  Bytes count_beyond = testing::OrientationTiff(6);
  count_beyond[8] = 0xFF;  // the first directory's entry count
  struct Case {
    const char* name;
    Bytes tiff;
    std::string reason;  // empty: no warning, the picture turned
  } cases[] = {
      {"value 9", testing::OrientationTiff(9), io::msg::NotAnOrientation(9)},
      {"value 0", testing::OrientationTiff(0), io::msg::NotAnOrientation(0)},
      {"value as text", TiffBlock({{0x0112, 2, 2, 0x36}}), io::msg::ExifDamaged()},
      {"count of 0", TiffBlock({{0x0112, 3, 0, 6}}), io::msg::ExifDamaged()},
      {"cut short", cut, io::msg::ExifDamaged()},
      {"unknown byte order", foreign_order, io::msg::ExifDamaged()},
      {"directory beyond the data", beyond, io::msg::ExifDamaged()},
      {"more entries than the data holds", count_beyond, io::msg::ExifDamaged()},
      // The next directory and the EXIF directory both lead back to the
      // first: libexif notices, and the orientation itself is intact.
      {"directories in a loop", TiffBlock({{0x0112, 3, 1, 6}, {0x8769, 4, 1, 8}}, 8), ""},
  };
  const core::Bitmap stored = testing::Photo(30, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"damaged.png", "damaged.jpg"}) {
      const bool png = std::string(name).find("png") != std::string::npos;
      if (png) {
        testing::PngOptions options;
        options.exif = c.tiff;
        testing::WriteFile(Path(name), testing::EncodePng(stored, options));
      } else {
        testing::JpegOptions options;
        options.exif = testing::ExifPayload(c.tiff);
        testing::WriteFile(Path(name), testing::EncodeJpeg(stored, options));
      }
      std::vector<std::string> warnings;
      const core::Bitmap loaded = LoadPicture(Path(name), {}, &warnings).image;
      if (c.reason.empty()) {
        EXPECT_EQ(loaded.Width(), 20) << name;
        EXPECT_TRUE(warnings.empty()) << name;
      } else {
        EXPECT_EQ(loaded.Width(), 30) << name;
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_EQ(warnings[0], io::msg::OrientationIgnored(Path(name), c.reason));
      }
    }
  }
}

}  // namespace
}  // namespace orvane::io
