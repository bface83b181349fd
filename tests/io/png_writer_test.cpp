// The PNG writer: one stream that libpng and Qt read back exactly, whatever
// the picture's size and however its rows fall into the workers' bands and
// its bytes into the bands deflated apart; the file is the same on any number
// of threads; and it stays as small as libpng's at level 5.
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

// A PNG's zlib stream: its IDAT chunks joined.
Bytes IdatStream(const Bytes& png) {
  Bytes stream;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                               std::size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
      stream.insert(stream.end(), png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
    at += 12 + length;
  }
  return stream;
}

// The filtered rows of a PNG: its stream inflated.
Bytes FilteredRows(const Bytes& png) {
  const Bytes stream = IdatStream(png);
  Bytes rows(64 << 20);
  uLongf size = uLongf(rows.size());
  EXPECT_EQ(uncompress(rows.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
  rows.resize(size);
  return rows;
}

// How many blocks of the PNG's stream hold no bytes: libdeflate writes none,
// the joints between bands one each.
int EmptyBlocks(const Bytes& png) {
  Bytes stream = IdatStream(png);
  z_stream inflater{};
  EXPECT_EQ(inflateInit(&inflater), Z_OK);
  Bytes sink(1 << 20);
  inflater.next_in = stream.data();
  inflater.avail_in = uInt(stream.size());
  int empty = 0;
  uLong out_at_last_stop = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    inflater.next_out = sink.data();
    inflater.avail_out = uInt(sink.size());
    status = inflate(&inflater, Z_BLOCK);
    if (status == Z_OK && (inflater.data_type & 128) && inflater.total_in > 2) {
      if (inflater.total_out == out_at_last_stop) ++empty;
      out_at_last_stop = inflater.total_out;
    }
  }
  EXPECT_EQ(status, Z_STREAM_END);
  inflateEnd(&inflater);
  return empty;
}

// Above 8 MiB of filtered rows the stream is deflated in bands and joined.
// Noise makes stored blocks, a photograph Huffman-coded ones; the sizes put
// each band's end at other bit positions of its last byte.
TEST_F(PngWriter, BandsDeflatedApartJoinIntoOneStream) {
  struct Case {
    const char* content;
    int w, h;
  } cases[] = {{"noise", 1800, 1700},
               {"photo", 2000, 1500},
               {"photo", 3001, 3000},
               {"photo", 2999, 1601},
               {"photo", 1917, 4093}};
  LoadOptions as_stored;
  as_stored.auto_orient = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    const core::Bitmap picture = std::string(c.content) == "noise"
                                     ? testing::Noise(c.w, c.h, 11)
                                     : testing::Photo(c.w, c.h, std::uint32_t(c.w));
    const Bytes png = Write(picture);
    // zlib checks the joined stream to its end and its Adler-32; libpng and
    // Qt read the whole file.
    const std::size_t length = std::size_t(c.h) * (std::size_t(c.w) * 3 + 1);
    EXPECT_EQ(FilteredRows(png).size(), length);
    EXPECT_EQ(EmptyBlocks(png), int((length + (8 << 20) - 1) / (8 << 20)) - 1);
    EXPECT_EQ(LoadPicture(Path("bands.png")).image, picture);
    EXPECT_EQ(
        detail::ReadWithQt(Path("bands.png"), "png", core::GraphicClass::Png, "PNG", as_stored)
            .image,
        picture);
  }
}

TEST_F(PngWriter, TheFileIsTheSameOnAnyNumberOfThreads) {
  // Rows filtered in several bands, and bytes deflated in three.
  const core::Bitmap picture = testing::Photo(3000, 2400);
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
