// Files every reader must refuse, one table per way of going wrong and one row per format: files
// that end early, and headers that declare more pixels than we open (tried at the exact limits
// and just above them). Each row checks the exact message the user is shown. TIFF and WebP files
// Qt writes are loaded here too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/errors.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "peak_memory.h"
#include "picture_files.h"
#include "reader_internal.h"
#include "test_support.h"
#include "webp_tiff_pictures.h"

namespace orvane::io {
namespace {

using testing::Bytes;

// A picture file made with the given writer: ours (by extension), libjpeg's or libpng's.
using MakeFile = Bytes (*)(const std::string& scratch);

Bytes Saved(const std::string& path, const core::Bitmap& picture) {
  SaveImageByExtension(picture, path);
  return testing::ReadFile(path);
}

Bytes BaselineJpeg(const std::string&) {
  return testing::EncodeJpeg(testing::Photo(120, 90), testing::JpegOptions{});
}
Bytes ProgressiveJpeg(const std::string&) {
  testing::JpegOptions options;
  options.progressive = true;
  return testing::EncodeJpeg(testing::Photo(120, 90), options);
}
Bytes PlainPng(const std::string&) {
  return testing::EncodePng(testing::Photo(90, 70), testing::PngOptions{});
}
Bytes InterlacedPng(const std::string&) {
  testing::PngOptions options;
  options.interlaced = true;
  return testing::EncodePng(testing::Photo(90, 70), options);
}
Bytes OurGif(const std::string& scratch) {
  return Saved(scratch + "/whole.gif", testing::Noise(40, 30, 3));
}
// Rows of 37 * 3 = 111 bytes, padded to 112.
Bytes OurBmp(const std::string& scratch) {
  return Saved(scratch + "/whole.bmp", testing::Noise(37, 23, 2));
}

// ---- Files that end early ----

struct TruncatedCase {
  const char* name;
  const char* extension;
  const char* format;  // as the message names it
  MakeFile make;
  std::size_t (*kept)(std::size_t whole);  // how many of the file's bytes remain
  friend void PrintTo(const TruncatedCase& c, std::ostream* os) { *os << c.name; }
};

class TruncatedFileTest : public testing::ScratchDir,
                          public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(TruncatedFileTest, IsRefusedAsEndingEarly) {
  const TruncatedCase& c = GetParam();
  const Bytes whole = c.make(dir_.string());
  const std::size_t kept = c.kept(whole.size());
  ASSERT_LT(kept, whole.size());
  const std::string path = Path(std::string("cut.") + c.extension);
  testing::WriteFile(path, Bytes(whole.begin(), whole.begin() + long(kept)));
  EXPECT_THROW_TEXT(LoadPicture(path), core::GraphicError,
                    io::msg::CannotReadPicture(c.format, path, io::msg::PictureFileEndsEarly()));
}

std::size_t Half(std::size_t n) { return n / 2; }
std::size_t Third(std::size_t n) { return n / 3; }
std::size_t MostOf(std::size_t n) { return n * 9 / 10; }
std::size_t AllButTheLastFew(std::size_t n) { return n - n / 50 - 1; }
std::size_t AllButTwo(std::size_t n) { return n - 2; }
std::size_t BmpHeadersOnly(std::size_t) { return 54; }

INSTANTIATE_TEST_SUITE_P(
    Formats, TruncatedFileTest,
    ::testing::Values(
        TruncatedCase{"JpegHalf", "jpg", "JPEG", BaselineJpeg, Half},
        TruncatedCase{"JpegMostOf", "jpg", "JPEG", BaselineJpeg, MostOf},
        TruncatedCase{"JpegAllButTheEnd", "jpg", "JPEG", BaselineJpeg,
                      [](std::size_t n) { return n - 2; }},
        TruncatedCase{"ProgressiveJpegHalf", "jpg", "JPEG", ProgressiveJpeg, Half},
        TruncatedCase{"ProgressiveJpegMostOf", "jpg", "JPEG", ProgressiveJpeg, MostOf},
        TruncatedCase{"ProgressiveJpegAllButTheEnd", "jpg", "JPEG", ProgressiveJpeg,
                      [](std::size_t n) { return n - 2; }},
        TruncatedCase{"PngThird", "png", "PNG", PlainPng, Third},
        TruncatedCase{"PngMostOf", "png", "PNG", PlainPng, MostOf},
        TruncatedCase{"PngAllButTheLastFew", "png", "PNG", PlainPng, AllButTheLastFew},
        TruncatedCase{"InterlacedPngThird", "png", "PNG", InterlacedPng, Third},
        TruncatedCase{"InterlacedPngMostOf", "png", "PNG", InterlacedPng, MostOf},
        TruncatedCase{"InterlacedPngAllButTheLastFew", "png", "PNG", InterlacedPng,
                      AllButTheLastFew},
        TruncatedCase{"GifHalf", "gif", "GIF", OurGif, Half},
        TruncatedCase{"GifMostOf", "gif", "GIF", OurGif, MostOf},
        // Only the last row's padding may be missing (see below); two bytes is a pixel short.
        TruncatedCase{"BmpThird", "bmp", "BMP", OurBmp, Third},
        TruncatedCase{"BmpAllButTwo", "bmp", "BMP", OurBmp, AllButTwo},
        TruncatedCase{"BmpHeadersOnly", "bmp", "BMP", OurBmp, BmpHeadersOnly}),
    [](const auto& info) { return std::string(info.param.name); });

class RefusedFiles : public testing::ScratchDir {};

// Some writers leave off the last row's padding; that alone is no damage.
TEST_F(RefusedFiles, BmpWithoutItsLastRowsPaddingStillLoads) {
  const Bytes whole = OurBmp(dir_.string());
  testing::WriteFile(Path("unpadded.bmp"), Bytes(whole.begin(), whole.end() - 1));
  EXPECT_EQ(LoadPicture(Path("unpadded.bmp")).image, LoadPicture(Path("whole.bmp")).image);
}

// ---- Declared sizes ----

void PutLe16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void PutLe24(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 3; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Headers alone, declaring `w` x `h` pixels: cheap to make and to refuse, at any size.
Bytes BmpHeader(std::uint32_t w, std::uint32_t h) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 2, 54);
  PutLe32(b, 10, 54);
  PutLe32(b, 14, 40);
  PutLe32(b, 18, w);
  PutLe32(b, 22, h);
  b[26] = 1;
  b[28] = 24;
  return b;
}

// A whole small JPEG whose frame header is then made to declare w x h.
Bytes JpegDeclaring(std::uint32_t w, std::uint32_t h) {
  Bytes b = testing::EncodeJpeg(testing::Photo(16, 16), testing::JpegOptions{});
  for (std::size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = std::uint8_t(h >> 8);
      b[i + 6] = std::uint8_t(h);
      b[i + 7] = std::uint8_t(w >> 8);
      b[i + 8] = std::uint8_t(w);
      break;
    }
  }
  return b;
}

// A whole small GIF of ours whose first frame is then made to declare w x h (the screen stays
// small: every row of a frame is decoded, on the screen or not).
Bytes GifFrameDeclaring(std::uint32_t w, std::uint32_t h) {
  // A name of this process's own: ctest runs the rows of this table side by side, and a file one
  // row removes while another reads it would leave that row a cut-short GIF.
  const std::string path =
      ::testing::TempDir() + "gif_frame_declaring." + std::to_string(getpid()) + ".gif";
  SaveImageByExtension(testing::Noise(4, 4, 1), path);
  Bytes gif = testing::ReadFile(path);
  std::remove(path.c_str());
  if (gif.size() < 13) throw std::runtime_error("our GIF writer wrote no header");
  std::size_t at = 13;
  if (gif[10] & 0x80) at += 3u * (2u << (gif[10] & 7));  // the global colour map
  while (at < gif.size() && gif[at] == 0x21) {           // extensions before the frame
    at += 2;
    while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
    ++at;
  }
  if (at + 9 <= gif.size() && gif[at] == 0x2C) {
    PutLe16(gif, at + 5, w);
    PutLe16(gif, at + 7, h);
  }
  return gif;
}

// A little-endian TIFF of 8-bit grey in one strip, the strip itself missing.
Bytes TiffHeader(std::uint32_t w, std::uint32_t h) {
  return testing::TiffBlock({{256, 4, 1, w},
                             {257, 4, 1, h},
                             {258, 3, 1, 8},
                             {259, 3, 1, 1},
                             {262, 3, 1, 1},
                             {273, 4, 1, 8},
                             {277, 3, 1, 1},
                             {278, 4, 1, h},
                             {279, 4, 1, w * h}});
}

// An extended WebP header (its canvas up to 2^24 on a side) with no picture after it.
Bytes WebpHeader(std::uint32_t w, std::uint32_t h) {
  Bytes b(30, 0);
  const char kTags[] = "RIFF....WEBPVP8X";
  std::copy(kTags, kTags + 16, b.begin());
  b[16] = 10;  // the VP8X chunk's size
  PutLe24(b, 24, w - 1);
  PutLe24(b, 27, h - 1);
  PutLe32(b, 4, std::uint32_t(b.size() - 8));
  return b;
}

struct DeclaredCase {
  const char* name;
  const char* extension;
  Bytes (*make)(std::uint32_t w, std::uint32_t h);
  std::uint32_t w, h;
  friend void PrintTo(const DeclaredCase& c, std::ostream* os) { *os << c.name; }
};

class DeclaredSizeTest : public testing::ScratchDir,
                         public ::testing::WithParamInterface<DeclaredCase> {};

// Above 65535 on a side or 2^28 pixels, refused by the declared size before any pixel memory is
// taken, the message naming that size.
TEST_P(DeclaredSizeTest, AboveTheLimitIsRefusedNamingTheSize) {
  const DeclaredCase& c = GetParam();
  const std::string path = Path(std::string("huge.") + c.extension);
  testing::WriteFile(path, c.make(c.w, c.h));
  EXPECT_THROW_TEXT(LoadPicture(path), core::GraphicError,
                    io::msg::PictureFileTooLarge(path, c.w, c.h));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DeclaredSizeTest,
    ::testing::Values(
        DeclaredCase{"Bmp40000Square", "bmp", BmpHeader, 40000, 40000},
        DeclaredCase{"BmpOneColumnTooTall", "bmp", BmpHeader, 1, 65536},
        DeclaredCase{"Jpeg65500Square", "jpg", JpegDeclaring, 65500, 65500},
        DeclaredCase{"JpegJustAbove2To28Pixels", "jpg", JpegDeclaring, 32769, 8192},
        DeclaredCase{"Png100000Square", "png", testing::PngHeaderOnly, 100000, 100000},
        DeclaredCase{"PngWideAndShort", "png", testing::PngHeaderOnly, 70000, 10},
        DeclaredCase{"Png20000Square", "png", testing::PngHeaderOnly, 20000, 20000},
        DeclaredCase{"PngOneRowTooWide", "png", testing::PngHeaderOnly, 65536, 1},
        DeclaredCase{"PngJustAbove2To28Pixels", "png", testing::PngHeaderOnly, 16385, 16384},
        DeclaredCase{"GifFrame60000Square", "gif", GifFrameDeclaring, 60000, 60000},
        DeclaredCase{"GifFrameJustAbove2To28Pixels", "gif", GifFrameDeclaring, 65535, 4097},
        DeclaredCase{"TiffOneRowTooWide", "tif", TiffHeader, 65536, 1},
        DeclaredCase{"TiffJustAbove2To28Pixels", "tif", TiffHeader, 16384, 16385},
        DeclaredCase{"WebpOneRowTooWide", "webp", WebpHeader, 65536, 1},
        DeclaredCase{"Webp20000Square", "webp", WebpHeader, 20000, 20000}),
    [](const auto& info) { return std::string(info.param.name); });

class AtTheLimitTest : public DeclaredSizeTest {};

// Exactly at the limits the size is no reason to refuse: these headers carry no pixels, so the
// reader goes on and finds the file ending early instead (for the size at the pixel limit, the
// cheap way: a reader must look at the file before it takes the memory).
TEST_P(AtTheLimitTest, IsNotRefusedForItsSize) {
  const DeclaredCase& c = GetParam();
  const std::string path = Path(std::string("limit.") + c.extension);
  testing::WriteFile(path, c.make(c.w, c.h));
  try {
    const core::Picture picture = LoadPicture(path);
    EXPECT_EQ(picture.image.Width(), int(c.w));
  } catch (const core::GraphicError& e) {
    EXPECT_NE(std::string(e.what()), io::msg::PictureFileTooLarge(path, c.w, c.h));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AtTheLimitTest,
    ::testing::Values(DeclaredCase{"Bmp65535Wide", "bmp", BmpHeader, 65535, 1},
                      DeclaredCase{"Bmp2To28Pixels", "bmp", BmpHeader, 16384, 16384},
                      DeclaredCase{"Png65535Tall", "png", testing::PngHeaderOnly, 1, 65535},
                      DeclaredCase{"Tiff65535Wide", "tif", TiffHeader, 65535, 1},
                      DeclaredCase{"Webp65535Wide", "webp", WebpHeader, 65535, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Headers that would have a reader take a large block ----

// A PNG chunk: length, type, data, checksum.
void AppendPngChunk(Bytes& b, const char* type, const Bytes& data) {
  const std::size_t at = b.size();
  for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(data.size() >> (8 * i)));
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  const std::uint32_t crc = std::uint32_t(crc32(0, b.data() + at + 4, uInt(data.size() + 4)));
  for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(crc >> (8 * i)));
}

// An interlaced PNG of 16-bit RGBA at the pixel limit whose data is a few rows of its first pass:
// a reader that gathers the passes in a picture of its own takes 2 GiB for it.
Bytes InterlacedDeepPngAtTheLimit() {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header = {0, 0, 0x40, 0, 0, 0, 0x40, 0, 16, 6, 0, 0, 1};
  AppendPngChunk(b, "IHDR", header);
  const Bytes raw(100000, 0);
  Bytes packed(compressBound(uLong(raw.size())));
  uLongf packed_size = uLongf(packed.size());
  compress(packed.data(), &packed_size, raw.data(), uLong(raw.size()));
  packed.resize(packed_size);
  AppendPngChunk(b, "IDAT", packed);
  AppendPngChunk(b, "IEND", {});
  return b;
}

// A GIF screen at the pixel limit with a frame of one pixel whose data is missing: the screen
// around the frame is not filled before the frame has come.
Bytes LargeGifScreenWithoutItsFrame() {
  return {'G', 'I', 'F', '8', '9', 'a', 0, 0x40, 0, 0x40, 0xF0, 0, 0, 0, 0,
          0,   255, 255, 255, ',', 0,   0, 0,    0, 1,    0,    1, 0, 0, 2};
}

// A TIFF row of 65535 pixels of 65535 samples each (4 GiB of 8-bit samples, 8 GiB of 16-bit
// ones), in one strip that is not there.
Bytes TiffOfManySamples(std::uint32_t bits) {
  return testing::TiffBlock({{256, 4, 1, 65535},
                             {257, 4, 1, 1},
                             {258, 3, 1, bits},
                             {259, 3, 1, 1},
                             {262, 3, 1, 1},
                             {273, 4, 1, 8},
                             {277, 3, 1, 65535},
                             {278, 4, 1, 1},
                             {279, 4, 1, 16}});
}

// A small progressive JPEG of ours whose frame is then made to declare 16384 x 16384: each scan's
// data ends at the next scan's tables, long before its blocks do. Filling the rest of the frame
// in, scan after scan, took 800 MiB of coefficients.
Bytes ProgressiveJpegDeclaringMore() {
  testing::JpegOptions options;
  options.progressive = true;
  Bytes b = testing::EncodeJpeg(testing::Photo(64, 48), options);
  for (std::size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xC2) {
      b[i + 5] = 0x40, b[i + 6] = 0;
      b[i + 7] = 0x40, b[i + 8] = 0;
      break;
    }
  }
  return b;
}

// An RLE8 BMP of 16384 x 16384 whose rows are said to run top-down, which run-length rows never
// do: a run, the end of the picture. Qt's reader took a gigabyte for it.
Bytes TopDownRunLengthBmp() {
  Bytes b(14 + 40 + 4 * 2, 0);
  b[0] = 'B', b[1] = 'M';
  PutLe32(b, 10, std::uint32_t(b.size()));
  PutLe32(b, 14, 40);
  PutLe32(b, 18, 16384);
  PutLe32(b, 22, std::uint32_t(-16384));
  b[26] = 1, b[28] = 8, b[30] = 1;
  PutLe32(b, 46, 2);
  b[58] = 0xFF, b[59] = 0xFF, b[60] = 0xFF;
  b.insert(b.end(), {8, 1, 0, 1});
  return b;
}

struct HostileCase {
  const char* name;
  const char* extension;
  const char* format;
  Bytes (*make)();
  std::string (*reason)();  // null: any reason
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

std::string TooMuchMemory() { return io::msg::PictureNeedsTooMuchMemory(detail::kMaxReaderBlock); }

class HostileHeaderTest : public testing::ScratchDir,
                          public ::testing::WithParamInterface<HostileCase> {};

// A header of a few bytes whose layout asks for a large block beside the picture is refused
// before the block is taken, or fails at its missing data having taken only what that data
// needed: well under 200 MiB, where the blocks these headers ask for are gigabytes.
TEST_P(HostileHeaderTest, IsRefusedQuicklyInLittleMemory) {
  const HostileCase& c = GetParam();
  const std::string path = Path(std::string("hostile.") + c.extension);
  testing::WriteFile(path, c.make());
  std::string error;
  const double peak_mib = testing::PeakMibDuring([&] {
    try {
      LoadPicture(path);
    } catch (const core::GraphicError& e) {
      error = e.what();
    }
  });
  const std::string prefix = io::msg::CannotReadPicture(c.format, path, "");
  EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
  if (c.reason) {
    EXPECT_EQ(error, io::msg::CannotReadPicture(c.format, path, c.reason()));
  }
  if (!testing::kSanitized) {
    EXPECT_LT(peak_mib, 200.0);
  }
  RecordProperty("peak_mib", std::to_string(peak_mib));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HostileHeaderTest,
    ::testing::Values(HostileCase{"TiffOf65535Samples", "tif", "TIFF",
                                  [] { return TiffOfManySamples(8); }, TooMuchMemory},
                      HostileCase{"TiffOf65535DeepSamples", "tif", "TIFF",
                                  [] { return TiffOfManySamples(16); }, TooMuchMemory},
                      HostileCase{"InterlacedDeepPng", "png", "PNG", InterlacedDeepPngAtTheLimit,
                                  nullptr},
                      HostileCase{"GifScreenWithoutItsFrame", "gif", "GIF",
                                  LargeGifScreenWithoutItsFrame, io::msg::PictureFileEndsEarly},
                      HostileCase{"ProgressiveJpegDeclaringMore", "jpg", "JPEG",
                                  ProgressiveJpegDeclaringMore, io::msg::PictureFileEndsEarly},
                      HostileCase{"TopDownRunLengthBmp", "bmp", "BMP", TopDownRunLengthBmp,
                                  io::msg::PictureDataDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The time budget ----

// Two rows of eight pixels in RLE8: a run, the end of a row, a run, the end of the picture.
Bytes RunLengthBmp(const std::string&) {
  Bytes b(14 + 40 + 4 * 4, 0);
  b[0] = 'B', b[1] = 'M';
  PutLe32(b, 10, std::uint32_t(b.size()));
  PutLe32(b, 14, 40);
  PutLe32(b, 18, 8);
  PutLe32(b, 22, 2);
  b[26] = 1, b[28] = 8, b[30] = 1;
  PutLe32(b, 46, 4);
  for (int i = 0; i < 16; ++i) b[54 + std::size_t(i)] = std::uint8_t(i * 16);
  b.insert(b.end(), {8, 1, 0, 0, 8, 2, 0, 1});
  return b;
}
Bytes LosslessWebp(const std::string&) { return testing::EncodeWebp(testing::Noise(40, 30, 2)); }
Bytes TranslucentWebp(const std::string&) {
  testing::WebpOptions options;
  options.lossless = false;
  options.alpha = true;
  return testing::EncodeWebp(testing::Photo(40, 30), options);
}
Bytes LossyJxl(const std::string&) {
  return testing::EncodeJxl(testing::Photo(40, 30), testing::JxlOptions{});
}

struct BudgetCase {
  const char* name;
  const char* format;
  MakeFile make;
  core::Picture (*read)(const detail::FileBytes&, const detail::LoadContext&);
  friend void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }
};

class TimeBudgetTest : public testing::ScratchDir,
                       public ::testing::WithParamInterface<BudgetCase> {};

// A load whose time is up stops between rows, passes, frames or tasks with the same text for
// every reader. (The load is made to have started long ago, so that no clock decides.)
TEST_P(TimeBudgetTest, StopsTheReaderWithTheCataloguesText) {
  const BudgetCase& c = GetParam();
  const Bytes bytes = c.make(dir_.string());
  ASSERT_FALSE(bytes.empty());
  const detail::FileBytes file = detail::FileBytes::Copy(bytes.data(), bytes.size());
  // In time, the file loads.
  EXPECT_NO_THROW(c.read(file, detail::LoadContext{"slow", {}, nullptr}));
  LoadOptions options;
  options.time_budget = std::chrono::milliseconds(2500);
  const detail::LoadContext late{"slow", options, nullptr,
                                 std::chrono::steady_clock::now() - std::chrono::seconds(3)};
  EXPECT_THROW_TEXT(c.read(file, late), core::GraphicError,
                    io::msg::CannotReadPicture(c.format, "slow", io::msg::PictureTakesTooLong(3)));
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TimeBudgetTest,
    ::testing::Values(BudgetCase{"Png", "PNG", PlainPng, detail::ReadPng},
                      BudgetCase{"InterlacedPng", "PNG", InterlacedPng, detail::ReadPng},
                      BudgetCase{"Gif", "GIF", OurGif, detail::ReadGif},
                      BudgetCase{"Bmp", "BMP", OurBmp, detail::ReadBmpFile},
                      BudgetCase{"RunLengthBmp", "BMP", RunLengthBmp, detail::ReadBmpFile},
                      BudgetCase{"LosslessWebp", "WebP", LosslessWebp, detail::ReadWebp},
                      BudgetCase{"TranslucentWebp", "WebP", TranslucentWebp, detail::ReadWebp},
                      BudgetCase{"Jxl", "JPEG XL", LossyJxl, detail::ReadJxl}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pictures Qt writes ----

struct QtReadCase {
  const char* name;
  const char* extension;
  const char* qt_format;
  int quality;  // the writer's; 100 is lossless for WebP
};

class QtReadFormatTest : public testing::ScratchDir,
                         public ::testing::WithParamInterface<QtReadCase> {};

// The pixels come through unchanged, in our byte order, and the size limit is the same as for
// our own readers.
TEST_P(QtReadFormatTest, LoadsThePixelsAndHonoursTheLimit) {
  const QtReadCase& c = GetParam();
  if (!QImageWriter::supportedImageFormats().contains(c.qt_format))
    GTEST_SKIP() << "Qt cannot write " << c.qt_format << " here";
  QImage image(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 10 + x * y));
  const std::string path = Path(std::string("small.") + c.extension);
  QImageWriter writer(QString::fromStdString(path), c.qt_format);
  writer.setQuality(c.quality);
  ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();

  const core::Picture picture = LoadPicture(path);
  ASSERT_EQ(picture.image.Width(), 5);
  ASSERT_EQ(picture.image.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(picture.image.Pixels(x, y),
                core::RGB(std::uint8_t(40 * x), std::uint8_t(80 * y), std::uint8_t(10 + x * y)))
          << x << "," << y;

  LoadOptions options;
  options.max_pixels = 14;
  EXPECT_THROW_TEXT(LoadPicture(path, options), core::GraphicError,
                    io::msg::PictureFileTooLarge(path, 5, 3));
}

INSTANTIATE_TEST_SUITE_P(Formats, QtReadFormatTest,
                         ::testing::Values(QtReadCase{"Tiff", "tif", "tiff", -1},
                                           QtReadCase{"WebpLossless", "webp", "webp", 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files that are not pictures on a disk ----

// Each is refused before a byte is read, at once: a FIFO's open would wait for a writer and a
// device's read would not end. The formats read in place (BMP, TIFF) open the file themselves.
struct SpecialFileCase {
  const char* name;
  const char* file_name;
  // Makes the file at `path`; returns the reason CannotOpenFile gives.
  std::string (*make)(const std::string& path);
  friend void PrintTo(const SpecialFileCase& c, std::ostream* os) { *os << c.name; }
};

std::string Fifo(const std::string& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return core::msg::NotARegularFile();
}
std::string LinkToZero(const std::string& path) {
  std::filesystem::create_symlink("/dev/zero", path);
  return core::msg::NotARegularFile();
}
std::string Folder(const std::string& path) {
  std::filesystem::create_directory(path);
  return core::msg::NotARegularFile();
}
// Sparse: no disk is spent on it.
std::string OverLongFile(const std::string& path) {
  std::ofstream(path).put('x');
  std::filesystem::resize_file(path, detail::kMaxPictureFileBytes + 1);
  return core::msg::FileLongerThan((long long)(detail::kMaxPictureFileBytes >> 10));
}

class SpecialFileTest : public testing::ScratchDir,
                        public ::testing::WithParamInterface<SpecialFileCase> {};

TEST_P(SpecialFileTest, IsRefusedAtOnceByName) {
  const SpecialFileCase& c = GetParam();
  const std::string path = Path(c.file_name);
  const std::string reason = c.make(path);
  EXPECT_THROW_TEXT(LoadPicture(path), core::FileError, core::msg::CannotOpenFile(path, reason));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileTest,
                         ::testing::Values(SpecialFileCase{"FifoJpeg", "pipe.jpg", Fifo},
                                           SpecialFileCase{"FifoBmp", "pipe.bmp", Fifo},
                                           SpecialFileCase{"FifoTiff", "pipe.tif", Fifo},
                                           SpecialFileCase{"DevZeroPng", "zero.png", LinkToZero},
                                           SpecialFileCase{"DevZeroTiff", "zero.tiff", LinkToZero},
                                           SpecialFileCase{"FolderJpeg", "folder.jpg", Folder},
                                           SpecialFileCase{"OverLongPng", "long.png",
                                                           OverLongFile}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::io
