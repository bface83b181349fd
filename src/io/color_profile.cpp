// Building and running the Little CMS transform from an embedded profile to
// sRGB. A profile that would change nothing is recognised by running the
// transform over a lattice of colours, not by its name: there are many sRGB
// profiles in circulation, and none of them should change a pixel.
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "color_profile_internal.h"
#include "core/messages.h"

namespace orvane::io::detail {
namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

const char* SpaceName(std::uint32_t space) {
  switch (space) {
    case cmsSigGrayData:
      return "grey";
    case cmsSigRgbData:
      return "RGB";
    case cmsSigCmykData:
      return "CMYK";
    default:
      return "other";
  }
}

const char* ModelName(PixelModel model) {
  switch (model) {
    case PixelModel::Gray:
      return "grey";
    case PixelModel::Rgb:
      return "RGB";
    case PixelModel::Cmyk:
    case PixelModel::InvertedCmyk:
      return "CMYK";
  }
  return "other";
}

// A grey picture's rows are blue, green, red with equal channels: the grey
// profile reads the first byte of each pixel and skips the other two.
constexpr cmsUInt32Number kGrayInBgr =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

// True when the transform moves no value of a lattice through the whole
// cube (every 8-bit level on each axis for grey) by more than one level.
bool ChangesNothing(cmsHTRANSFORM transform, bool gray) {
  std::vector<std::uint8_t> in;
  if (gray) {
    for (int v = 0; v < 256; ++v) in.insert(in.end(), {std::uint8_t(v), 0, 0});
  } else {
    // 18 levels a side, 0 and 255 included, so that the darkest steps near
    // black, where curves differ most, are covered.
    constexpr int kSteps = 18;
    for (int b = 0; b < kSteps; ++b)
      for (int g = 0; g < kSteps; ++g)
        for (int r = 0; r < kSteps; ++r) {
          in.insert(in.end(),
                    {std::uint8_t(b * 255 / (kSteps - 1)), std::uint8_t(g * 255 / (kSteps - 1)),
                     std::uint8_t(r * 255 / (kSteps - 1))});
        }
  }
  std::vector<std::uint8_t> out(in.size());
  cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
  for (std::size_t i = 0; i < in.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      const int expected = gray ? in[i] : in[i + std::size_t(c)];
      if (std::abs(int(out[i + std::size_t(c)]) - expected) > 1) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<ColorConverter> ColorConverter::Create(const std::uint8_t* icc, std::size_t size,
                                                       PixelModel model, std::string& problem) {
  problem.clear();
  if (size > kMaxProfileBytes) {
    problem = core::msg::ProfileTooLarge(kMaxProfileBytes);
    return nullptr;
  }
  Profile source(cmsOpenProfileFromMem(icc, cmsUInt32Number(size)));
  if (!source) {
    problem = core::msg::ProfileNotReadable();
    return nullptr;
  }
  // The header's colour space is whatever four bytes the file holds, often none of the values
  // of Little CMS's enumeration, which C++ does not allow an enumeration to hold: it is kept as
  // the number it is.
  const std::uint32_t space = cmsGetColorSpace(source.get());
  cmsUInt32Number input_format = 0;
  bool gray = false;
  if (model == PixelModel::Cmyk || model == PixelModel::InvertedCmyk) {
    if (space == cmsSigCmykData)
      input_format = model == PixelModel::Cmyk ? TYPE_CMYK_8 : TYPE_CMYK_8_REV;
  } else if (space == cmsSigRgbData) {
    input_format = TYPE_BGR_8;
  } else if (space == cmsSigGrayData && model == PixelModel::Gray) {
    input_format = kGrayInBgr;
    gray = true;
  }
  if (input_format == 0) {
    problem = core::msg::ProfileForOtherPixels(SpaceName(space), ModelName(model));
    return nullptr;
  }
  Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) {
    problem = core::msg::ProfileNotReadable();
    return nullptr;
  }
  const bool perceptual = cmsIsCLUT(source.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
  const cmsUInt32Number intent = perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
  const cmsUInt32Number flags =
      cmsFLAGS_NOCACHE | (perceptual ? 0 : cmsFLAGS_BLACKPOINTCOMPENSATION);
  cmsHTRANSFORM transform =
      cmsCreateTransform(source.get(), input_format, srgb.get(), TYPE_BGR_8, intent, flags);
  if (!transform) {
    problem = core::msg::ProfileNotReadable();
    return nullptr;
  }
  std::unique_ptr<ColorConverter> converter(new ColorConverter(transform));
  if (input_format != TYPE_CMYK_8 && input_format != TYPE_CMYK_8_REV &&
      ChangesNothing(transform, gray)) {
    return nullptr;
  }
  return converter;
}

ColorConverter::~ColorConverter() { cmsDeleteTransform(transform_); }

void ColorConverter::ConvertBgr(std::uint8_t* pixels, std::size_t count) const {
  // Little CMS reads each pixel before it writes it, and both layouts take
  // three bytes a pixel, so the conversion can run in place.
  cmsDoTransform(transform_, pixels, pixels, cmsUInt32Number(count));
}

void ColorConverter::ConvertCmyk(const std::uint8_t* cmyk, std::uint8_t* bgr,
                                 std::size_t count) const {
  cmsDoTransform(transform_, cmyk, bgr, cmsUInt32Number(count));
}

}  // namespace orvane::io::detail
