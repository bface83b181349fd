// The PNG writer: one stream that libpng and Qt read back exactly, whatever
// the picture's size and however its rows fall into the workers' bands; the
// file is the same on any number of threads; and it stays as small as
// libpng's at level 5.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "io/picture_io.h"
#include "picture_files.h"
#include "png_writer_internal.h"
#include "qt_reader_internal.h"
#include "writers.h"

namespace orvane::io {
namespace {

using testing::Bytes;

class PngWriter : public testing::ScratchDir {
 protected:
  Bytes Write(const core::Bitmap& picture) {
    const std::string path = Path("bands.png");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    detail::WritePng(picture, out, path, 5);
    std::fclose(out);
    return testing::ReadFile(path);
  }
};

TEST_F(PngWriter, ReadsBackExactlyWhateverTheBands) {
  // From one pixel to pictures whose rows the workers filter in several
  // bands, with threads to spare and with fewer threads than bands.
  struct Case {
    int w, h, workers;
  } cases[] = {{1, 1, 4}, {5, 3, 2}, {67, 45, 3}, {3000, 200, 7}, {3000, 200, 2}, {300, 2000, 1}};
  LoadOptions as_stored;
  as_stored.auto_orient = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " +
                 std::to_string(c.workers) + " threads");
    const testing::Workers workers(c.workers);
    const core::Bitmap picture = testing::Noise(c.w, c.h, std::uint32_t(c.w + c.workers));
    Write(picture);
    // libpng checks every chunk's CRC and the stream's Adler-32.
    EXPECT_EQ(LoadPicture(Path("bands.png")).image, picture);
    EXPECT_EQ(
        detail::ReadWithQt(Path("bands.png"), "png", core::GraphicClass::Png, "PNG", as_stored)
            .image,
        picture);
  }
}

TEST_F(PngWriter, TheFileIsTheSameOnAnyNumberOfThreads) {
  const core::Bitmap picture = testing::Photo(2000, 300);
  Bytes one, four;
  {
    const testing::Workers workers(1);
    one = Write(picture);
  }
  {
    const testing::Workers workers(4);
    four = Write(picture);
  }
  EXPECT_EQ(one, four);
}

// The filtered rows of a PNG: its IDAT chunks joined and inflated.
Bytes FilteredRows(const Bytes& png) {
  Bytes stream;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                               std::size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
      stream.insert(stream.end(), png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
    at += 12 + length;
  }
  Bytes rows(64 << 20);
  uLongf size = uLongf(rows.size());
  EXPECT_EQ(uncompress(rows.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
  rows.resize(size);
  return rows;
}

TEST_F(PngWriter, FiltersRowsAsLibpngDoes) {
  const core::Bitmap picture = testing::Photo(301, 120, 5, 9);
  testing::PngOptions options;
  options.level = 5;
  EXPECT_EQ(FilteredRows(Write(picture)), FilteredRows(testing::EncodePng(picture, options)));
}

TEST_F(PngWriter, StaysWithinThreePercentOfLibpngAtLevelFive) {
  // Photograph-like detail, filtered in several bands.
  const core::Bitmap picture = testing::Photo(1200, 1000, 3, 6);
  SaveImageByExtension(picture, Path("ours.png"));
  testing::PngOptions options;
  options.level = 5;
  const Bytes libpng = testing::EncodePng(picture, options);
  const double ratio = double(testing::ReadFile(Path("ours.png")).size()) / double(libpng.size());
  EXPECT_LE(ratio, 1.03);
  RecordProperty("size_ratio_to_libpng", std::to_string(ratio));
}

}  // namespace
}  // namespace orvane::io
