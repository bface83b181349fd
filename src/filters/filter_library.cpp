// The library's entry points: argument checks, scratch memory, the choice
// between the scalar and the AVX2 stages, and the row strips for the workers.
// Nothing here throws past the C interface.
#include "filter_library.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "filter_library_internal.h"

namespace orvane::filters {

namespace {

using namespace detail;

bool ValidPicture(std::int32_t width, std::int32_t height, const std::uint8_t* src,
                  const std::uint8_t* dst) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && src != nullptr &&
         dst != nullptr && std::int64_t(width) * height <= kMaxPixels;
}

std::size_t ByteCount(int width, int height) { return std::size_t(width) * height * 3; }

bool Overlap(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + n && pb < pa + n;
}

template <class T = std::uint8_t>
std::unique_ptr<T[]> Scratch(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

struct Plan {
  bool fast = false;
  int workers = 1;
};

// Below this many pixels per worker, starting a thread costs more than it
// saves (and on a busy machine it can cost a great deal more).
constexpr std::int64_t kMinPixelsPerWorker = 1 << 16;

Plan MakePlan(const runtime::Execution& exec, int width, int height) {
  Plan plan;
  plan.fast = runtime::ResolvePath(exec.path, kWidestFilterPath) == runtime::KernelPath::Avx2;
  if (!plan.fast) return plan;
  if (exec.workers > 0) {
    plan.workers = exec.workers;
  } else {
    const std::int64_t by_size = std::int64_t(width) * height / kMinPixelsPerWorker;
    plan.workers = int(std::clamp<std::int64_t>(by_size, 1, runtime::WorkerCount()));
  }
  return plan;
}

// Scratch memory could not be had: the picture goes through unfiltered, so
// the destination is still fully written.
constexpr std::int32_t kNoMemory = -2;

// Rows per band of the sharpen's blurred plane. Whole-picture scratch planes
// cost a page fault for every 4 KiB on each call; a band of a 4K picture's
// blur, with its four extra rows, stays in the second-level cache and is
// reused down the strip.
constexpr int kSharpenBandRows = 32;
// Rows per band of the warp's brightness and edge maps; a band also computes
// the edge map of the rows beside it that the smoothing passes reach, two
// more rows per pass, so the bands are taller.
constexpr int kWarpBandRows = 64;

// Cuts [0, height) into `strips` contiguous strips, one per worker, and each
// strip into bands of at most band_rows rows, top to bottom:
// body(strip, y0, y1) for every band. The scalar path passes one strip and
// runs on the calling thread.
template <class Body>
void ForEachBand(int strips, int height, int band_rows, const Body& body) {
  ForEachStrip(strips, strips, [&](int k0, int k1) {
    for (int k = k0; k < k1; ++k) {
      const int top = int(std::int64_t(height) * k / strips);
      const int bottom = int(std::int64_t(height) * (k + 1) / strips);
      for (int y = top; y < bottom; y += band_rows) body(k, y, std::min(bottom, y + band_rows));
    }
  });
}

}  // namespace

namespace {

// Points `src` at a private copy when it shares memory with `dst`. Without
// memory for the copy, the picture is passed through unfiltered (every
// destination byte is still written) and false is returned.
bool SeparateSource(const std::uint8_t*& src, std::uint8_t* dst, std::size_t bytes,
                    std::unique_ptr<std::uint8_t[]>& holder) {
  if (!Overlap(src, dst, bytes)) return true;
  holder = Scratch(bytes);
  if (!holder) {
    std::memmove(dst, src, bytes);
    return false;
  }
  std::memcpy(holder.get(), src, bytes);
  src = holder.get();
  return true;
}

}  // namespace

std::int32_t WarpSharpWith(const runtime::Execution& exec, std::int32_t width, std::int32_t height,
                           const std::uint8_t* src, std::uint8_t* dst, std::int32_t depth,
                           std::int32_t blur, std::int32_t bump, float cubic) {
  if (!ValidPicture(width, height, src, dst)) return -1;
  const std::size_t bytes = ByteCount(width, height);
  const WarpParams p = MakeWarpParams(width, height, depth, blur, bump, cubic);
  const Plan plan = MakePlan(exec, width, height);

  // The warp reads source pixels around each destination pixel, so a source
  // that shares memory with the destination is copied aside first.
  std::unique_ptr<std::uint8_t[]> source_copy;
  if (!SeparateSource(src, dst, bytes, source_copy)) return kNoMemory;
  // Per strip, a band of brightness and two of the edge map (the smoothing
  // passes go back and forth between them), each with the rows beside the
  // band that the later stages read: the warp reads the edge map one row
  // either side, each smoothing pass one more, the edge map the brightness
  // one more again.
  const int strips = std::min(plan.workers, height);
  const int band = std::min(kWarpBandRows, height);
  const int edge_halo = 1 + p.passes;
  const std::size_t luma_values = std::size_t(band + 2 * (edge_halo + 1)) * width;
  const std::size_t edge_values = std::size_t(band + 2 * edge_halo) * width;
  auto luma = Scratch(luma_values * strips);
  auto edges = Scratch<std::uint16_t>(2 * edge_values * strips);
  if (!luma || !edges) {
    std::memmove(dst, src, bytes);
    return kNoMemory;
  }

  const std::uint8_t* s = src;
  ForEachBand(strips, height, band, [&](int strip, int y0, int y1) {
    // Rows [y0 - halo, y1 + halo) that lie inside the picture.
    auto rows_from = [&](int halo) { return std::max(0, y0 - halo); };
    auto rows_to = [&](int halo) { return std::min(height, y1 + halo); };
    const PlaneRows<std::uint8_t> l{luma.get() + luma_values * strip, rows_from(edge_halo + 1),
                                    std::size_t(width)};
    std::uint16_t* pair = edges.get() + 2 * edge_values * strip;
    PlaneRows<std::uint16_t> e{pair, rows_from(edge_halo), std::size_t(width)};
    PlaneRows<std::uint16_t> t{pair + edge_values, e.first, std::size_t(width)};
    if (plan.fast) {
      LumaStageAvx2(s, l, width, rows_from(edge_halo + 1), rows_to(edge_halo + 1));
      EdgeStageAvx2(l, e, width, height, p.floor, rows_from(edge_halo), rows_to(edge_halo));
      for (int i = 1; i <= p.passes; ++i) {
        SmoothStageAvx2(e, t, width, height, rows_from(edge_halo - i), rows_to(edge_halo - i));
        std::swap(e, t);
      }
      WarpStageAvx2(s, e, dst, p, y0, y1);
    } else {
      LumaStage(s, l, width, rows_from(edge_halo + 1), rows_to(edge_halo + 1));
      EdgeStage(l, e, width, height, p.floor, rows_from(edge_halo), rows_to(edge_halo));
      for (int i = 1; i <= p.passes; ++i) {
        SmoothStage(e, t, width, height, rows_from(edge_halo - i), rows_to(edge_halo - i));
        std::swap(e, t);
      }
      WarpStage(s, e, dst, p, y0, y1);
    }
  });
  return 0;
}

std::int32_t MSharpenWith(const runtime::Execution& exec, std::int32_t width, std::int32_t height,
                          const std::uint8_t* src, std::uint8_t* dst, std::int32_t threshold,
                          std::int32_t strength, std::int32_t highq, std::int32_t mask) {
  if (!ValidPicture(width, height, src, dst)) return -1;
  const std::size_t bytes = ByteCount(width, height);
  const Plan plan = MakePlan(exec, width, height);

  std::unique_ptr<std::uint8_t[]> source_copy;
  if (!SeparateSource(src, dst, bytes, source_copy)) return kNoMemory;
  // The noise floor is the whole picture's, found before any band is
  // sharpened, so that every band and every path uses the same one; it reads
  // a sparse grid of blocks, a sixteenth of the picture.
  const std::int32_t floor = NoiseFloor(src, width, height, threshold, plan.workers);
  const SharpenParams p = MakeSharpenParams(width, height, floor, strength, highq, mask);
  // One band of blurred values and one of detail per strip, with the rows
  // either side that the sharpen stage reads.
  const int strips = std::min(plan.workers, height);
  const int band = std::min(kSharpenBandRows, height);
  const std::size_t stride = std::size_t(width) * 3;
  const std::size_t band_values = std::size_t(band + 2 * kContrastRadius) * stride;
  auto blurred = Scratch<std::uint16_t>(band_values * strips);
  auto details = Scratch<std::int16_t>(band_values * strips);
  if (!blurred || !details) {
    std::memmove(dst, src, bytes);
    return kNoMemory;
  }

  const std::uint8_t* s = src;
  ForEachBand(strips, height, band, [&](int strip, int y0, int y1) {
    const int first = std::max(0, y0 - kContrastRadius);
    const int last = std::min(height, y1 + kContrastRadius);
    const PlaneRows<std::uint16_t> g{blurred.get() + band_values * strip, first, stride};
    const PlaneRows<std::int16_t> d{details.get() + band_values * strip, first, stride};
    if (plan.fast) {
      GaussStageAvx2(s, g, width, height, first, last);
      DetailStageAvx2(s, g, d, width, height, first, last);
      SharpenStageAvx2(s, d, dst, p, y0, y1);
    } else {
      GaussStage(s, g, width, height, first, last);
      DetailStage(s, g, d, width, height, first, last);
      SharpenStage(s, d, dst, p, y0, y1);
    }
  });
  return 0;
}

}  // namespace orvane::filters

extern "C" {

int32_t Effect_WarpSharp(int32_t width, int32_t height, const uint8_t* src, uint8_t* dst,
                         int32_t /*width2*/, int32_t depth, int32_t blur, int32_t bump,
                         float cubic) {
  return orvane::filters::WarpSharpWith({}, width, height, src, dst, depth, blur, bump, cubic);
}

int32_t Effect_MSharpen(int32_t width, int32_t height, const uint8_t* src, uint8_t* dst,
                        int32_t /*width2*/, int32_t threshold, int32_t strength, int32_t highq,
                        int32_t mask) {
  return orvane::filters::MSharpenWith({}, width, height, src, dst, threshold, strength, highq,
                                       mask);
}
}
