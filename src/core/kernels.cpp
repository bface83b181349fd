// Kernel evaluation. Every expression follows the left-to-right order of the
// formula it implements: reordering, even algebraically harmless, changes
// the last bit of some weights and with it output bytes.
#include "kernels.h"

#include <cmath>

namespace orvane::core {
namespace {

using ext = long double;

// Extended-precision values nearest the constants (folded correctly rounded
// by the compiler).
constexpr ext kPi = 3.14159265358979323846264338327950288419716939937510L;
constexpr ext kTwoThirds = 2.0L / 3.0L;
constexpr ext kOneSixth = 1.0L / 6.0L;
constexpr ext kSixteenThirds = 16.0L / 3.0L;
constexpr ext kMinusSevenThirds = -7.0L / 3.0L;
constexpr ext kThirtyTwoThirds = 32.0L / 3.0L;

// The cast drops the extra bits of the extended value, so each named float enters the next step
// already rounded. Keeping an intermediate in ext instead would change weights.
inline float Single(ext v) { return static_cast<float>(v); }
inline float Abs(float x) { return x < 0 ? -x : x; }

}  // namespace

// With samples one apart, a centre midway between two has distances -0.5 and 0.5, and exactly one
// of them counts.
float KernelBox(float x) {
  // Deliberately asymmetric: -0.5 is outside, 0.5 inside.
  return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float KernelTriangle(float x) {
  const float t = Abs(x);
  if (t < 1.0f) return Single(1.0L - t);
  return 0.0f;
}

float KernelHermite(float x) {
  const float t = Abs(x);
  if (t < 1.0f) return Single((ext(t) * t) * (2.0L * t - 3.0L) + 1.0L);
  return 0.0f;
}

float KernelBell(float x) {
  const float t = Abs(x);
  // The two pieces meet at t = 0.5: 0.75 - 0.25 gives 0.5, and below, u = -1 gives 0.5 * 1.
  if (t < 0.5f) return Single(0.75L - ext(t) * t);
  if (t < 1.5f) {
    const float u = Single(ext(t) - 1.5L);
    return Single(0.5L * (ext(u) * u));
  }
  return 0.0f;
}

float KernelBSpline(float x) {
  const float t = Abs(x);
  if (t < 1.0f) {
    // The pieces join at t = 1, where 0.5 - 1 + 2/3 and the outer 1/6 agree. At t = 0 the weight
    // is 2/3, so the kernel blurs even at whole sample positions.
    const float tt = Single(ext(t) * t);
    return Single(0.5L * tt * t - tt + kTwoThirds);
  }
  if (t < 2.0f) {
    const float u = Single(2.0L - t);
    return Single((ext(u) * u) * kOneSixth * u);
  }
  return 0.0f;
}

float KernelSinc(float y) {
  // At zero the quotient below would be 0/0, a NaN that would spread into the weights; the limit
  // is 1.
  if (y == 0.0f) return 1.0f;
  const float p = Single(kPi * y);
  return Single(std::sin(ext(p)) / p);
}

float KernelLanczos3(float x) {
  const float t = Abs(x);
  if (t < 3.0f) {
    const float a = KernelSinc(t);
    // Sinc windowed by a sinc three times as wide. Between 1 and 2 the weight is negative: t = 1.5
    // gives about -0.212 * 0.637 = -0.135.
    return Single(ext(a) * KernelSinc(Single(ext(t) / 3.0L)));
  }
  return 0.0f;
}

float KernelMitchell(float x) {
  const float t = Abs(x);
  const float tt = Single(ext(t) * t);
  // Both pieces are six times the weight until the final division. At t = 1 each gives 1/3, hence
  // 1/18; at t = 2 the outer one reaches 0.
  if (t < 1.0f) {
    const float v = Single((ext(t) * tt) * 7.0L + (-12.0L) * tt + kSixteenThirds);
    return Single(ext(v) / 6.0L);
  }
  if (t < 2.0f) {
    const float v =
        Single((ext(t) * tt) * kMinusSevenThirds + 12.0L * tt + (-20.0L) * t + kThirtyTwoThirds);
    return Single(ext(v) / 6.0L);
  }
  return 0.0f;
}

// RunResize hands an entry's kernel and support to the resampler together, so a changed kernel
// needs its support changed with it.
const std::array<FilterEntry, kFilterCount> FilterTable = {{
    {"Box", KernelBox, 0.5f},
    {"Triangle", KernelTriangle, 1.0f},
    {"Hermite", KernelHermite, 1.0f},
    {"Bell", KernelBell, 1.5f},
    {"B-Spline", KernelBSpline, 2.0f},
    {"Lanczos3", KernelLanczos3, 3.0f},
    {"Mitchell", KernelMitchell, 2.0f},
}};

}  // namespace orvane::core
