// A synthetic stand-in for a photograph when no real one is at hand: soft
// shading, discs and bars with slightly blurred edges, and a little noise, so
// that the edge-driven filters find edges, flat areas and texture.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/bitmap.h"
#include "runtime/kernel_path.h"

namespace orvane::bench {

// The two paths the benchmarks race: the plain reference, and the widest
// vector path this processor has.
inline const runtime::Execution kScalar{runtime::KernelPath::Scalar};
inline const runtime::Execution kWidest{runtime::KernelPath::Avx512};

inline core::Bitmap PhotoLike(int w, int h) {
  core::Bitmap b(w, h);
  std::mt19937 rng(7);
  const double r = std::min(w, h) / 5.0;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Distance to the rim of a grid of discs gives an edge about 1.5 pixel wide.
      const double cx = std::fmod(x, 2.5 * r) - 1.25 * r;
      const double cy = std::fmod(y, 2.5 * r) - 1.25 * r;
      const double disc = 1 / (1 + std::exp((std::hypot(cx, cy) - r) / 0.8));
      const double bar = (x / 7 + y / 11) % 5 == 0 ? 40 : 0;
      for (int c = 0; c < 3; ++c) {
        const double v = 30 + (x * 90.0) / w + (y * 40.0) / h + c * 15 + disc * 110 + bar +
                         double(rng() % 13) - 6;
        p[x * 3 + c] = std::uint8_t(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  return b;
}

}  // namespace orvane::bench
