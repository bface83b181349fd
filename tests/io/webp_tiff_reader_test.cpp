// The WebP reader over libwebp and the TIFF reader over libtiff. Files are
// written in the test with the same libraries, from pictures made in code,
// in the layouts real writers use, and must load exactly as their samples
// say (lossy WebP within a small mean difference); transparency is composed
// over white, profiles and orientations act as they do for PNG, damaged
// files are refused with our message and nothing printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>

#include "core/errors.h"
#include "core/messages.h"
#include "icc_profiles.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "reader_internal.h"
#include "webp_tiff_pictures.h"

namespace orvane::io {
namespace {

using testing::Bytes;

class WebpTiffReaders : public testing::ScratchDir {
 protected:
  core::Bitmap Load(const std::string& name, const Bytes& bytes, LoadOptions options = {},
                    std::vector<std::string>* warnings = nullptr) {
    testing::WriteFile(Path(name), bytes);
    return LoadPicture(Path(name), options, warnings).image;
  }
};

// Display P3, which moves sRGB values.
Bytes WideProfile() {
  return testing::SaveProfile(testing::RgbProfile(testing::kD65, testing::kDisplayP3Primaries,
                                                  cmsBuildGamma(nullptr, 2.2)));
}

// ---- WebP ----

TEST_F(WebpTiffReaders, WebpLosslessIsExactAndAlphaComposesOverWhite) {
  const core::Bitmap picture = testing::Noise(37, 29, 3);
  EXPECT_EQ(Load("opaque.webp", testing::EncodeWebp(picture)), picture);
  testing::WebpOptions translucent;
  translucent.alpha = true;
  EXPECT_EQ(Load("alpha.webp", testing::EncodeWebp(picture, translucent)),
            testing::OverWhiteWithTestAlpha(picture));
}

TEST_F(WebpTiffReaders, WebpLossyIsClose) {
  const core::Bitmap picture = testing::Photo(64, 48);
  testing::WebpOptions lossy;
  lossy.lossless = false;
  EXPECT_LT(
      testing::MeanDifference(Load("lossy.webp", testing::EncodeWebp(picture, lossy)), picture),
      4.0);
  lossy.alpha = true;
  EXPECT_LT(testing::MeanDifference(Load("lossy_alpha.webp", testing::EncodeWebp(picture, lossy)),
                                    testing::OverWhiteWithTestAlpha(picture)),
            4.0);
}

// The first frame where the animation puts it; what it leaves uncovered is
// white, and later frames are not drawn.
TEST_F(WebpTiffReaders, AnimatedWebpShowsItsFirstFrameOnTheCanvas) {
  const core::Bitmap first = testing::Noise(10, 6, 1);
  const core::Bitmap second = testing::Solid(30, 20, 0, 0, 255);
  const Bytes file = testing::EncodeWebpAnimation(
      30, 20, {{testing::EncodeWebp(first), 4, 8}, {testing::EncodeWebp(second), 0, 0}});
  ASSERT_FALSE(file.empty());
  core::Bitmap expected = testing::Solid(30, 20, 255, 255, 255);
  expected.Draw(4, 8, first);
  EXPECT_EQ(Load("anim.webp", file), expected);
}

// A profile converts the colours as the PNG reader converts the same
// pixels with the same profile; a damaged one is named in a warning.
TEST_F(WebpTiffReaders, ProfilesConvertAsForPng) {
  const core::Bitmap picture = testing::Noise(20, 10, 9);
  testing::WebpOptions webp;
  webp.icc = WideProfile();
  testing::PngOptions png;
  png.icc = webp.icc;
  const core::Bitmap converted = Load("wide.png", testing::EncodePng(picture, png));
  ASSERT_NE(converted, picture);
  EXPECT_EQ(Load("wide.webp", testing::EncodeWebp(picture, webp)), converted);

  testing::TiffOptions tiff;
  tiff.width = 20, tiff.height = 10;
  tiff.icc = webp.icc;
  const auto rgb = [&](int x, int y, int s) {
    return unsigned(picture.ScanLine(y)[3 * x + 2 - s]);
  };
  EXPECT_EQ(Load("wide.tif", testing::EncodeTiff(tiff, rgb)), converted);

  webp.icc.assign(200, 7);
  std::vector<std::string> warnings;
  EXPECT_EQ(Load("bad_profile.webp", testing::EncodeWebp(picture, webp), {}, &warnings), picture);
  EXPECT_EQ(warnings, std::vector<std::string>{io::msg::ColorProfileIgnored(
                          Path("bad_profile.webp"), io::msg::ProfileNotReadable())});
}

// A lossless WebP of one colour as small as the format allows, written bit by bit (not by
// libwebp): every prefix code has a single symbol, so the pixels take no bits at all. Of
// transparent black the whole file is 28 bytes, less than the header check once wanted to see.
Bytes OneColourWebp(int w, int h, std::uint8_t alpha) {
  Bytes bits;  // one bit per element, least significant first
  const auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bits.push_back(std::uint8_t((v >> i) & 1));
  };
  const auto one_symbol = [&](std::uint8_t symbol) {
    put(1, 1);  // a simple code
    put(0, 1);  // of one symbol
    put(symbol > 1, 1);
    put(symbol, symbol > 1 ? 8 : 1);
  };
  put(std::uint32_t(w - 1), 14);
  put(std::uint32_t(h - 1), 14);
  put(1, 1);  // alpha in use
  put(0, 3);  // version
  put(0, 1);  // no transform
  put(0, 1);  // no colour cache
  put(0, 1);  // no meta prefix codes
  for (const std::uint8_t symbol : {0, 0, 0, int(alpha), 0}) one_symbol(symbol);  // G R B A dist
  Bytes payload = {0x2F};
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t byte = 0;
    for (std::size_t j = 0; j < 8 && i + j < bits.size(); ++j) byte |= bits[i + j] << j;
    payload.push_back(byte);
  }
  Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
  for (int i = 0; i < 4; ++i) file.push_back(std::uint8_t(payload.size() >> (8 * i)));
  file.insert(file.end(), payload.begin(), payload.end());
  if (payload.size() % 2) file.push_back(0);
  const std::size_t riff = file.size() - 8;
  for (int i = 0; i < 4; ++i) file[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));
  return file;
}

TEST_F(WebpTiffReaders, WebpOfOneColourInAFewBytesLoads) {
  for (const auto& [w, h] : {std::pair{100, 100}, std::pair{1, 1}, std::pair{16383, 3}}) {
    const Bytes clear = OneColourWebp(w, h, 0);
    EXPECT_EQ(clear.size(), 28u);
    EXPECT_EQ(Load("clear.webp", clear), testing::Solid(w, h, 255, 255, 255)) << w << "x" << h;
    EXPECT_EQ(Load("black.webp", OneColourWebp(w, h, 255)), testing::Solid(w, h, 0, 0, 0))
        << w << "x" << h;
  }
}

// An EXIF chunk's orientation turns the picture as an EXIF orientation turns a PNG, whichever
// way the frame is decoded (in place, upside down, through scratch rows for alpha or a turn),
// also an animation's canvas; with automatic orientation off the picture loads as stored.
TEST_F(WebpTiffReaders, WebpExifOrientationTurnsAsForPng) {
  const core::Bitmap stored = testing::Noise(13, 7, 4);
  testing::WebpOptions translucent;
  translucent.alpha = true;
  core::Bitmap canvas = testing::Solid(20, 12, 255, 255, 255);
  canvas.Draw(4, 2, stored);
  LoadOptions as_stored;
  as_stored.auto_orient = false;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const Bytes exif = testing::OrientationTiff(orientation);
    testing::PngOptions png;
    png.exif = exif;
    const core::Bitmap turned = Load("turned.png", testing::EncodePng(stored, png));
    const core::Bitmap turned_alpha =
        Load("turned_alpha.png", testing::EncodePng(testing::OverWhiteWithTestAlpha(stored), png));
    const core::Bitmap turned_canvas = Load("turned_canvas.png", testing::EncodePng(canvas, png));
    const Bytes opaque = testing::AddWebpChunks(testing::EncodeWebp(stored), {}, exif);
    EXPECT_EQ(Load("opaque.webp", opaque), turned);
    EXPECT_EQ(Load("opaque.webp", opaque, as_stored), stored);
    EXPECT_EQ(Load("alpha.webp",
                   testing::AddWebpChunks(testing::EncodeWebp(stored, translucent), {}, exif)),
              turned_alpha);
    // With the "Exif\0\0" some writers put first.
    EXPECT_EQ(Load("prefixed.webp", testing::AddWebpChunks(testing::EncodeWebp(stored), {},
                                                           testing::ExifPayload(exif))),
              turned);
    const Bytes animation = testing::AddWebpChunks(
        testing::EncodeWebpAnimation(20, 12, {{testing::EncodeWebp(stored), 4, 2}}), {}, exif);
    ASSERT_FALSE(animation.empty());
    EXPECT_EQ(Load("anim.webp", animation), turned_canvas);
  }
  std::vector<std::string> warnings;
  const Bytes damaged =
      testing::AddWebpChunks(testing::EncodeWebp(stored), {}, Bytes{'I', 'I', 42, 0, 200, 0});
  EXPECT_EQ(Load("damaged.webp", damaged, {}, &warnings), stored);
  EXPECT_EQ(warnings, std::vector<std::string>{io::msg::OrientationIgnored(
                          Path("damaged.webp"), io::msg::ExifDamaged())});
}

TEST_F(WebpTiffReaders, DamagedWebpIsRefusedWithOurMessage) {
  const Bytes whole = testing::EncodeWebp(testing::Noise(40, 30, 2));
  Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 2 / 3));
  EXPECT_THROW_TEXT(
      Load("cut.webp", cut), core::GraphicError,
      io::msg::CannotReadPicture("WebP", Path("cut.webp"), io::msg::PictureFileEndsEarly()));
  // The lossless stream's first bits, which say how it is coded, made nonsense.
  Bytes garbled = whole;
  for (std::size_t i = 25; i < 40; ++i) garbled[i] = 0xFF;
  EXPECT_THROW_TEXT(
      Load("garbled.webp", garbled), core::GraphicError,
      io::msg::CannotReadPicture("WebP", Path("garbled.webp"), io::msg::PictureDataDamaged()));
}

// ---- TIFF ----

using Pixel = std::array<int, 3>;  // blue, green, red

struct TiffCase {
  const char* name;
  testing::TiffOptions options;
  std::function<unsigned(int, int, int)> sample;
  std::function<Pixel(int, int)> expected;
  int tolerance = 0;  // libtiff's own conversion rounds its own way
  friend void PrintTo(const TiffCase& c, std::ostream* os) { *os << c.name; }
};

const core::Bitmap& Source() {
  static const core::Bitmap picture = testing::Noise(37, 29, 5);
  return picture;
}
// Channel 0 red, 1 green, 2 blue, 8 bits.
unsigned Rgb(int x, int y, int c) { return Source().ScanLine(y)[3 * x + 2 - c]; }
unsigned Grey(int x, int y) { return (Rgb(x, y, 0) + Rgb(x, y, 1)) / 2; }
Pixel Stored(int x, int y) { return {int(Rgb(x, y, 2)), int(Rgb(x, y, 1)), int(Rgb(x, y, 0))}; }
Pixel Greys(int v) { return {v, v, v}; }
int OverWhite(int c, int a) {
  const int t = c * a;
  return ((t + (t >> 8) + 0x80) >> 8) + 255 - a;
}
Pixel Composed(int x, int y) {
  const int a = testing::TestAlpha(x, y);
  return {OverWhite(int(Rgb(x, y, 2)), a), OverWhite(int(Rgb(x, y, 1)), a),
          OverWhite(int(Rgb(x, y, 0)), a)};
}
unsigned WithAlpha(int x, int y, int s) { return s < 3 ? Rgb(x, y, s) : testing::TestAlpha(x, y); }
// Half a level above v in 16 bits: rounds to v, where dropping the low byte
// gives v + 1 for the upper half of the levels.
unsigned Deep(unsigned v) { return v == 255 ? 65535 : v * 257 + 128; }

testing::TiffOptions Layout(std::uint16_t photometric, int samples, int bits) {
  testing::TiffOptions o;
  o.width = Source().Width(), o.height = Source().Height();
  o.photometric = photometric, o.samples = samples, o.bits = bits;
  return o;
}
testing::TiffOptions With(testing::TiffOptions o,
                          const std::function<void(testing::TiffOptions&)>& f) {
  f(o);
  return o;
}

class TiffLayouts : public WebpTiffReaders, public ::testing::WithParamInterface<TiffCase> {};

TEST_P(TiffLayouts, LoadAsTheirSamplesSay) {
  const TiffCase& c = GetParam();
  const Bytes file = testing::EncodeTiff(c.options, c.sample);
  ASSERT_FALSE(file.empty());
  const core::Bitmap loaded = Load("layout.tif", file);
  ASSERT_EQ(loaded.Width(), c.options.width);
  ASSERT_EQ(loaded.Height(), c.options.height);
  int wrong = 0;
  for (int y = 0; y < loaded.Height(); ++y)
    for (int x = 0; x < loaded.Width(); ++x) {
      const Pixel want = c.expected(x, y);
      const std::uint8_t* got = loaded.ScanLine(y) + 3 * x;
      for (int ch = 0; ch < 3; ++ch)
        if (std::abs(got[ch] - want[std::size_t(ch)]) > c.tolerance && wrong++ < 3)
          ADD_FAILURE() << "at " << x << "," << y << " channel " << ch << ": " << int(got[ch])
                        << " instead of " << want[std::size_t(ch)];
    }
  EXPECT_EQ(wrong, 0);
  // Bytes already in memory (a file that is no regular one) read alike.
  const detail::LoadContext context{"layout.tif", {}, nullptr};
  EXPECT_EQ(detail::ReadTiff(detail::FileBytes::Copy(file.data(), file.size()), context).image,
            loaded);
}

const TiffCase kTiffCases[] = {
    {"Rgb8", Layout(PHOTOMETRIC_RGB, 3, 8), Rgb, Stored},
    {"Rgb16RoundedLzw",
     With(Layout(PHOTOMETRIC_RGB, 3, 16), [](auto& o) { o.compression = COMPRESSION_LZW; }),
     [](int x, int y, int s) { return Deep(Rgb(x, y, s)); }, Stored},
    {"RgbaUnassociated", Layout(PHOTOMETRIC_RGB, 4, 8), WithAlpha, Composed},
    {"RgbaAssociated",
     With(Layout(PHOTOMETRIC_RGB, 4, 8), [](auto& o) { o.extra = EXTRASAMPLE_ASSOCALPHA; }),
     [](int x, int y, int s) {
       return s < 3 ? Rgb(x, y, s) * testing::TestAlpha(x, y) / 255 : testing::TestAlpha(x, y);
     },
     [](int x, int y) {
       const int a = testing::TestAlpha(x, y);
       return Pixel{int(Rgb(x, y, 2)) * a / 255 + 255 - a, int(Rgb(x, y, 1)) * a / 255 + 255 - a,
                    int(Rgb(x, y, 0)) * a / 255 + 255 - a};
     }},
    {"RgbWithAnUnspecifiedExtraSample",
     With(Layout(PHOTOMETRIC_RGB, 4, 8), [](auto& o) { o.extra = EXTRASAMPLE_UNSPECIFIED; }),
     WithAlpha, Stored},
    {"Grey8", Layout(PHOTOMETRIC_MINISBLACK, 1, 8), [](int x, int y, int) { return Grey(x, y); },
     [](int x, int y) { return Greys(int(Grey(x, y))); }},
    {"Grey16", Layout(PHOTOMETRIC_MINISBLACK, 1, 16),
     [](int x, int y, int) { return Deep(Grey(x, y)); },
     [](int x, int y) { return Greys(int(Grey(x, y))); }},
    {"GreyWithAlpha", Layout(PHOTOMETRIC_MINISBLACK, 2, 8),
     [](int x, int y, int s) { return s == 0 ? Grey(x, y) : testing::TestAlpha(x, y); },
     [](int x, int y) { return Greys(OverWhite(int(Grey(x, y)), testing::TestAlpha(x, y))); }},
    {"BilevelMinIsWhiteFax",
     With(Layout(PHOTOMETRIC_MINISWHITE, 1, 1),
          [](auto& o) { o.compression = COMPRESSION_CCITTFAX4; }),
     [](int x, int y, int) { return unsigned(Grey(x, y) > 127); },
     [](int x, int y) { return Greys(Grey(x, y) > 127 ? 0 : 255); }},
    {"Grey4", Layout(PHOTOMETRIC_MINISBLACK, 1, 4),
     [](int x, int y, int) { return Grey(x, y) >> 4; },
     [](int x, int y) { return Greys(int(Grey(x, y) >> 4) * 17); }},
    {"Palette4",
     With(Layout(PHOTOMETRIC_PALETTE, 1, 4),
          [](auto& o) {
            for (int c = 0; c < 3; ++c)
              for (int i = 0; i < 16; ++i) o.colormap.push_back(std::uint16_t(i * 4000 + c * 300));
          }),
     [](int x, int y, int) { return unsigned(x + y) % 16; },
     [](int x, int y) {
       const int i = (x + y) % 16;
       return Pixel{(i * 4000 + 600) >> 8, (i * 4000 + 300) >> 8, (i * 4000) >> 8};
     }},
    {"PlanarRgb8", With(Layout(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.planar = true; }), Rgb,
     Stored},
    {"PlanarRgb16Deflate",
     With(Layout(PHOTOMETRIC_RGB, 3, 16),
          [](auto& o) { o.planar = true, o.compression = COMPRESSION_ADOBE_DEFLATE; }),
     [](int x, int y, int s) { return Deep(Rgb(x, y, s)); }, Stored},
    {"TiledRgb8WithEdgeTiles", With(Layout(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.tile = 16; }),
     Rgb, Stored},
    {"TiledRgba16", With(Layout(PHOTOMETRIC_RGB, 4, 16), [](auto& o) { o.tile = 32; }),
     [](int x, int y, int s) {
       return s < 3 ? Rgb(x, y, s) * 257 : testing::TestAlpha(x, y) * 257u;
     },
     Composed},
    {"OneStripLzw",
     With(Layout(PHOTOMETRIC_RGB, 3, 8),
          [](auto& o) { o.rows_per_strip = o.height, o.compression = COMPRESSION_LZW; }),
     Rgb, Stored},
    // Through libtiff's conversion to RGBA: planes with alpha, CMYK.
    {"PlanarRgbaByLibtiff", With(Layout(PHOTOMETRIC_RGB, 4, 8), [](auto& o) { o.planar = true; }),
     WithAlpha, Composed, 1},
    {"CmykByLibtiff", Layout(PHOTOMETRIC_SEPARATED, 4, 8),
     [](int x, int y, int s) { return s < 3 ? 255 - Rgb(x, y, s) : 0u; }, Stored, 1},
    {"TiledCmykByLibtiff", With(Layout(PHOTOMETRIC_SEPARATED, 4, 8), [](auto& o) { o.tile = 16; }),
     [](int x, int y, int s) { return s < 3 ? 255 - Rgb(x, y, s) : 0u; }, Stored, 1},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TiffLayouts, ::testing::ValuesIn(kTiffCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every depth from 1 to 16 bits of grey, grey with alpha and palette, and the deep RGB of
// scanners and microscopes, read by us: each sample scaled to 8 bits, rounded, the largest
// value white; palette entries by their high byte.
unsigned Deepened(unsigned v8, int bits) { return (v8 * ((1u << bits) - 1) + 127) / 255; }
int Back(unsigned v, int bits) {
  return int(std::floor(double(v) * 255.0 / double((1u << bits) - 1) + 0.5));
}

std::vector<TiffCase> DepthCases() {
  static std::deque<std::string> names;  // the cases keep pointers to their names
  std::vector<TiffCase> cases;
  const auto add = [&](std::string name, testing::TiffOptions o,
                       std::function<unsigned(int, int, int)> sample,
                       std::function<Pixel(int, int)> expected) {
    names.push_back(std::move(name));
    cases.push_back({names.back().c_str(), std::move(o), std::move(sample), std::move(expected)});
  };
  for (int bits = 1; bits <= 16; ++bits) {
    const std::string depth = std::to_string(bits);
    add(
        "Grey" + depth, Layout(PHOTOMETRIC_MINISBLACK, 1, bits),
        [bits](int x, int y, int) { return Deepened(Grey(x, y), bits); },
        [bits](int x, int y) { return Greys(Back(Deepened(Grey(x, y), bits), bits)); });
    add(
        "GreyAlpha" + depth, Layout(PHOTOMETRIC_MINISBLACK, 2, bits),
        [bits](int x, int y, int s) {
          return Deepened(s == 0 ? Grey(x, y) : testing::TestAlpha(x, y), bits);
        },
        [bits](int x, int y) {
          return Greys(OverWhite(Back(Deepened(Grey(x, y), bits), bits),
                                 Back(Deepened(testing::TestAlpha(x, y), bits), bits)));
        });
    const unsigned entries = 1u << bits;
    testing::TiffOptions palette = Layout(PHOTOMETRIC_PALETTE, 1, bits);
    const auto entry = [](unsigned i, int c) {
      return std::uint16_t((i * 7919u + unsigned(c) * 21011u) & 0xFFFF);
    };
    for (int c = 0; c < 3; ++c)
      for (unsigned i = 0; i < entries; ++i) palette.colormap.push_back(entry(i, c));
    add(
        "Palette" + depth, palette,
        [entries](int x, int y, int) { return unsigned(x * 31 + y * 17) % entries; },
        [entries, entry](int x, int y) {
          const unsigned i = unsigned(x * 31 + y * 17) % entries;
          return Pixel{entry(i, 2) >> 8, entry(i, 1) >> 8, entry(i, 0) >> 8};
        });
  }
  for (const int bits : {10, 12, 14}) {
    const std::string depth = std::to_string(bits);
    const auto deep = [bits](int x, int y, int s) { return Deepened(Rgb(x, y, s), bits); };
    const auto back = [bits](int x, int y) {
      return Pixel{Back(Deepened(Rgb(x, y, 2), bits), bits),
                   Back(Deepened(Rgb(x, y, 1), bits), bits),
                   Back(Deepened(Rgb(x, y, 0), bits), bits)};
    };
    add("Rgb" + depth, Layout(PHOTOMETRIC_RGB, 3, bits), deep, back);
    add("PlanarRgb" + depth,
        With(Layout(PHOTOMETRIC_RGB, 3, bits), [](auto& o) { o.planar = true; }), deep, back);
    add("TiledRgb" + depth, With(Layout(PHOTOMETRIC_RGB, 3, bits), [](auto& o) { o.tile = 16; }),
        deep, back);
    add(
        "Rgba" + depth, Layout(PHOTOMETRIC_RGB, 4, bits),
        [bits](int x, int y, int s) {
          return Deepened(s < 3 ? Rgb(x, y, s) : testing::TestAlpha(x, y), bits);
        },
        [bits](int x, int y) {
          const int a = Back(Deepened(testing::TestAlpha(x, y), bits), bits);
          return Pixel{OverWhite(Back(Deepened(Rgb(x, y, 2), bits), bits), a),
                       OverWhite(Back(Deepened(Rgb(x, y, 1), bits), bits), a),
                       OverWhite(Back(Deepened(Rgb(x, y, 0), bits), bits), a)};
        });
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Depths, TiffLayouts, ::testing::ValuesIn(DepthCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The extremes of a deep sample: 0 is black, the largest value white.
TEST_F(WebpTiffReaders, DeepTiffSamplesReachWhite) {
  for (const int bits : {2, 10, 12, 14}) {
    testing::TiffOptions o;
    o.width = 2, o.height = 1;
    o.photometric = PHOTOMETRIC_MINISBLACK, o.samples = 1, o.bits = bits;
    const core::Bitmap loaded = Load("extremes.tif", testing::EncodeTiff(o, [&](int x, int, int) {
                                       return x == 0 ? 0u : (1u << bits) - 1;
                                     }));
    EXPECT_EQ(loaded.Pixels(0, 0), core::RGB(0, 0, 0)) << bits;
    EXPECT_EQ(loaded.Pixels(1, 0), core::RGB(255, 255, 255)) << bits;
  }
}

// The orientation tag turns the picture as an EXIF orientation turns a PNG,
// whichever way the rows are read; with automatic orientation off the
// picture loads as stored.
TEST_F(WebpTiffReaders, TiffOrientationTurnsAsForPng) {
  testing::PngOptions png;
  png.exif = testing::OrientationTiff(6);
  const core::Bitmap turned = Load("turned.png", testing::EncodePng(Source(), png));
  ASSERT_EQ(turned.Width(), Source().Height());
  const struct {
    const char* name;
    testing::TiffOptions options;
  } cases[] = {
      {"strips", Layout(PHOTOMETRIC_RGB, 3, 8)},
      {"tiles", With(Layout(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.tile = 16; })},
      {"planes", With(Layout(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.planar = true; })},
      {"cmyk", Layout(PHOTOMETRIC_SEPARATED, 4, 8)},
  };
  for (auto c : cases) {
    c.options.orientation = 6;
    const bool cmyk = c.options.photometric == PHOTOMETRIC_SEPARATED;
    const Bytes file = testing::EncodeTiff(c.options, [&](int x, int y, int s) {
      return cmyk ? (s < 3 ? 255 - Rgb(x, y, s) : 0u) : Rgb(x, y, s);
    });
    const core::Bitmap loaded = Load(std::string(c.name) + ".tif", file);
    if (cmyk) {
      EXPECT_LT(testing::MeanDifference(loaded, turned), 1.0) << c.name;
    } else {
      EXPECT_EQ(loaded, turned) << c.name;
    }
    LoadOptions as_stored;
    as_stored.auto_orient = false;
    EXPECT_EQ(Load(std::string(c.name) + ".tif", file, as_stored).Width(), Source().Width())
        << c.name;
  }
}

// A load whose time is up stops reading whichever way the rows come. (The
// load is made to have started long ago, so that no clock decides.)
TEST_F(WebpTiffReaders, TiffDecodingStopsWhenTheTimeBudgetIsSpent) {
  LoadOptions options;
  options.time_budget = std::chrono::milliseconds(2500);
  const detail::LoadContext late{"slow.tif", options, nullptr,
                                 std::chrono::steady_clock::now() - std::chrono::seconds(3)};
  for (const auto& o : {Layout(PHOTOMETRIC_RGB, 3, 8),
                        With(Layout(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.tile = 16; }),
                        With(Layout(PHOTOMETRIC_RGB, 3, 8), [](auto& o) { o.planar = true; }),
                        Layout(PHOTOMETRIC_SEPARATED, 4, 8)}) {
    const Bytes bytes =
        testing::EncodeTiff(o, [](int x, int y, int s) { return Rgb(x, y, s % 3); });
    EXPECT_THROW_TEXT(
        detail::ReadTiff(detail::FileBytes::Copy(bytes.data(), bytes.size()), late),
        core::GraphicError,
        io::msg::CannotReadPicture("TIFF", "slow.tif", io::msg::PictureTakesTooLong(3)));
  }
}

TEST_F(WebpTiffReaders, TiffOfSeveralPagesShowsTheFirst) {
  testing::TiffOptions o = Layout(PHOTOMETRIC_RGB, 3, 8);
  o.pages = 3;
  EXPECT_EQ(Load("pages.tif", testing::EncodeTiff(o, Rgb)), Source());
}

// Runs `load`, returning what it threw and what reached stderr meanwhile.
std::pair<std::string, std::string> ErrorAndStderr(const std::string& scratch,
                                                   const std::function<void()>& load) {
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  std::string error;
  try {
    load();
  } catch (const core::GraphicError& e) {
    error = e.what();
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(file);
  const Bytes printed = testing::ReadFile(scratch);
  return {error, std::string(printed.begin(), printed.end())};
}

// Damaged files end in our error, libtiff's reason inside it, and libtiff
// prints nothing; strips that claim more than the file holds or a picture's
// worth of memory are refused, not allocated.
TEST_F(WebpTiffReaders, DamagedTiffIsRefusedQuietly) {
  testing::TiffOptions o = Layout(PHOTOMETRIC_RGB, 3, 8);
  o.compression = COMPRESSION_LZW;
  const Bytes whole = testing::EncodeTiff(o, Rgb);
  Bytes garbled = whole;
  for (std::size_t i = 8; i < 400 && i < garbled.size(); ++i) garbled[i] ^= 0x5A;
  // A CMYK picture at the size limit in one deflated strip of a few bytes: libtiff's
  // conversion would take the whole strip at once.
  testing::TiffOptions huge = Layout(PHOTOMETRIC_SEPARATED, 4, 8);
  huge.width = 16384, huge.height = 16384;
  huge.rows_per_strip = huge.height;
  huge.compression = COMPRESSION_ADOBE_DEFLATE;
  const auto zero = [](int, int, int) { return 0u; };
  Bytes tiny_strip =
      testing::EncodeTiff(With(huge, [](auto& o) { o.width = o.height = 16; }), zero);
  ASSERT_FALSE(tiny_strip.empty());
  // The same file, declaring the large size (the first directory's width and length).
  {
    const std::uint32_t first = tiny_strip[4] | tiny_strip[5] << 8;
    const std::uint16_t count = std::uint16_t(tiny_strip[first] | tiny_strip[first + 1] << 8);
    for (std::uint16_t i = 0; i < count; ++i) {
      std::uint8_t* entry = tiny_strip.data() + first + 2 + 12 * i;
      const int tag = entry[0] | entry[1] << 8;
      if (tag == 256 || tag == 257 || tag == 278) {
        entry[2] = 4;  // LONG
        entry[8] = 0, entry[9] = 0x40, entry[10] = 0, entry[11] = 0;
      }
    }
  }
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"cut.tif", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
      {"garbled.tif", garbled},
      {"huge_strip.tif", tiny_strip},
  };
  for (const auto& c : cases) {
    testing::WriteFile(Path(c.name), c.bytes);
    const auto [error, printed] =
        ErrorAndStderr(Path("stderr.txt"), [&] { LoadPicture(Path(c.name)); });
    EXPECT_EQ(error.rfind(io::msg::CannotReadPicture("TIFF", Path(c.name), ""), 0), 0u)
        << c.name << ": " << error;
    EXPECT_GT(error.size(), io::msg::CannotReadPicture("TIFF", Path(c.name), "").size())
        << c.name << ": no reason given";
    EXPECT_EQ(printed, "") << c.name;
  }
}

}  // namespace
}  // namespace orvane::io
