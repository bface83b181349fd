// Damaged files for every path of our readers, one row per kind of file: each
// file cut at many lengths and with bytes flipped either loads as some
// picture or fails with one of the catalogue's texts for it. Under the sanitizer pass this is where
// a read out of bounds or a use of freed memory would show.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"

namespace orvane::io {
namespace {

using testing::Bytes;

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

// Which of the catalogue's texts for a bad `format` file at `path` `text` is: the reader's own
// reason after "cannot be read", content of another format (or none), or a size we do not open.
// Empty when it is none of them.
std::string KindOfMessage(const std::string& text, const std::string& format,
                          const std::string& path) {
  const auto starts = [&](const std::string& prefix) {
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
  };
  if (starts(io::msg::CannotReadPicture(format, path, ""))) return "cannot be read";
  if (text == io::msg::PictureContentMismatch(path, format, "")) return "no format";
  const std::string other = io::msg::PictureContentMismatch(path, format, "@");
  if (starts(other.substr(0, other.find('@')))) return "other format";
  const std::string size = io::msg::PictureFileTooLarge(path, 1, 1);
  if (starts(size.substr(0, size.find(" 1 x 1")))) return "too large";
  return "";
}

struct DamagedCase {
  const char* name;  // the file's, whose extension picks the reader
  const char* format;
  Bytes (*make)(const std::string& scratch);
  friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedFileTest : public testing::ScratchDir,
                        public ::testing::WithParamInterface<DamagedCase> {};

// Each file cut at many lengths and with bytes flipped: it loads as some picture, or fails with
// one of the catalogue's texts for that format and file, never with anything else.
TEST_P(DamagedFileTest, LoadsOrFailsWithOurMessage) {
  const DamagedCase& c = GetParam();
  const Bytes whole = c.make(dir_.string());
  if (whole.empty()) GTEST_SKIP() << "no encoder for " << c.name << " on this machine";
  // Several bands and scan threads even on a small machine.
  const testing::Workers workers(3);
  std::mt19937 rng(21);
  const std::string path = Path(c.name);
  for (int round = 0; round < 48; ++round) {
    Bytes damaged = whole;
    if (round % 3 != 0) damaged.resize(damaged.size() * std::size_t(round) / 48);
    if (damaged.empty()) continue;
    for (int flips = 0; flips < round % 5; ++flips)
      damaged[rng() % damaged.size()] ^= std::uint8_t(1 + rng() % 255);
    testing::WriteFile(path, damaged);
    std::vector<std::string> warnings;
    try {
      const core::Picture picture = LoadPicture(path, {}, &warnings);
      EXPECT_GT(picture.image.Width(), 0) << "round " << round;
      EXPECT_GT(picture.image.Height(), 0) << "round " << round;
    } catch (const core::GraphicError& e) {
      EXPECT_NE(KindOfMessage(e.what(), c.format, path), "")
          << "round " << round << ": " << e.what();
    }
  }
}

const core::Bitmap& DamagedPhoto() {
  static const core::Bitmap photo = testing::Photo(64, 48, 12);
  return photo;
}

Bytes ProgressiveJpeg(const std::string&) {
  testing::JpegOptions options;
  options.progressive = true;
  options.exif = testing::ExifPayload(testing::OrientationTiff(6));
  options.icc = Bytes(600, 7);
  return testing::EncodeJpeg(DamagedPhoto(), options);
}
Bytes RestartsJpeg(const std::string&) {
  testing::JpegOptions options;
  options.v_samp = 1;
  options.restart_rows = 1;
  options.icc = Bytes(300, 1);
  options.icc_piece = 100;
  return testing::EncodeJpeg(DamagedPhoto(), options);
}
Bytes CmykJpeg(const std::string&) {
  testing::JpegOptions options;
  options.components = 4;
  return testing::EncodeJpeg(DamagedPhoto(), options);
}
Bytes Rgba16Png(const std::string&) {
  testing::PngOptions options;
  options.color_type = PNG_COLOR_TYPE_RGBA;
  options.bit_depth = 16;
  options.interlaced = true;
  options.exif = testing::OrientationTiff(8);
  options.icc = Bytes(500, 3);
  return testing::EncodePng(DamagedPhoto(), options);
}
Bytes PalettePng(const std::string&) {
  testing::PngOptions options;
  options.color_type = PNG_COLOR_TYPE_PALETTE;
  options.bit_depth = 4;
  options.trns = true;
  options.exif = testing::OrientationTiff(5);
  options.exif_after_pixels = true;
  return testing::EncodePng(DamagedPhoto(), options);
}
Bytes InterlacedGifFile(const std::string&) { return InterlacedGif(); }
// Our own writers' files, as a user's earlier results would be.
template <const char* kExtension>
Bytes OurFile(const std::string& scratch) {
  const std::string path = scratch + "/ours." + kExtension;
  SaveImageByExtension(testing::Noise(37, 23, 4), path);
  return testing::ReadFile(path);
}
constexpr char kPng[] = "png", kJpg[] = "jpg", kGif[] = "gif", kBmp[] = "bmp";
// The phone formats, made by their libraries' encoders (empty where this machine has none).
Bytes AlphaHeic(const std::string&) {
  testing::HeifOptions options;
  options.alpha = true;
  options.orientation = 6;
  return testing::EncodeHeif(DamagedPhoto(), options);
}
Bytes TenBitAvif(const std::string&) {
  testing::HeifOptions options;
  options.avif = true;
  options.bit_depth = 10;
  options.chroma = "422";
  options.nclx_primaries = 12;
  return testing::EncodeHeif(DamagedPhoto(), options);
}
Bytes LossyJxl(const std::string&) {
  testing::JxlOptions options;
  options.orientation = 5;
  options.container = true;
  return testing::EncodeJxl(DamagedPhoto(), options);
}
Bytes LosslessJxl(const std::string&) {
  testing::JxlOptions options;
  options.distance = 0;
  options.alpha = true;
  return testing::EncodeJxl(DamagedPhoto(), options);
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedFileTest,
                         ::testing::Values(DamagedCase{"progressive.jpg", "JPEG", ProgressiveJpeg},
                                           DamagedCase{"restarts.jpg", "JPEG", RestartsJpeg},
                                           DamagedCase{"cmyk.jpg", "JPEG", CmykJpeg},
                                           DamagedCase{"ours.jpg", "JPEG", OurFile<kJpg>},
                                           DamagedCase{"rgba16.png", "PNG", Rgba16Png},
                                           DamagedCase{"palette.png", "PNG", PalettePng},
                                           DamagedCase{"ours.png", "PNG", OurFile<kPng>},
                                           DamagedCase{"interlaced.gif", "GIF", InterlacedGifFile},
                                           DamagedCase{"ours.gif", "GIF", OurFile<kGif>},
                                           DamagedCase{"ours.bmp", "BMP", OurFile<kBmp>},
                                           DamagedCase{"alpha.heic", "HEIF", AlphaHeic},
                                           DamagedCase{"ten_bit.avif", "AVIF", TenBitAvif},
                                           DamagedCase{"lossy.jxl", "JPEG XL", LossyJxl},
                                           DamagedCase{"lossless.jxl", "JPEG XL", LosslessJxl}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           name[name.find('.')] = '_';
                           return name;
                         });

}  // namespace
}  // namespace orvane::io
