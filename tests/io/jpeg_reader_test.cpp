// The JPEG reader: the pixels Qt's reader gave for every kind of JPEG, the
// pipelined progressive decoder against the serial one (also on damaged
// files, which the sanitizer pass runs).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "core/errors.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "jpeg_internal.h"
#include "picture_files.h"
#include "qt_reader_internal.h"

namespace orvane::io {
namespace {

using testing::Bytes;
using testing::EncodeJpeg;
using testing::JpegOptions;
using testing::Photo;

class JpegReader : public testing::ScratchDir {
 protected:
  core::Bitmap LoadWithQt(const std::string& path) {
    LoadOptions as_stored;
    as_stored.auto_orient = false;
    return detail::ReadWithQt(path, "jpeg", core::GraphicClass::Jpeg, "JPEG", as_stored).image;
  }
};

TEST_F(JpegReader, ReadsTheSamePixelsAsQtsReader) {
  struct Case {
    const char* name;
    int w, h;
    JpegOptions options;
  };
  JpegOptions h2v1;
  h2v1.v_samp = 1;
  JpegOptions h1v1;
  h1v1.h_samp = h1v1.v_samp = 1;
  JpegOptions h1v2;
  h1v2.h_samp = 1;
  JpegOptions gray;
  gray.components = 1;
  JpegOptions progressive;
  progressive.progressive = true;
  JpegOptions progressive_h2v1 = h2v1;
  progressive_h2v1.progressive = true;
  JpegOptions restarts;
  restarts.restart_rows = 1;
  JpegOptions cmyk;
  cmyk.components = 4;
  JpegOptions fine;
  fine.quality = 100;
  const Case cases[] = {
      {"4:2:0", 64, 48, JpegOptions{}},
      {"4:2:2 odd size", 37, 23, h2v1},
      {"4:4:4", 33, 17, h1v1},
      {"4:4:0", 31, 29, h1v2},
      {"grey", 45, 31, gray},
      {"progressive 4:2:0", 150, 98, progressive},
      {"progressive 4:2:2", 91, 67, progressive_h2v1},
      {"restart intervals", 70, 40, restarts},
      {"CMYK", 40, 30, cmyk},
      {"one pixel", 1, 1, JpegOptions{}},
      {"quality 100", 29, 13, fine},
  };
  for (const Case& c : cases) {
    const std::string path = Path("case.jpg");
    testing::WriteFile(path, EncodeJpeg(Photo(c.w, c.h), c.options));
    const core::Picture ours = LoadPicture(path);
    EXPECT_EQ(ours.kind, core::GraphicClass::Jpeg) << c.name;
    EXPECT_EQ(ours.image, LoadWithQt(path)) << c.name;
  }
}

// Progressions as encoders write them, and ones that stress the pipeline's
// bookkeeping. Each case says whether the pipelined decoder takes the file.
TEST_F(JpegReader, PipelinedDecodingEqualsSerialDecoding) {
  auto scan = [](std::initializer_list<int> comps, int ss, int se, int ah, int al) {
    jpeg_scan_info s{};
    s.comps_in_scan = int(comps.size());
    int i = 0;
    for (int c : comps) s.component_index[i++] = c;
    s.Ss = ss;
    s.Se = se;
    s.Ah = ah;
    s.Al = al;
    return s;
  };
  struct Case {
    const char* name;
    int w, h, h_samp, v_samp;
    std::vector<jpeg_scan_info> script;  // empty: libjpeg's progression
    int restart_rows;
    bool pipelined;
  };
  const std::vector<jpeg_scan_info> separate_dc = {scan({0}, 0, 0, 0, 0),  scan({1}, 0, 0, 0, 0),
                                                   scan({2}, 0, 0, 0, 0),  scan({0}, 1, 63, 0, 0),
                                                   scan({2}, 1, 63, 0, 0), scan({1}, 1, 63, 0, 0)};
  const std::vector<jpeg_scan_info> spectral_only = {
      scan({0, 1, 2}, 0, 0, 0, 0), scan({0}, 1, 2, 0, 0),  scan({0}, 3, 9, 0, 0),
      scan({0}, 10, 63, 0, 0),     scan({1}, 1, 63, 0, 0), scan({2}, 1, 63, 0, 0)};
  const std::vector<jpeg_scan_info> many_refinements = {
      scan({0, 1, 2}, 0, 0, 0, 2), scan({0}, 1, 63, 0, 3),      scan({1}, 1, 63, 0, 1),
      scan({2}, 1, 63, 0, 1),      scan({0}, 1, 63, 3, 2),      scan({0, 1, 2}, 0, 0, 2, 1),
      scan({0}, 1, 63, 2, 1),      scan({0, 1, 2}, 0, 0, 1, 0), scan({0}, 1, 63, 1, 0),
      scan({2}, 1, 63, 1, 0),      scan({1}, 1, 63, 1, 0)};
  // The low coefficients never refined: libjpeg smooths blocks here, which
  // only the serial decoder does.
  const std::vector<jpeg_scan_info> coarse = {scan({0, 1, 2}, 0, 0, 0, 0), scan({0}, 1, 63, 0, 1),
                                              scan({1}, 1, 63, 0, 0), scan({2}, 1, 63, 0, 0)};
  const std::vector<jpeg_scan_info> dc_only_first = {scan({0, 1}, 0, 0, 0, 0),
                                                     scan({2}, 0, 0, 0, 0), scan({0}, 1, 63, 0, 0)};
  const Case cases[] = {
      {"libjpeg's progression 4:2:0", 203, 157, 2, 2, {}, 0, true},
      {"libjpeg's progression 4:2:2", 120, 250, 2, 1, {}, 0, true},
      {"libjpeg's progression 4:4:4", 77, 61, 1, 1, {}, 0, true},
      {"one DC scan per component", 99, 140, 2, 2, separate_dc, 0, true},
      {"spectral selection only", 64, 200, 2, 1, spectral_only, 0, true},
      {"many refinements", 150, 131, 2, 2, many_refinements, 0, true},
      {"restart intervals", 130, 90, 2, 2, {}, 1, true},
      {"a picture one block high", 260, 8, 2, 2, {}, 0, true},
      // Each band gives back the coefficient rows it has passed, a megabyte
      // and more at a time; what a band still reads must not be among them.
      {"bands that give back their passed rows", 2400, 2000, 2, 2, {}, 0, true},
      {"low coefficients left coarse", 90, 90, 2, 2, coarse, 0, false},
      {"low coefficients left coarse, in a large picture", 2400, 2000, 2, 2, coarse, 0, false},
      {"chroma without AC scans", 50, 70, 2, 2, dc_only_first, 0, false},
  };
  // More bands than this machine has cores, so that band edges are many.
  const testing::Workers workers(5);
  for (const Case& c : cases) {
    JpegOptions options;
    options.progressive = true;
    options.h_samp = c.h_samp;
    options.v_samp = c.v_samp;
    options.script = c.script;
    options.restart_rows = c.restart_rows;
    const Bytes bytes = EncodeJpeg(Photo(c.w, c.h, 3), options);
    const auto file = detail::FileBytes::Copy(bytes.data(), bytes.size());
    const detail::LoadContext context{"case.jpg", {}, nullptr};
    const core::Bitmap serial = detail::DecodeJpeg(file, context, detail::JpegPath::Serial).image;

    const detail::JpegLayout layout = detail::ReadJpegLayout(bytes.data(), bytes.size());
    detail::UprightPicture picture(c.w, c.h, detail::Orientation::Normal, nullptr);
    EXPECT_EQ(detail::DecodeJpegPipelined(layout, {}, std::chrono::steady_clock::time_point::max(),
                                          picture),
              c.pipelined)
        << c.name;
    if (c.pipelined) {
      EXPECT_EQ(picture.Take(), serial) << c.name;
    } else {
      // Only the serial decode takes these, giving back the coefficient rows
      // its output pass has passed; Qt's reader, libjpeg on its own, checks it.
      const std::string path = Path("case.jpg");
      testing::WriteFile(path, bytes);
      EXPECT_EQ(serial, LoadWithQt(path)) << c.name;
    }
    // Through the reader, either way, the same pixels.
    EXPECT_EQ(detail::DecodeJpeg(file, context, detail::JpegPath::Pipelined).image, serial)
        << c.name;
  }
}

TEST_F(JpegReader, DamagedProgressiveFilesDecodeAlikeOnBothPaths) {
  JpegOptions options;
  options.progressive = true;
  const Bytes good = EncodeJpeg(Photo(96, 80, 5), options);
  const testing::Workers workers(3);
  std::mt19937 rng(11);
  const detail::LoadContext context{"damaged.jpg", {}, nullptr};
  for (int round = 0; round < 40; ++round) {
    Bytes damaged = good;
    // Flips in the scans' data; the headers stay readable most of the time.
    for (int flips = 0; flips <= round % 6; ++flips)
      damaged[600 + rng() % (damaged.size() - 602)] ^= std::uint8_t(1 + rng() % 255);
    const auto file = detail::FileBytes::Copy(damaged.data(), damaged.size());
    std::string serial_error, pipelined_error;
    core::Bitmap serial, pipelined;
    try {
      serial = detail::DecodeJpeg(file, context, detail::JpegPath::Serial).image;
    } catch (const core::GraphicError& e) {
      serial_error = e.what();
    }
    try {
      pipelined = detail::DecodeJpeg(file, context, detail::JpegPath::Pipelined).image;
    } catch (const core::GraphicError& e) {
      pipelined_error = e.what();
    }
    EXPECT_EQ(pipelined_error, serial_error) << "round " << round;
    EXPECT_EQ(pipelined, serial) << "round " << round;
  }
}

// An end-of-image marker inside the scans ends the data as surely as the end
// of the file: refused on both decoding paths, before the rest is decoded.
TEST_F(JpegReader, EndOfImageBeforeTheLastRowIsAnError) {
  JpegOptions progressive;
  progressive.progressive = true;
  const testing::Workers workers(3);
  for (const JpegOptions& options : {JpegOptions{}, progressive}) {
    const Bytes good = EncodeJpeg(Photo(160, 120), options);
    for (const double keep : {0.3, 0.6, 0.95}) {
      Bytes cut(good.begin(), good.begin() + long(double(good.size()) * keep));
      // Never end on a marker's first byte: FF FF D9 is still an EOI.
      cut.insert(cut.end(), {0xFF, 0xD9});
      const auto file = detail::FileBytes::Copy(cut.data(), cut.size());
      const detail::LoadContext context{"cut.jpg", {}, nullptr};
      for (const detail::JpegPath path : {detail::JpegPath::Serial, detail::JpegPath::Pipelined}) {
        SCOPED_TRACE(std::string(options.progressive ? "progressive " : "baseline ") +
                     std::to_string(keep) +
                     (path == detail::JpegPath::Serial ? " serial" : " pipelined"));
        EXPECT_THROW_TEXT(
            detail::DecodeJpeg(file, context, path), core::GraphicError,
            io::msg::CannotReadPicture("JPEG", "cut.jpg", io::msg::PictureFileEndsEarly()));
      }
    }
  }
}

// A 16384 x 16384 frame whose only data is a few bytes and an early EOI:
// refused at the first missing block, without decoding 268 M grey pixels.
TEST_F(JpegReader, HugeFrameWithEarlyEndIsRefused) {
  Bytes bytes = EncodeJpeg(Photo(16, 16), JpegOptions{});
  for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = bytes[i + 7] = 0x40;  // 16384
      bytes[i + 6] = bytes[i + 8] = 0x00;
      break;
    }
  }
  testing::WriteFile(Path("early.jpg"), bytes);
  EXPECT_THROW_TEXT(
      LoadPicture(Path("early.jpg")), core::GraphicError,
      io::msg::CannotReadPicture("JPEG", Path("early.jpg"), io::msg::PictureFileEndsEarly()));
}

TEST(JpegScanLimit, FallsWithThePictureSize) {
  const struct {
    long long w, h;
    int limit;
  } cases[] = {
      {1, 1, 100}, {4096, 4096, 100}, {8192, 8192, 96}, {16384, 16384, 24}, {65535, 65535, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(detail::JpegScanLimit(c.w, c.h), c.limit) << c.w << " x " << c.h;
}

// One scan per coefficient of each component: 1 + 63 scans of a grey
// picture decode; 1 + 2 x 63 of a colour one are too many.
TEST_F(JpegReader, ProgressiveFilesWithTooManyScansAreRefused) {
  auto scan = [](int comps, int component, int ss, int se) {
    jpeg_scan_info s{};
    s.comps_in_scan = comps;
    for (int i = 0; i < comps; ++i) s.component_index[i] = component + i;
    s.Ss = ss;
    s.Se = se;
    return s;
  };
  JpegOptions grey;
  grey.components = 1;
  grey.progressive = true;
  grey.script.push_back(scan(1, 0, 0, 0));
  JpegOptions colour;
  colour.progressive = true;
  colour.script.push_back(scan(3, 0, 0, 0));
  for (int k = 1; k < 64; ++k) {
    grey.script.push_back(scan(1, 0, k, k));
    colour.script.push_back(scan(1, 0, k, k));
    colour.script.push_back(scan(1, 1, k, k));
  }
  const testing::Workers workers(3);
  const Bytes grey_bytes = EncodeJpeg(Photo(64, 48, 1), grey);
  const Bytes colour_bytes = EncodeJpeg(Photo(64, 48, 3), colour);
  const auto grey_file = detail::FileBytes::Copy(grey_bytes.data(), grey_bytes.size());
  const auto colour_file = detail::FileBytes::Copy(colour_bytes.data(), colour_bytes.size());
  const detail::LoadContext context{"scans.jpg", {}, nullptr};
  for (const detail::JpegPath path : {detail::JpegPath::Serial, detail::JpegPath::Pipelined}) {
    EXPECT_EQ(detail::DecodeJpeg(grey_file, context, path).image.Width(), 64);
    EXPECT_THROW_TEXT(
        detail::DecodeJpeg(colour_file, context, path), core::GraphicError,
        io::msg::CannotReadPicture("JPEG", "scans.jpg", io::msg::PictureHasTooManyScans(100)));
  }
}

// A load whose time is up stops decoding and says so, on both paths. (The
// load is made to have started long ago, so that no clock decides.)
TEST_F(JpegReader, DecodingStopsWhenTheTimeBudgetIsSpent) {
  JpegOptions progressive;
  progressive.progressive = true;
  const testing::Workers workers(3);
  LoadOptions options;
  options.time_budget = std::chrono::milliseconds(2500);
  const detail::LoadContext late{"slow.jpg", options, nullptr,
                                 std::chrono::steady_clock::now() - std::chrono::seconds(3)};
  LoadOptions unlimited;
  unlimited.time_budget = std::chrono::milliseconds(0);
  const detail::LoadContext in_time{"slow.jpg", unlimited, nullptr,
                                    std::chrono::steady_clock::now() - std::chrono::seconds(3)};
  for (const JpegOptions& jpeg : {JpegOptions{}, progressive}) {
    const Bytes bytes = EncodeJpeg(Photo(96, 64), jpeg);
    const auto file = detail::FileBytes::Copy(bytes.data(), bytes.size());
    for (const detail::JpegPath path : {detail::JpegPath::Serial, detail::JpegPath::Pipelined}) {
      EXPECT_EQ(detail::DecodeJpeg(file, in_time, path).image.Height(), 64);
      EXPECT_THROW_TEXT(
          detail::DecodeJpeg(file, late, path), core::GraphicError,
          io::msg::CannotReadPicture("JPEG", "slow.jpg", io::msg::PictureTakesTooLong(3)));
    }
  }
}

}  // namespace
}  // namespace orvane::io
