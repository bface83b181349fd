// The inside of the filter library, shared by its scalar and AVX2 sources and
// visible to the tests and benchmarks: an explicit choice of path and worker
// count, and the per-pixel rules that both paths apply.
//
// Each filter runs as a few stages (brightness, edge map, smoothing, warp; or
// Gaussian blur, then sharpen). A stage writes disjoint rows, so the picture
// is cut into row strips for the workers, and a strip into bands whose
// scratch rows are reused (each band also computes the rows beside it that
// the next stage reads); the result cannot depend on how it was cut. All arithmetic is integer, so
// the AVX2 stages reproduce the scalar ones byte for byte; where a picture border needs clamped
// neighbours, the AVX2 stages call the same per-pixel functions as the scalar ones.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/kernel_path.h"
#include "runtime/parallel.h"

namespace orvane::filters {

// The widest vector path the library has.
constexpr runtime::KernelPath kWidestFilterPath = runtime::KernelPath::Avx2;

// The two filters with the same contract and results as Effect_WarpSharp and
// Effect_MSharpen, on the path the caller chooses (see runtime::ResolvePath).
// exec.workers > 0 asks for exactly that many strips on a vector path;
// exec.workers <= 0 lets the picture's size decide, up to
// runtime::WorkerCount(). The scalar path always runs on the calling thread.
std::int32_t WarpSharpWith(const runtime::Execution& exec, std::int32_t width, std::int32_t height,
                           const std::uint8_t* src, std::uint8_t* dst, std::int32_t depth,
                           std::int32_t blur, std::int32_t bump, float cubic);
std::int32_t MSharpenWith(const runtime::Execution& exec, std::int32_t width, std::int32_t height,
                          const std::uint8_t* src, std::uint8_t* dst, std::int32_t threshold,
                          std::int32_t strength, std::int32_t highq, std::int32_t mask);

namespace detail {

// Largest picture we accept. The engine never produces more than 2^28 pixels
// or 65535 on a side; the side limit keeps positions in 1/64 pixel and a
// row's byte count inside 32-bit integers.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
constexpr std::int32_t kMaxSide = 1 << 24;

// Runs body(y0, y1) over [0, rows) in `workers` contiguous strips. It never
// throws while the body does not.
template <class Body>
void ForEachStrip(int workers, int rows, const Body& body) {
  runtime::ParallelFor(rows, 1, workers, body);
}

inline int ClampIndex(int i, int n) { return std::clamp(i, 0, n - 1); }

// Rows [first, first + count) of a picture-sized plane, held in a buffer of
// `count` rows: a band of the plane, or the whole of it with first = 0. The
// stages address rows by their place in the picture either way.
template <class T>
struct PlaneRows {
  T* data = nullptr;
  int first = 0;
  std::size_t stride = 0;  // values per row
  T* operator()(int y) const { return data + std::size_t(y - first) * stride; }
  operator PlaneRows<const T>() const { return {data, first, stride}; }
};
using BlurRows = PlaneRows<const std::uint16_t>;
using LumaRows = PlaneRows<const std::uint8_t>;
using EdgeRows = PlaneRows<const std::uint16_t>;

// ---- Warp sharpening -------------------------------------------------------
//
// Edges are thinned by moving pixels towards them: each destination pixel is
// resampled from a point displaced down the slope of a smoothed edge map, so
// both sides of a soft edge fetch from further out and the transition
// narrows. In integers throughout:
//  * brightness Y = (29 B + 150 G + 77 R + 128) >> 8, 0 .. 255;
//  * edge map E = max(0, |Sobel x| + |Sobel y| - bump / 16), 0 .. 2040: the
//    floor leaves noise and fine grain out of the map, more so at the
//    stronger settings, which would otherwise stir it up;
//  * `blur` passes of the [1 2 1] x [1 2 1] / 16 smoothing over E;
//  * displacement per axis = (central difference of E) * depth * 3 / 2^9 in
//    1/64 pixel, rounded half up in magnitude and capped at kMaxShift / 64 =
//    1.75 pixel. It grows in proportion to depth: at depth 160 the flanks of
//    a 160-level step blurred with sigma 2.5 move by about a pixel, which
//    narrows its 10-90 % rise to 0.7 of its width. The cap is reached where
//    slope times depth passes about 19000: at depth 160 only beside steep
//    edges, at 448 beside most. Displacements of kDeadZone / 64 pixel or
//    less are dropped: on a slope under 32 levels a pixel they change a
//    value by less than a level, and at the middle strengths they are a
//    third of the picture, whose resampling is then saved;
//  * the bicubic value is held to the range of the four source pixels
//    around the sample point, so the negative lobes draw no halos;
//  * and where a pixel stands out of the mean of its four direct neighbours
//    it may only move further away from it: a pixel well above that mean
//    never darkens, one well below it never brightens. A steepened edge
//    satisfies this anyway; what it stops is a thin line or a small spot
//    being fetched from beside itself and wiped out. The hold fades in with
//    how far the pixel stands out (AwayFromNeighbours), so that it does not
//    switch on and off along a soft edge.
// The cap keeps every bicubic tap within x - 3 .. x + 3 and y - 3 .. y + 3.

constexpr int kSubpixelBits = 6;  // positions in 1/64 pixel
constexpr int kSubpixel = 1 << kSubpixelBits;
constexpr int kNoiseFloorShift = 4;
constexpr int kDepthGain = 3;
constexpr int kDepthShift = 9;
constexpr int kDeadZone = 2;
constexpr int kMaxShift = 112;   // 1.75 pixel; must stay below 2 * kSubpixel
constexpr int kWeightBits = 10;  // each axis' bicubic weights sum to 1024
constexpr int kMaxDepth = 1024;
constexpr int kMaxBump = 1024;
constexpr int kMaxBlurPasses = 16;
constexpr int kMaxEdge = 2040;  // |Sobel x| + |Sobel y| of 8-bit brightness

// Bicubic weights of the taps at -1, 0, +1, +2 around the sample, per 1/64
// pixel phase; every row sums to exactly 1 << kWeightBits so flat areas stay
// flat, and phase 0 is (0, 1024, 0, 0) so an undisplaced pixel is copied.
using CubicTable = std::array<std::array<std::int32_t, 4>, kSubpixel>;

struct WarpParams {
  int width = 0;
  int height = 0;
  int depth = 0;   // 0 .. kMaxDepth
  int floor = 0;   // bump / 16, 0 .. kMaxBump / 16
  int passes = 0;  // 0 .. kMaxBlurPasses
  CubicTable weights{};
};

// Brings the caller's values into the ranges above; a cubic parameter that is
// not finite counts as -0.6, others are held to -1 .. 0.
WarpParams MakeWarpParams(int width, int height, std::int32_t depth, std::int32_t blur,
                          std::int32_t bump, float cubic);

inline std::uint8_t LumaOf(const std::uint8_t* p) {
  return std::uint8_t((p[0] * 29 + p[1] * 150 + p[2] * 77 + 128) >> 8);
}

inline std::uint16_t EdgeAt(const LumaRows& luma, int w, int h, int floor, int x, int y) {
  const std::uint8_t* u = luma(ClampIndex(y - 1, h));
  const std::uint8_t* c = luma(y);
  const std::uint8_t* d = luma(ClampIndex(y + 1, h));
  const int xl = ClampIndex(x - 1, w);
  const int xr = ClampIndex(x + 1, w);
  const int gx = (u[xr] + 2 * c[xr] + d[xr]) - (u[xl] + 2 * c[xl] + d[xl]);
  const int gy = (d[xl] + 2 * d[x] + d[xr]) - (u[xl] + 2 * u[x] + u[xr]);
  const int mag = (gx < 0 ? -gx : gx) + (gy < 0 ? -gy : gy);
  return std::uint16_t(std::max(0, mag - floor));
}

// One pass of the [1 2 1] x [1 2 1] / 16 smoothing, edges clamped.
inline std::uint16_t SmoothAt(const EdgeRows& map, int w, int h, int x, int y) {
  const std::uint16_t* u = map(ClampIndex(y - 1, h));
  const std::uint16_t* c = map(y);
  const std::uint16_t* d = map(ClampIndex(y + 1, h));
  const int xl = ClampIndex(x - 1, w);
  const int xr = ClampIndex(x + 1, w);
  const int sum =
      (u[xl] + 2 * u[x] + u[xr]) + 2 * (c[xl] + 2 * c[x] + c[xr]) + (d[xl] + 2 * d[x] + d[xr]);
  return std::uint16_t((sum + 8) >> 4);
}

// Displacement in 1/64 pixel for one component of the edge-map gradient:
// pixels are fetched from the side where the edge map falls, so both sides of
// an edge are pulled towards it and the transition narrows.
inline int ShiftOf(int gradient, int depth) {
  const int a = gradient < 0 ? -gradient : gradient;
  int mag = std::min(kMaxShift, (a * depth * kDepthGain + (1 << (kDepthShift - 1))) >> kDepthShift);
  if (mag <= kDeadZone) mag = 0;
  return gradient > 0 ? -mag : mag;
}

// The warped value of one channel may only move `own` away from the mean of
// its four direct neighbours; `laplacian` is 4 * own minus their sum. The
// hold fades in with the Laplacian's strength, from none at kHoldStart to
// all of it kHoldRamp later: a thin line or a dot stands far out of its
// neighbours' mean and is held fully, while across the middle of a soft edge
// the Laplacian is small and changes sign, and a hold that switched there
// from one pixel to the next would draw stair-steps along the edge.
constexpr int kHoldStart = 16;
constexpr int kHoldRampBits = 4;
constexpr int kHoldRamp = 1 << kHoldRampBits;

inline int AwayFromNeighbours(int warped, int own, int laplacian) {
  int held = own;
  if (laplacian > 0) held = std::max(warped, own);
  if (laplacian < 0) held = std::min(warped, own);
  const int strength =
      std::clamp((laplacian < 0 ? -laplacian : laplacian) - kHoldStart, 0, kHoldRamp);
  return warped + (((held - warped) * strength + kHoldRamp / 2) >> kHoldRampBits);
}

// The warped, bicubically resampled pixel at (x, y).
inline void WarpPixelAt(const std::uint8_t* src, const EdgeRows& edge, const WarpParams& p, int x,
                        int y, std::uint8_t* out) {
  const int w = p.width;
  const int h = p.height;
  const std::uint16_t* row = edge(y);
  const int ex = row[ClampIndex(x + 1, w)] - row[ClampIndex(x - 1, w)];
  const int ey = edge(ClampIndex(y + 1, h))[x] - edge(ClampIndex(y - 1, h))[x];
  const int sx = std::clamp(x * kSubpixel + ShiftOf(ex, p.depth), 0, (w - 1) * kSubpixel);
  const int sy = std::clamp(y * kSubpixel + ShiftOf(ey, p.depth), 0, (h - 1) * kSubpixel);
  const int xi = sx >> kSubpixelBits;
  const int yi = sy >> kSubpixelBits;
  const auto& wx = p.weights[sx & (kSubpixel - 1)];
  const auto& wy = p.weights[sy & (kSubpixel - 1)];
  int acc[3] = {0, 0, 0};
  int lo[3] = {255, 255, 255};
  int hi[3] = {0, 0, 0};
  for (int j = 0; j < 4; ++j) {
    const std::uint8_t* srow = src + std::size_t(ClampIndex(yi - 1 + j, h)) * w * 3;
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t* s = srow + std::size_t(ClampIndex(xi - 1 + i, w)) * 3;
      for (int c = 0; c < 3; ++c) {
        sum[c] += wx[i] * s[c];
        if ((i == 1 || i == 2) && (j == 1 || j == 2)) {
          lo[c] = std::min(lo[c], int(s[c]));
          hi[c] = std::max(hi[c], int(s[c]));
        }
      }
    }
    for (int c = 0; c < 3; ++c) acc[c] += wy[j] * sum[c];
  }
  const std::uint8_t* own = src + (std::size_t(y) * w + x) * 3;
  const std::uint8_t* left = src + (std::size_t(y) * w + ClampIndex(x - 1, w)) * 3;
  const std::uint8_t* right = src + (std::size_t(y) * w + ClampIndex(x + 1, w)) * 3;
  const std::uint8_t* up = src + (std::size_t(ClampIndex(y - 1, h)) * w + x) * 3;
  const std::uint8_t* down = src + (std::size_t(ClampIndex(y + 1, h)) * w + x) * 3;
  constexpr int kShift = 2 * kWeightBits;
  for (int c = 0; c < 3; ++c) {
    const int warped = std::clamp((acc[c] + (1 << (kShift - 1))) >> kShift, lo[c], hi[c]);
    const int laplacian = 4 * own[c] - left[c] - right[c] - up[c] - down[c];
    out[c] = std::uint8_t(AwayFromNeighbours(warped, own[c], laplacian));
  }
}

// Stages over rows [y0, y1). Scalar references:
void LumaStage(const std::uint8_t* src, const PlaneRows<std::uint8_t>& luma, int w, int y0, int y1);
void EdgeStage(const LumaRows& luma, const PlaneRows<std::uint16_t>& edge, int w, int h, int floor,
               int y0, int y1);
void SmoothStage(const EdgeRows& in, const PlaneRows<std::uint16_t>& out, int w, int h, int y0,
                 int y1);
void WarpStage(const std::uint8_t* src, const EdgeRows& edge, std::uint8_t* dst,
               const WarpParams& p, int y0, int y1);
// AVX2 siblings (call only where the processor has AVX2):
void LumaStageAvx2(const std::uint8_t* src, const PlaneRows<std::uint8_t>& luma, int w, int y0,
                   int y1);
void EdgeStageAvx2(const LumaRows& luma, const PlaneRows<std::uint16_t>& edge, int w, int h,
                   int floor, int y0, int y1);
void SmoothStageAvx2(const EdgeRows& in, const PlaneRows<std::uint16_t>& out, int w, int h, int y0,
                     int y1);
void WarpStageAvx2(const std::uint8_t* src, const EdgeRows& edge, std::uint8_t* dst,
                   const WarpParams& p, int y0, int y1);

// ---- Masked sharpening -----------------------------------------------------
//
// An unsharp mask that works where the picture has detail above its own
// grain, and held to the local range. In integers throughout:
//  * two blurs of the source s per channel, in 1/16 level: G, the 5 x 5
//    binomial filter ([1 4 6 4 1] / 16 each way, a Gaussian of sigma 1),
//    rounded; and B, the 3 x 3 binomial ([1 2 1] / 4 each way), exact;
//    edges clamped;
//  * detail D = B - G, a difference of Gaussians. The plain s - G would
//    carry the picture's pixel-scale content too, and in an enlargement that
//    is nothing but the rounding of each resampled value: amplified, it moves
//    the edge by a different fraction of a pixel on every row and draws
//    stair-steps along smooth edges. B leaves that out and keeps the
//    edge-scale detail, which is what an enlargement's soft edges are made of;
//  * noise floor F, from the picture itself: the mean over 16 x 16 blocks of
//    the pixels' largest |D| of the three channels, on a sparse grid of
//    blocks, and F the value that a tenth of the blocks stay below (the
//    flattest areas: their detail is the picture's grain and compression
//    noise). It is held at threshold / 16 in 1/16 level or more, so that a
//    picture without any grain still has a floor;
//  * mask M (0 .. 64) from the local detail L, the largest |D| of any
//    channel over a window around the pixel (the 5 x 5 square with highq,
//    else the plus of its middle row and column): none up to 7 F, rising
//    linearly to all of it at 10 F. The largest of 75 values of grain
//    reaches about 3 F, and the blurred background of a photograph a little
//    more than that, so the start sits well above both: grain and a
//    background out of focus are left exactly as they are. An edge's detail
//    is high across the whole window, so the mask is even along the edge and
//    does not switch from one pixel to the next;
//  * the detail is cored: half a level is taken off |D|, so the rounding
//    that is left near the middle of an edge, where D is about 0, is not
//    amplified;
//  * v = s + cored D * strength * M / 2^11 (with D in 1/16 level and M in
//    1/64: half the strength under a full mask), rounded half up, then held
//    to the range of the 5 x 5 neighbourhood of s in that channel. The
//    amount is large because the hold takes the overshoot away: what is left
//    steepens an edge within its own range and draws no halo. A 3 x 3 hold
//    lets a pixel go no further than its neighbour's value, so that every
//    level above the first ended at the same steepness; the wider one leaves
//    room for the levels to differ, and a step of 30 strength (one level)
//    still adds visibly to the last;
//  * with mask set, M * 255 / 64 (rounded) is written to all three channels
//    instead, to show where and how much the filter works.

constexpr int kBinomial[5] = {1, 4, 6, 4, 1};  // sums to 16
constexpr int kBlurFractionBits = 4;           // G, B and D in 1/16 level
constexpr int kMaxBlur = 255 << kBlurFractionBits;
constexpr int kContrastRadius = 2;  // the mask's window
constexpr int kCoring = 8;          // half a level, in 1/16 level
constexpr int kGainShift = 11;      // D * strength * M >> 11
constexpr int kHoldRadius = 2;      // the hold's window: 5 x 5
constexpr int kMaskBits = 6;        // M in 0 .. 64
constexpr int kMaskFull = 1 << kMaskBits;
constexpr int kMaskStart = 7;  // M rises from 7 F ...
constexpr int kMaskSpan = 3;   // ... to 10 F
constexpr int kMinSpan = 8;    // the rise is never steeper than 1/8 of M per 1/16 level
constexpr int kRampShift = 9;  // M = rise * ramp >> 9, at most 64
// The floor's blocks: 16 x 16 pixels, one every 64 pixels each way.
constexpr int kFloorBlock = 16;
constexpr int kFloorSpacing = 64;
constexpr int kFloorQuantile = 10;  // the block a tenth of the way up

struct SharpenParams {
  int width = 0;
  int height = 0;
  int strength = 0;  // 0 .. 255
  int start = 0;     // where M starts rising: 7 F, in 1/16 level
  int span = 0;      // over how much it rises: 3 F, at least kMinSpan
  int ramp = 0;      // 2^15 / span, rounded up
  bool highq = false;
  bool mask = false;
};

// `floor` is F in 1/16 level times 256 (a block's sum), as NoiseFloor gives it.
SharpenParams MakeSharpenParams(int width, int height, std::int32_t floor, std::int32_t strength,
                                std::int32_t highq, std::int32_t mask);

// One channel of G at (x, y).
inline std::uint16_t GaussAt(const std::uint8_t* src, int w, int h, int x, int y, int c) {
  int sum = 0;
  for (int j = -2; j <= 2; ++j) {
    const std::uint8_t* row = src + std::size_t(ClampIndex(y + j, h)) * w * 3;
    int line = 0;
    for (int i = -2; i <= 2; ++i)
      line += kBinomial[i + 2] * row[std::size_t(ClampIndex(x + i, w)) * 3 + c];
    sum += kBinomial[j + 2] * line;
  }
  constexpr int kDrop = 8 - kBlurFractionBits;  // the weights sum to 256
  return std::uint16_t((sum + (1 << (kDrop - 1))) >> kDrop);
}

// One channel of D at (x, y), given G there.
inline std::int16_t DetailAt(const std::uint8_t* src, int w, int h, int x, int y, int c,
                             int gauss) {
  int sum = 0;
  for (int j = -1; j <= 1; ++j) {
    const std::uint8_t* row = src + std::size_t(ClampIndex(y + j, h)) * w * 3;
    const int line = row[std::size_t(ClampIndex(x - 1, w)) * 3 + c] +
                     2 * row[std::size_t(x) * 3 + c] +
                     row[std::size_t(ClampIndex(x + 1, w)) * 3 + c];
    sum += (j == 0 ? 2 : 1) * line;
  }
  return std::int16_t(sum - gauss);
}

// F of the whole picture, in 1/16 level times 256, at least 16 * threshold;
// the blocks are shared out among `workers` threads.
std::int32_t NoiseFloor(const std::uint8_t* src, int w, int h, std::int32_t threshold,
                        int workers = 1);

// M from the local detail L.
inline int MaskOf(int local, const SharpenParams& p) {
  return std::min(kMaskFull, (std::clamp(local - p.start, 0, p.span) * p.ramp) >> kRampShift);
}

inline int Cored(int detail) {
  return detail > kCoring ? detail - kCoring : detail < -kCoring ? detail + kCoring : 0;
}

using DetailRows = PlaneRows<const std::int16_t>;

inline int LocalDetailAt(const DetailRows& detail, const SharpenParams& p, int x, int y) {
  const int w = p.width;
  const int h = p.height;
  constexpr int r = kContrastRadius;
  int most = 0;
  for (int j = -r; j <= r; ++j)
    for (int i = -r; i <= r; ++i) {
      if (!p.highq && i != 0 && j != 0) continue;  // the plus only
      const std::int16_t* v = detail(ClampIndex(y + j, h)) + std::size_t(ClampIndex(x + i, w)) * 3;
      for (int c = 0; c < 3; ++c) most = std::max(most, v[c] < 0 ? -v[c] : int(v[c]));
    }
  return most;
}

inline std::uint8_t SharpenedAt(const std::uint8_t* src, const DetailRows& detail,
                                const SharpenParams& p, int mask, int x, int y, int c) {
  const int w = p.width;
  const int h = p.height;
  int lo = 255, hi = 0;
  for (int j = -kHoldRadius; j <= kHoldRadius; ++j) {
    const std::uint8_t* row = src + std::size_t(ClampIndex(y + j, h)) * w * 3;
    for (int i = -kHoldRadius; i <= kHoldRadius; ++i) {
      const int v = row[std::size_t(ClampIndex(x + i, w)) * 3 + c];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  const int s = src[(std::size_t(y) * w + x) * 3 + c];
  const int d = Cored(detail(y)[std::size_t(x) * 3 + c]);
  const int step = (d * p.strength * mask + (1 << (kGainShift - 1))) >> kGainShift;
  return std::uint8_t(std::clamp(s + step, lo, hi));
}

inline void SharpenPixelAt(const std::uint8_t* src, const DetailRows& detail,
                           const SharpenParams& p, int x, int y, std::uint8_t* out) {
  const int mask = MaskOf(LocalDetailAt(detail, p, x, y), p);
  for (int c = 0; c < 3; ++c) {
    if (p.mask)
      out[c] = std::uint8_t((mask * 255 + kMaskFull / 2) >> kMaskBits);
    else
      out[c] = SharpenedAt(src, detail, p, mask, x, y, c);
  }
}

// Stages over rows [y0, y1); a row of a plane holds Width * 3 values. The
// detail stage reads G of the same rows; the sharpen stage reads D of rows
// y0 - 2 .. y1 + 1 (those inside the picture).
void GaussStage(const std::uint8_t* src, const PlaneRows<std::uint16_t>& blur, int w, int h, int y0,
                int y1);
void DetailStage(const std::uint8_t* src, const BlurRows& blur,
                 const PlaneRows<std::int16_t>& detail, int w, int h, int y0, int y1);
void SharpenStage(const std::uint8_t* src, const DetailRows& detail, std::uint8_t* dst,
                  const SharpenParams& p, int y0, int y1);
void GaussStageAvx2(const std::uint8_t* src, const PlaneRows<std::uint16_t>& blur, int w, int h,
                    int y0, int y1);
void DetailStageAvx2(const std::uint8_t* src, const BlurRows& blur,
                     const PlaneRows<std::int16_t>& detail, int w, int h, int y0, int y1);
void SharpenStageAvx2(const std::uint8_t* src, const DetailRows& detail, std::uint8_t* dst,
                      const SharpenParams& p, int y0, int y1);

}  // namespace detail
}  // namespace orvane::filters
