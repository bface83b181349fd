// Masked sharpening, scalar reference stages: the Gaussian blur, the detail
// (difference of Gaussians) that both finds the edges and sharpens them, the
// picture's noise floor, and the per-pixel sharpening. The oracle for the AVX2
// stages; the rules are in filter_library_internal.h.
#include <vector>

#include "filter_library_internal.h"

namespace orvane::filters::detail {

SharpenParams MakeSharpenParams(int width, int height, std::int32_t floor, std::int32_t strength,
                                std::int32_t highq, std::int32_t mask) {
  SharpenParams p;
  p.width = width;
  p.height = height;
  p.strength = std::clamp<std::int32_t>(strength, 0, 255);
  const std::int64_t f = std::clamp<std::int64_t>(floor, 0, std::int64_t(kMaxBlur) << 8);
  p.start = int((kMaskStart * f + 128) >> 8);
  p.span = std::max(kMinSpan, int((kMaskSpan * f + 128) >> 8));
  p.ramp = ((1 << 15) + p.span - 1) / p.span;
  p.highq = highq != 0;
  p.mask = mask != 0;
  return p;
}

std::int32_t NoiseFloor(const std::uint8_t* src, int w, int h, std::int32_t threshold) {
  const std::int32_t lowest = std::clamp<std::int32_t>(threshold, 0, 255) * 16;
  std::vector<std::int32_t> blocks;
  for (int by = 0; by + kFloorBlock <= h; by += kFloorSpacing)
    for (int bx = 0; bx + kFloorBlock <= w; bx += kFloorSpacing) {
      std::int32_t sum = 0;
      for (int y = by; y < by + kFloorBlock; ++y)
        for (int x = bx; x < bx + kFloorBlock; ++x) {
          int most = 0;
          for (int c = 0; c < 3; ++c) {
            const int d = DetailAt(src, w, h, x, y, c, GaussAt(src, w, h, x, y, c));
            most = std::max(most, d < 0 ? -d : d);
          }
          sum += most;
        }
      blocks.push_back(sum);
    }
  if (blocks.empty()) return lowest;
  const auto at = blocks.begin() + std::ptrdiff_t(blocks.size() / kFloorQuantile);
  std::nth_element(blocks.begin(), at, blocks.end());
  return std::max(lowest, *at);
}

void GaussStage(const std::uint8_t* src, const PlaneRows<std::uint16_t>& blur, int w, int h, int y0,
                int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint16_t* out = blur(y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) out[std::size_t(x) * 3 + c] = GaussAt(src, w, h, x, y, c);
  }
}

void DetailStage(const std::uint8_t* src, const BlurRows& blur,
                 const PlaneRows<std::int16_t>& detail, int w, int h, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    const std::uint16_t* g = blur(y);
    std::int16_t* out = detail(y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = std::size_t(x) * 3 + c;
        out[i] = DetailAt(src, w, h, x, y, c, g[i]);
      }
  }
}

void SharpenStage(const std::uint8_t* src, const DetailRows& detail, std::uint8_t* dst,
                  const SharpenParams& p, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* out = dst + std::size_t(y) * p.width * 3;
    for (int x = 0; x < p.width; ++x)
      SharpenPixelAt(src, detail, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
