// The PNG reader: the pixels Qt's reader and painter gave for every colour
// type, depth, transparency and interlacing. (Truncated files and huge
// headers are rows of refused_files_test.cpp.)
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "qt_reader_internal.h"

namespace orvane::io {
namespace {

using testing::Bytes;
using testing::EncodePng;
using testing::Photo;
using testing::PngOptions;

class PngReader : public testing::ScratchDir {};

TEST_F(PngReader, ReadsTheSamePixelsAsQtsReader) {
  struct Case {
    const char* name;
    int color_type, bit_depth;
    bool trns, interlaced;
  };
  const Case cases[] = {
      {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false},
      {"RGB interlaced", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, true, false},
      {"RGBA", PNG_COLOR_TYPE_RGBA, 8, false, false},
      {"RGBA interlaced", PNG_COLOR_TYPE_RGBA, 8, false, true},
      {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"RGBA 16-bit", PNG_COLOR_TYPE_RGBA, 16, false, false},
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, false, false},
      {"grey 4-bit interlaced", PNG_COLOR_TYPE_GRAY, 4, false, true},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
      {"grey with a transparent level", PNG_COLOR_TYPE_GRAY, 8, true, false},
      {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"grey and alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
      {"palette 1-bit", PNG_COLOR_TYPE_PALETTE, 1, false, false},
      {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, false, false},
      {"palette 4-bit with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
      {"palette 8-bit with alphas", PNG_COLOR_TYPE_PALETTE, 8, true, false},
  };
  LoadOptions as_stored;
  as_stored.auto_orient = false;
  for (const Case& c : cases) {
    PngOptions options;
    options.color_type = c.color_type;
    options.bit_depth = c.bit_depth;
    options.trns = c.trns;
    options.interlaced = c.interlaced;
    const std::string path = Path("case.png");
    testing::WriteFile(path, EncodePng(Photo(37, 29, 2), options));
    const core::Picture ours = LoadPicture(path);
    EXPECT_EQ(ours.kind, core::GraphicClass::Png) << c.name;
    EXPECT_EQ(ours.image,
              detail::ReadWithQt(path, "png", core::GraphicClass::Png, "PNG", as_stored).image)
        << c.name;
  }
}

// Interlaced pictures are put together pass by pass, in every layout and at the sizes where some
// of the seven passes are empty.
TEST_F(PngReader, InterlacedPicturesOfEverySizeReadAsQtsReader) {
  const struct {
    int color_type, bit_depth;
    bool trns;
  } layouts[] = {
      {PNG_COLOR_TYPE_RGB, 8, false},         {PNG_COLOR_TYPE_RGBA, 16, false},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false}, {PNG_COLOR_TYPE_PALETTE, 2, true},
      {PNG_COLOR_TYPE_GRAY, 16, false},
  };
  const int sizes[][2] = {{1, 1}, {2, 1}, {1, 3}, {3, 2}, {5, 5}, {9, 2}, {2, 9}, {17, 11}};
  LoadOptions as_stored;
  as_stored.auto_orient = false;
  for (const auto& layout : layouts) {
    for (const auto& size : sizes) {
      PngOptions options;
      options.color_type = layout.color_type;
      options.bit_depth = layout.bit_depth;
      options.trns = layout.trns;
      options.interlaced = true;
      const std::string path = Path("interlaced.png");
      testing::WriteFile(path, EncodePng(Photo(size[0], size[1], 5), options));
      EXPECT_EQ(LoadPicture(path).image,
                detail::ReadWithQt(path, "png", core::GraphicClass::Png, "PNG", as_stored).image)
          << layout.color_type << "/" << layout.bit_depth << " " << size[0] << "x" << size[1];
    }
  }
  // Turned upright by an orientation read before the pixels.
  PngOptions oriented;
  oriented.color_type = PNG_COLOR_TYPE_RGBA;
  oriented.interlaced = true;
  oriented.exif = testing::OrientationTiff(6);
  const core::Bitmap stored = Photo(13, 7, 5);
  PngOptions plain = oriented;
  plain.interlaced = false;
  testing::WriteFile(Path("turned_plain.png"), EncodePng(stored, plain));
  testing::WriteFile(Path("turned.png"), EncodePng(stored, oriented));
  const core::Bitmap turned = LoadPicture(Path("turned.png")).image;
  EXPECT_EQ(turned.Width(), 7);
  EXPECT_EQ(turned, LoadPicture(Path("turned_plain.png")).image);
}

// Qt's reader misread 16-bit pictures with a transparent colour (values
// scaled wrongly, opaque pixels made transparent); ours reads them as
// libpng defines them: the key colour transparent, the rest reduced to 8
// bits with rounding.
TEST_F(PngReader, SixteenBitTransparentColourIsReadAsDefined) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  testing::WritePngInto(png, &out);
  png_set_IHDR(png, info, 3, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 key{};
  key.red = 0x1234;
  key.green = 0x5678;
  key.blue = 0x9ABC;
  png_set_tRNS(png, info, nullptr, 0, &key);
  png_write_info(png, info);
  // The key; then 0x8080 (128.5 of 255: rounds to 128), 0xFFFF and 0x0000.
  png_byte row[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x80, 0x80, 0xFF,
                    0xFF, 0x00, 0x00, 0x30, 0x39, 0x30, 0x39, 0x30, 0x39};
  png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  testing::WriteFile(Path("key.png"), out);
  const core::Bitmap picture = LoadPicture(Path("key.png")).image;
  EXPECT_EQ(picture.Pixels(0, 0), core::RGB(255, 255, 255));
  EXPECT_EQ(picture.Pixels(1, 0), core::RGB(128, 255, 0));
  EXPECT_EQ(picture.Pixels(2, 0), core::RGB(48, 48, 48));  // 0x3039 = 12345: 48.04
}

}  // namespace
}  // namespace orvane::io
