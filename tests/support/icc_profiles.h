// Colour profiles made in code with Little CMS, for the tests of colour management and the fuzz
// seeds: an owning handle, the profile's bytes as a file embeds them, and matrix-shaper RGB
// profiles built from a white point, primaries and one tone curve.
#pragma once

#include <lcms2.h>

#include <memory>

#include "picture_files.h"

namespace orvane::testing {

struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The profile serialised, as a JPEG's APP2 pieces or a PNG's iCCP chunk carry it.
inline Bytes SaveProfile(const Profile& profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile.get(), nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
  return bytes;
}

inline constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};
inline constexpr cmsCIExyY kD50 = {0.3457, 0.3585, 1.0};

// An RGB profile with `curve` on all three channels; takes `curve` over.
inline Profile RgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return p;
}

// Display P3's primaries (D65).
inline constexpr cmsCIExyYTRIPLE kDisplayP3Primaries = {
    {0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};

}  // namespace orvane::testing
