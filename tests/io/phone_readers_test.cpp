// The readers of phone pictures: HEIC and AVIF through libheif, JPEG XL
// through libjxl. Each file is encoded in the test, with the same libraries'
// encoders (Debian's libheif carries x265 and aom), from a picture made in
// code and must load close to it: lossy files within a small mean
// difference, lossless ones exactly. A Display P3 picture comes out in sRGB,
// cut files are refused with our message, sizes beyond the limits before
// any decoding.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <functional>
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

class PhoneReaders : public testing::ScratchDir {
 protected:
  // The file written under `name`, loaded.
  core::Bitmap Load(const std::string& name, const Bytes& bytes,
                    std::vector<std::string>* warnings = nullptr) {
    testing::WriteFile(Path(name), bytes);
    return LoadPicture(Path(name), {}, warnings).image;
  }
};

testing::HeifOptions Heif(bool avif) {
  testing::HeifOptions options;
  options.avif = avif;
  return options;
}

struct LoadCase {
  const char* name;  // also the file name
  std::function<Bytes(const core::Bitmap&)> encode;
  bool alpha;
  // The mean difference a correct reader stays within: the encoder's loss
  // at these settings with a margin. Zero: exact.
  double max_mean;
};

TEST_F(PhoneReaders, EachFormatLoadsCloseToItsSource) {
  const core::Bitmap source = testing::Photo(64, 48, 3);
  const auto heif = [](testing::HeifOptions options) {
    return [options](const core::Bitmap& b) { return testing::EncodeHeif(b, options); };
  };
  const auto jxl = [](testing::JxlOptions options) {
    return [options](const core::Bitmap& b) { return testing::EncodeJxl(b, options); };
  };
  testing::HeifOptions heic10 = Heif(false), heic12 = Heif(false), heic_alpha = Heif(false);
  heic10.bit_depth = 10;
  heic12.bit_depth = 12;
  heic_alpha.alpha = true;
  testing::HeifOptions avif10 = Heif(true), avif_alpha = Heif(true);
  avif10.bit_depth = 10;
  avif10.chroma = "422";
  avif_alpha.alpha = true;
  testing::JxlOptions lossy, lossless, lossless16, lossless_alpha, container, gray;
  lossless.distance = lossless16.distance = lossless_alpha.distance = gray.distance = 0;
  lossless16.bit_depth = 16;
  lossless_alpha.alpha = true;
  container.container = true;
  gray.gray = true;
  const LoadCase cases[] = {
      // Measured: HEVC at quality 90 about 0.5 to 0.8, AV1 0.9 to 1.4,
      // JPEG XL at distance 1 3.3 (the picture is mostly fine noise).
      {"plain.heic", heif(Heif(false)), false, 1.5},
      {"ten-bit.heic", heif(heic10), false, 1.5},
      {"twelve-bit.heic", heif(heic12), false, 1.5},
      {"alpha.heic", heif(heic_alpha), true, 1.5},
      {"plain.avif", heif(Heif(true)), false, 2.5},
      {"ten-bit.avif", heif(avif10), false, 2.5},
      {"alpha.avif", heif(avif_alpha), true, 2.5},
      {"hevc-named.avif", heif(Heif(false)), false, 1.5},
      {"av1-named.heif", heif(Heif(true)), false, 2.5},
      {"lossy.jxl", jxl(lossy), false, 4.5},
      {"container.jxl", jxl(container), false, 4.5},
      {"lossless.jxl", jxl(lossless), false, 0},
      {"lossless16.jxl", jxl(lossless16), false, 0},
      {"lossless-alpha.jxl", jxl(lossless_alpha), true, 0},
      {"gray.jxl", jxl(gray), false, 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.encode(source);
    if (bytes.empty()) GTEST_SKIP() << "this machine's libheif or libjxl cannot write " << c.name;
    core::Bitmap expected = c.alpha ? testing::OverWhiteWithTestAlpha(source) : source;
    if (std::string(c.name) == "gray.jxl") {
      for (int y = 0; y < expected.Height(); ++y) {
        std::uint8_t* p = expected.ScanLine(y);
        for (int x = 0; x < expected.Width(); ++x) p[x * 3] = p[x * 3 + 2] = p[x * 3 + 1];
      }
    }
    std::vector<std::string> warnings;
    const core::Bitmap loaded = Load(c.name, bytes, &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(loaded.Width(), 64);
    ASSERT_EQ(loaded.Height(), 48);
    const double mean = testing::MeanDifference(loaded, expected);
    if (c.max_mean == 0) {
      EXPECT_EQ(loaded, expected);
    } else {
      EXPECT_LT(mean, c.max_mean);
    }
  }
}

// ---- colours ----

struct ProfileClose {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

Profile DisplayP3() {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  const double srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return profile;
}

Bytes Save(const Profile& profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile.get(), nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
  return bytes;
}

// The sRGB picture's colours in Display P3, as a phone stores them.
core::Bitmap InDisplayP3(const core::Bitmap& srgb_picture) {
  const Profile srgb(cmsCreate_sRGBProfile());
  const Profile p3 = DisplayP3();
  cmsHTRANSFORM to_p3 = cmsCreateTransform(srgb.get(), TYPE_BGR_8, p3.get(), TYPE_BGR_8,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  core::Bitmap out = srgb_picture;
  cmsDoTransform(to_p3, out.Data(), out.Data(), cmsUInt32Number(out.Width() * out.Height()));
  cmsDeleteTransform(to_p3);
  return out;
}

TEST_F(PhoneReaders, DisplayP3ComesOutAsTheSrgbOriginal) {
  // Saturated colours, where P3 and sRGB values differ most, all inside
  // sRGB so that the round trip can be exact.
  core::Bitmap original(48, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      original.SetPixel(x, y,
                        core::RGB(std::uint8_t(200 - x * 3), std::uint8_t(40 + y * 5),
                                  std::uint8_t(30 + (x / 8) * 30)));
  const core::Bitmap stored = InDisplayP3(original);
  // The fixture is worth something only if reading P3 values as sRGB would
  // be visibly wrong.
  ASSERT_GT(testing::MeanDifference(stored, original), 5.0);

  testing::HeifOptions icc_heic;  // as iPhones write it: an ICC profile
  icc_heic.lossless = true;
  icc_heic.icc = Save(DisplayP3());
  testing::HeifOptions nclx_avif;  // as AVIF encoders write it: nclx, primaries 12
  nclx_avif.avif = true;
  nclx_avif.lossless = true;
  nclx_avif.nclx_primaries = 12;
  testing::JxlOptions icc_jxl;
  icc_jxl.distance = 0;
  icc_jxl.icc = Save(DisplayP3());
  testing::JxlOptions xyb_jxl = icc_jxl;
  xyb_jxl.distance = 0.1f;
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"p3-icc.heic", testing::EncodeHeif(stored, icc_heic)},
      {"p3-nclx.avif", testing::EncodeHeif(stored, nclx_avif)},
      {"p3-lossless.jxl", testing::EncodeJxl(stored, icc_jxl)},
      {"p3-xyb.jxl", testing::EncodeJxl(stored, xyb_jxl)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    std::vector<std::string> warnings;
    const core::Bitmap loaded = Load(c.name, c.bytes, &warnings);
    EXPECT_TRUE(warnings.empty());
    // Measured: 0.15 to 0.52, the rounding of the stored values.
    EXPECT_LE(testing::MeanDifference(loaded, original), 1.5);
  }
}

// ---- errors and limits ----

TEST_F(PhoneReaders, CutFilesAreRefusedWithOurMessage) {
  const core::Bitmap source = testing::Photo(64, 48, 5);
  const struct {
    const char* name;
    const char* format;
    Bytes bytes;
  } cases[] = {
      {"cut.heic", "HEIF", testing::EncodeHeif(source, Heif(false))},
      {"cut.avif", "AVIF", testing::EncodeHeif(source, Heif(true))},
      {"cut.jxl", "JPEG XL", testing::EncodeJxl(source, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    // Cut in the pixel data, past every header.
    const Bytes cut(c.bytes.begin(), c.bytes.end() - std::ptrdiff_t(c.bytes.size() / 3));
    testing::WriteFile(Path(c.name), cut);
    EXPECT_THROW_TEXT(
        LoadPicture(Path(c.name)), core::GraphicError,
        io::msg::CannotReadPicture(c.format, Path(c.name), io::msg::PictureFileEndsEarly()));
  }
}

// An animation's frames shown for no time are composed into its first picture: libjxl decodes
// them all before it finds the last one cut, so the frames are checked to be there first. A cut
// in the last four bytes is refused, the whole file shows its first picture (the last frame's
// pixels, which replace the inverted ones before).
TEST_F(PhoneReaders, JxlFramesOfTheFirstPictureMustAllBeThere) {
  const core::Bitmap source = testing::Photo(64, 48, 5);
  testing::JxlOptions animated;
  animated.durations = {0, 0, 0, 0, 1};
  const Bytes whole = testing::EncodeJxl(source, animated);
  ASSERT_FALSE(whole.empty());
  testing::WriteFile(Path("frames.jxl"), whole);
  testing::WriteFile(Path("cut-frames.jxl"), Bytes(whole.begin(), whole.end() - 4));
  EXPECT_THROW_TEXT(LoadPicture(Path("cut-frames.jxl")), core::GraphicError,
                    io::msg::CannotReadPicture("JPEG XL", Path("cut-frames.jxl"),
                                                 io::msg::PictureFileEndsEarly()));
  const core::Bitmap shown = LoadPicture(Path("frames.jxl")).image;
  ASSERT_EQ(shown.Width(), 64);
  ASSERT_EQ(shown.Height(), 48);
  EXPECT_LT(testing::MeanDifference(shown, source), 6.0);
}

// The size a HEIF file declares for each of its images (libheif's encoder
// also writes a hidden one) in their image spatial extents boxes, changed in
// place: the pixels stay as small as they were.
Bytes WithDeclaredSize(Bytes heif, std::uint32_t width, std::uint32_t height) {
  const std::uint8_t ispe[] = {'i', 's', 'p', 'e'};
  int found = 0;
  for (auto at = heif.begin();
       (at = std::search(at, heif.end(), std::begin(ispe), std::end(ispe))) != heif.end();
       ++found) {
    // Type, version and flags, then the width and the height.
    at += 8;
    for (const std::uint32_t v : {width, height})
      for (int shift = 24; shift >= 0; shift -= 8) *at++ = std::uint8_t(v >> shift);
  }
  EXPECT_GT(found, 0);
  return heif;
}

TEST_F(PhoneReaders, SizesBeyondTheLimitsAreRefusedBeforeDecoding) {
  const core::Bitmap small = testing::Photo(64, 48, 5);
  const Bytes heic = testing::EncodeHeif(small, Heif(false));
  ASSERT_FALSE(heic.empty());
  LoadOptions few_pixels;
  few_pixels.max_pixels = 64 * 48 - 1;
  const struct {
    const char* name;
    Bytes bytes;
    LoadOptions options;
    long long width, height;
  } cases[] = {
      {"many-pixels.heic", WithDeclaredSize(heic, 20000, 20000), {}, 20000, 20000},
      {"long-side.heic", WithDeclaredSize(heic, 70000, 16), {}, 70000, 16},
      {"over-the-option.heic", heic, few_pixels, 64, 48},
      {"long-side.jxl", testing::EncodeJxl(testing::Photo(70000, 1), {}), {}, 70000, 1},
      {"over-the-option.jxl", testing::EncodeJxl(small, {}), few_pixels, 64, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    testing::WriteFile(Path(c.name), c.bytes);
    EXPECT_THROW_TEXT(LoadPicture(Path(c.name), c.options), core::GraphicError,
                      io::msg::PictureFileTooLarge(Path(c.name), c.width, c.height));
  }
}

}  // namespace
}  // namespace orvane::io

namespace orvane::io {
namespace {

// An ISO base media box: its size, its type, its content. (Each buffer is made at its final
// size: GCC 12 misreads inserts into a short vector as writes out of bounds.)
Bytes MakeBox(const char* type, const Bytes& content) {
  Bytes box(8 + content.size());
  const std::uint32_t size = std::uint32_t(box.size());
  for (int i = 0; i < 4; ++i) box[std::size_t(i)] = std::uint8_t(size >> (24 - 8 * i));
  std::copy(type, type + 4, box.begin() + 4);
  std::copy(content.begin(), content.end(), box.begin() + 8);
  return box;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  std::size_t total = 0;
  for (const Bytes& part : parts) total += part.size();
  Bytes out(total);
  auto at = out.begin();
  for (const Bytes& part : parts) at = std::copy(part.begin(), part.end(), at);
  return out;
}

// A HEIF file whose one item is a derived image (`type` "grid" or "iovl") described in the item
// data box as `descriptor`: the size a derived image is assembled at comes from there, not from
// its image extents, and a file of a few hundred bytes may name billions of pixels.
Bytes DerivedImageFile(const char* type, const Bytes& descriptor) {
  const Bytes ftyp = MakeBox(
      "ftyp", Joined({{'h', 'e', 'i', 'c', 0, 0, 0, 0}, {'m', 'i', 'f', '1', 'h', 'e', 'i', 'c'}}));
  const Bytes hdlr = MakeBox("hdlr", Joined({Bytes(8, 0), {'p', 'i', 'c', 't'}, Bytes(13, 0)}));
  const Bytes pitm = MakeBox("pitm", {0, 0, 0, 0, 0, 1});
  const Bytes infe =
      MakeBox("infe", Joined({{2, 0, 0, 0, 0, 1, 0, 0}, Bytes(type, type + 4), Bytes(1, 0)}));
  const Bytes iinf = MakeBox("iinf", Joined({{0, 0, 0, 0, 0, 1}, infe}));
  // Version 1, four-byte offsets and lengths; item 1 lies in the item data box (method 1).
  const std::uint8_t length = std::uint8_t(descriptor.size());
  const Bytes iloc = MakeBox(
      "iloc", {1, 0, 0, 0, 0x44, 0x00, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, length});
  const Bytes idat = MakeBox("idat", descriptor);
  const Bytes meta = MakeBox("meta", Joined({{0, 0, 0, 0}, hdlr, pitm, iinf, iloc, idat}));
  return Joined({ftyp, meta});
}

// An AV1 sequence header OBU of a still picture whose frames may be up to `width` x `height`
// (16 bits for each side). The AV1 decoder sizes its frames by this, not by the image extents.
Bytes Av1SequenceHeader(unsigned width, unsigned height) {
  std::vector<bool> bits;
  const auto put = [&bits](std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits.push_back(((value >> i) & 1) != 0);
  };
  put(0, 3);  // profile 0
  put(1, 1);  // a still picture
  put(1, 1);  // the reduced header
  put(0, 5);  // level
  put(15, 4);
  put(15, 4);
  put(width - 1, 16);
  put(height - 1, 16);
  Bytes obu(2 + (bits.size() + 7) / 8, 0);
  obu[0] = 0x0A;  // a sequence header, its size given
  obu[1] = std::uint8_t(obu.size() - 2);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) obu[2 + i / 8] |= std::uint8_t(0x80 >> (i % 8));
  return obu;
}

// An HEVC image's data: one sequence parameter set for pictures of `width` x `height`, after
// its length in four bytes, with the emulation-prevention bytes its zeros need.
Bytes HevcParameterSet(unsigned width, unsigned height) {
  std::vector<bool> bits;
  const auto put = [&bits](std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits.push_back(((value >> i) & 1) != 0);
  };
  const auto put_ue = [&put](std::uint64_t value) {  // Exp-Golomb
    unsigned length = 0;
    while ((value + 1) >> (length + 1)) ++length;
    put(0, length);
    put(value + 1, length + 1);
  };
  put(0, 4);  // video parameter set 0
  put(0, 3);  // one sub-layer
  put(1, 1);
  put(0, 48);  // profile and level, 96 bits
  put(0, 48);
  put_ue(0);  // this set's id
  put_ue(1);  // 4:2:0
  put_ue(width);
  put_ue(height);
  put(1, 1);  // the stop bit
  Bytes payload((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) payload[i / 8] |= std::uint8_t(0x80 >> (i % 8));
  Bytes nal = {33 << 1, 1};  // a sequence parameter set
  unsigned zeros = 0;
  for (const std::uint8_t byte : payload) {
    if (zeros == 2 && byte <= 3) {
      nal.push_back(3);
      zeros = 0;
    }
    nal.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  Bytes unit(4 + nal.size());
  unit[3] = std::uint8_t(nal.size());
  std::copy(nal.begin(), nal.end(), unit.begin() + 4);
  return unit;
}

TEST_F(PhoneReaders, DerivedImagesAreHeldToTheLimitsByTheirOwnDescription) {
  const struct {
    const char* name;
    Bytes bytes;
    long long width, height;
  } cases[] = {
      // Version, flags, one row and one column, then the output size in 16 bits.
      {"grid.heic", DerivedImageFile("grid", {0, 0, 0, 0, 0xEA, 0x60, 0xEA, 0x60}), 60000, 60000},
      // With flag 1 the size takes 32 bits.
      {"wide-grid.heic", DerivedImageFile("grid", {0, 1, 0, 0, 0, 1, 0x11, 0x70, 0, 0, 0, 16}),
       70000, 16},
      // Version, flags, the canvas colour (four 16-bit values), the output size, one offset.
      {"overlay.heic",
       DerivedImageFile("iovl", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEA, 0x60, 0xEA, 0x60, 0, 0, 0, 0}),
       60000, 60000},
      // An AV1 image whose data starts with a sequence header allowing 592 million pixels: a
      // 343-byte file of this kind made the decoder ask for 1.2 GB.
      {"frame.avif", DerivedImageFile("av01", Av1SequenceHeader(17249, 34311)), 17249, 34311},
      // The same for HEVC, whose decoder sizes its pictures by the sequence parameter set.
      {"frame.heic", DerivedImageFile("hvc1", HevcParameterSet(40000, 30000)), 40000, 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(Path(c.name), c.bytes);
    EXPECT_THROW_TEXT(LoadPicture(Path(c.name)), core::GraphicError,
                      io::msg::PictureFileTooLarge(Path(c.name), c.width, c.height));
  }
}

}  // namespace
}  // namespace orvane::io
