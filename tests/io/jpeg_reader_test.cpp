// The JPEG reader: the pixels Qt's reader gave for every kind of JPEG, the
// pipelined progressive decoder against the serial one (also on damaged
// files, which the sanitizer pass runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/errors.h"
#include "core/messages.h"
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
      {"low coefficients left coarse", 90, 90, 2, 2, coarse, 0, false},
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
    EXPECT_EQ(detail::DecodeJpegPipelined(layout, {}, picture), c.pipelined) << c.name;
    if (c.pipelined) {
      EXPECT_EQ(picture.Take(), serial) << c.name;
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

}  // namespace
}  // namespace orvane::io
