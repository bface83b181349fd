// Embedded ICC profiles: photographs converted to wide-gamut spaces come
// back to their sRGB colours; sRGB-tagged and untagged pictures keep their
// values exactly; profiles that cannot be used warn and leave the pixels as
// stored. The profiles are made here with Little CMS.
#include <gtest/gtest.h>

#include <cmath>

#include "color_profile_internal.h"
#include "core/messages.h"
#include "icc_profiles.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"

namespace orvane::io {
namespace {

using testing::Bytes;

using testing::kD50;
using testing::kD65;
using testing::Profile;
using testing::RgbProfile;

Profile AdobeRgb() {
  return RgbProfile(kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                    cmsBuildGamma(nullptr, 563.0 / 256.0));
}
Profile ProPhoto() {
  return RgbProfile(kD50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
                    cmsBuildGamma(nullptr, 1.8));
}
Profile DisplayP3() {
  const double srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return RgbProfile(kD65, testing::kDisplayP3Primaries,
                    cmsBuildParametricToneCurve(nullptr, 4, srgb_curve));
}

Bytes Save(const Profile& profile) { return testing::SaveProfile(profile); }

// The sRGB picture as the profile's space encodes it, 8 bits a channel.
core::Bitmap ConvertFromSrgb(const core::Bitmap& picture, const Profile& to) {
  Profile srgb(cmsCreate_sRGBProfile());
  cmsHTRANSFORM t = cmsCreateTransform(srgb.get(), TYPE_BGR_8, to.get(), TYPE_BGR_8,
                                       INTENT_RELATIVE_COLORIMETRIC, 0);
  core::Bitmap out = picture;
  cmsDoTransform(t, picture.Data(), out.Data(), cmsUInt32Number(picture.ByteSize() / 3));
  cmsDeleteTransform(t);
  return out;
}

class ColorProfiles : public testing::ScratchDir {
 protected:
  // Loads the picture as a PNG with the profile, and as a JPEG (quality
  // 100, no subsampling) with it.
  core::Bitmap LoadTagged(const core::Bitmap& pixels, const Bytes& icc, bool jpeg,
                          std::vector<std::string>* warnings = nullptr) {
    const std::string path = Path(jpeg ? "tagged.jpg" : "tagged.png");
    if (jpeg) {
      testing::JpegOptions options = Fine();
      options.icc = icc;
      testing::WriteFile(path, testing::EncodeJpeg(pixels, options));
    } else {
      testing::PngOptions options;
      options.icc = icc;
      testing::WriteFile(path, testing::EncodePng(pixels, options));
    }
    return LoadPicture(path, {}, warnings).image;
  }
  static testing::JpegOptions Fine() {
    testing::JpegOptions options;
    options.h_samp = options.v_samp = 1;
    options.quality = 100;
    return options;
  }
};

// The profile's pixels converted to sRGB as exactly as Little CMS can
// (floating point, no optimisation), rounded.
core::Bitmap ExactToSrgb(const core::Bitmap& pixels, const Profile& from) {
  Profile srgb(cmsCreate_sRGBProfile());
  cmsHTRANSFORM t = cmsCreateTransform(from.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOOPTIMIZE | cmsFLAGS_BLACKPOINTCOMPENSATION);
  std::vector<double> exact(pixels.ByteSize());
  cmsDoTransform(t, pixels.Data(), exact.data(), cmsUInt32Number(pixels.ByteSize() / 3));
  cmsDeleteTransform(t);
  core::Bitmap out = pixels;
  for (std::size_t i = 0; i < exact.size(); ++i)
    out.Data()[i] = std::uint8_t(std::lround(std::clamp(exact[i], 0.0, 1.0) * 255));
  return out;
}

TEST_F(ColorProfiles, WideGamutPicturesComeBackToTheirSrgbColours) {
  const core::Bitmap original = testing::Photo(96, 64, 4, 3);
  struct Case {
    const char* name;
    Profile profile;
  } cases[] = {{"Adobe RGB", AdobeRgb()}, {"ProPhoto", ProPhoto()}, {"Display P3", DisplayP3()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::Bitmap converted = ConvertFromSrgb(original, c.profile);
    // Shown unconverted, the colours are visibly off.
    EXPECT_GT(testing::MeanDifference(converted, original), 2.0);
    // Stored losslessly, they come back within a level on average: what
    // remains is the rounding of the wide space's 8-bit values.
    std::vector<std::string> warnings;
    EXPECT_LT(
        testing::MeanDifference(LoadTagged(converted, Save(c.profile), false, &warnings), original),
        1.0);
    EXPECT_TRUE(warnings.empty());
    // In a JPEG the codec's own rounding is magnified by a wide space; the
    // conversion itself is as exact as the decoded values allow.
    testing::WriteFile(Path("untagged.jpg"), testing::EncodeJpeg(converted, Fine()));
    const core::Bitmap decoded = LoadPicture(Path("untagged.jpg")).image;
    const core::Bitmap loaded = LoadTagged(converted, Save(c.profile), true);
    const core::Bitmap exact = ExactToSrgb(decoded, c.profile);
    int worst = 0;
    for (std::size_t i = 0; i < loaded.ByteSize(); ++i)
      worst = std::max(worst, std::abs(int(loaded.Data()[i]) - int(exact.Data()[i])));
    EXPECT_LE(worst, 1);
    EXPECT_LT(testing::MeanDifference(loaded, exact), 0.1);
  }
}

TEST_F(ColorProfiles, SrgbTaggedAndUntaggedPicturesKeepTheirValues) {
  const core::Bitmap picture = testing::Photo(40, 30, 8);
  for (const bool jpeg : {false, true}) {
    const std::string untagged = Path(jpeg ? "plain.jpg" : "plain.png");
    if (jpeg) {
      testing::WriteFile(untagged, testing::EncodeJpeg(picture, Fine()));
    } else {
      testing::WriteFile(untagged, testing::EncodePng(picture, {}));
    }
    const Bytes srgb = Save(Profile(cmsCreate_sRGBProfile()));
    EXPECT_EQ(LoadTagged(picture, srgb, jpeg), LoadPicture(untagged).image) << jpeg;
  }
}

TEST_F(ColorProfiles, GreyPicturesConvertThroughGreyProfiles) {
  // A linear grey profile: level 128 is half the light, which sRGB codes as
  // level 188.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const Profile grey(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  const core::Bitmap mid = testing::Solid(8, 8, 128, 128, 128);
  testing::PngOptions options;
  options.color_type = PNG_COLOR_TYPE_GRAY;
  options.icc = Save(grey);
  testing::WriteFile(Path("grey.png"), testing::EncodePng(mid, options));
  const core::Color shown = LoadPicture(Path("grey.png")).image.Pixels(3, 3);
  EXPECT_NEAR(core::GetRValue(shown), 188, 1);
  EXPECT_EQ(core::GetRValue(shown), core::GetGValue(shown));
  EXPECT_EQ(core::GetRValue(shown), core::GetBValue(shown));
}

TEST_F(ColorProfiles, UnusableProfilesWarnAndLeaveThePixelsAsStored) {
  const core::Bitmap picture = testing::Photo(24, 16, 6);
  Bytes garbage(3000);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 7);
  Bytes truncated = Save(ProPhoto());
  truncated.resize(truncated.size() / 2);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  const Bytes grey = Save(Profile(cmsCreateGrayProfile(cmsD50_xyY(), curve)));
  cmsFreeToneCurve(curve);
  // The header's colour space is four bytes of the file's choosing, here none that Little CMS
  // names, with the top bit set.
  Bytes unknown_space = Save(AdobeRgb());
  unknown_space[16] = 0x9D;
  struct Case {
    const char* name;
    Bytes icc;
    std::string reason;
  } cases[] = {
      {"garbage", garbage, io::msg::ProfileNotReadable()},
      {"cut in half", truncated, io::msg::ProfileNotReadable()},
      {"a grey profile on colour pixels", grey, io::msg::ProfileForOtherPixels("grey", "RGB")},
      {"an unknown colour space", unknown_space, io::msg::ProfileForOtherPixels("other", "RGB")},
  };
  for (const bool jpeg : {false, true}) {
    const std::string plain = Path(jpeg ? "plain.jpg" : "plain.png");
    testing::WriteFile(
        plain, jpeg ? testing::EncodeJpeg(picture, Fine()) : testing::EncodePng(picture, {}));
    const core::Bitmap as_stored = LoadPicture(plain).image;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (jpeg ? " in a JPEG" : " in a PNG"));
      std::vector<std::string> warnings;
      EXPECT_EQ(LoadTagged(picture, c.icc, jpeg, &warnings), as_stored);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0],
                io::msg::ColorProfileIgnored(Path(jpeg ? "tagged.jpg" : "tagged.png"), c.reason));
    }
  }
}

TEST_F(ColorProfiles, DamagedOrHugeProfileDataWarns) {
  const core::Bitmap picture = testing::Photo(24, 16, 6);
  testing::WriteFile(Path("plain.jpg"), testing::EncodeJpeg(picture, Fine()));
  const core::Bitmap as_stored = LoadPicture(Path("plain.jpg")).image;
  // A JPEG whose profile comes in two pieces, one of them missing.
  Bytes bytes = testing::EncodeJpeg(picture, [&] {
    testing::JpegOptions options = Fine();
    options.icc = Save(AdobeRgb());
    options.icc_piece = options.icc.size() / 2 + 1;
    return options;
  }());
  for (std::size_t i = 0; i + 20 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xE2 && bytes[i + 4 + 12] == 2) {
      const std::size_t length = std::size_t(bytes[i + 2]) << 8 | bytes[i + 3];
      bytes.erase(bytes.begin() + long(i), bytes.begin() + long(i + 2 + length));
      break;
    }
  }
  testing::WriteFile(Path("piece.jpg"), bytes);
  std::vector<std::string> warnings;
  EXPECT_EQ(LoadPicture(Path("piece.jpg"), {}, &warnings).image, as_stored);
  EXPECT_EQ(warnings, std::vector<std::string>{io::msg::ColorProfileIgnored(
                          Path("piece.jpg"), io::msg::ProfileChunksIncomplete())});

  // A PNG whose compressed profile would unpack to 24 MiB.
  testing::PngOptions options;
  options.icc = Save(AdobeRgb());
  options.icc.resize(24u << 20, 0);
  options.icc[0] = 0x01;  // the size in the profile's header: 24 MiB
  options.icc[1] = 0x80;
  options.icc[2] = options.icc[3] = 0;
  testing::WriteFile(Path("huge.png"), testing::EncodePng(picture, options));
  warnings.clear();
  EXPECT_EQ(LoadPicture(Path("huge.png"), {}, &warnings).image, picture);
  EXPECT_EQ(warnings, std::vector<std::string>{io::msg::ColorProfileIgnored(
                          Path("huge.png"), io::msg::ProfileTooLarge(16 << 20))});
}

// A profile of a few hundred bytes whose A2B0 table (255 grid points on 3
// inputs, 15 outputs) would take 497 MB: refused by what its tables would
// take, before they are allocated, and the picture comes as stored.
TEST_F(ColorProfiles, ProfileWhoseTablesNeedTooMuchMemoryIsRefused) {
  Bytes icc(128, 0);
  const auto be = [&](std::size_t at, std::uint32_t v, int bytes) {
    if (icc.size() < at + std::size_t(bytes)) icc.resize(at + std::size_t(bytes), 0);
    for (int i = 0; i < bytes; ++i)
      icc[at + std::size_t(i)] = std::uint8_t(v >> (8 * (bytes - 1 - i)));
  };
  const auto sig = [&](std::size_t at, const char* four) {
    be(at,
       std::uint32_t(four[0]) << 24 | std::uint32_t(four[1]) << 16 | std::uint32_t(four[2]) << 8 |
           std::uint32_t(four[3]),
       4);
  };
  be(8, 0x02100000, 4);
  sig(12, "scnr");
  sig(16, "RGB ");
  sig(20, "Lab ");
  sig(36, "acsp");
  be(68, 0xF6D6, 4), be(72, 0x10000, 4), be(76, 0xD32D, 4);  // D50
  be(128, 1, 4);                                             // one tag
  sig(132, "A2B0");
  be(136, 144, 4);
  // lut16: 3 inputs, 15 outputs, 255 grid points, an identity matrix, then
  // two-entry input curves; the grid itself is not there.
  sig(144, "mft2");
  be(152, 3, 1), be(153, 15, 1), be(154, 255, 1);
  for (int i = 0; i < 3; ++i) be(156 + 16 * std::size_t(i), 0x10000, 4);
  be(192, 2, 2), be(194, 2, 2);
  for (int i = 0; i < 3; ++i) be(196 + 4 * std::size_t(i), 0x0000FFFF, 4);
  be(140, std::uint32_t(icc.size() - 144), 4);
  be(0, std::uint32_t(icc.size()), 4);

  std::string problem;
  EXPECT_EQ(
      detail::ColorConverter::Create(icc.data(), icc.size(), detail::PixelModel::Rgb, problem),
      nullptr);
  EXPECT_EQ(problem, io::msg::ProfileNeedsTooMuchMemory(detail::kMaxProfileMemory));
  const core::Bitmap picture = testing::Photo(24, 16, 6);
  const core::Bitmap as_stored = LoadTagged(picture, {}, true);
  std::vector<std::string> warnings;
  EXPECT_EQ(LoadTagged(picture, icc, true, &warnings), as_stored);
  EXPECT_EQ(warnings, std::vector<std::string>{io::msg::ColorProfileIgnored(
                          Path("tagged.jpg"),
                          io::msg::ProfileNeedsTooMuchMemory(detail::kMaxProfileMemory))});
}

}  // namespace
}  // namespace orvane::io
