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

namespace {

// The sum over one block of the pixels' largest |D| of the three channels,
// with both blurs taken row by row, then down the columns (the same integer
// sums as GaussAt and DetailAt).
std::int32_t BlockDetail(const std::uint8_t* src, int w, int h, int bx, int by) {
  constexpr int n = kFloorBlock;
  constexpr int rows = n + 4;  // two rows either side for the 5 x 5 blur
  int wide[rows][n][3], narrow[rows][n][3];
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* row = src + std::size_t(ClampIndex(by - 2 + r, h)) * w * 3;
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int dx) { return int(row[std::size_t(ClampIndex(bx + i + dx, w)) * 3 + c]); };
        wide[r][i][c] = at(-2) + 4 * at(-1) + 6 * at(0) + 4 * at(1) + at(2);
        narrow[r][i][c] = at(-1) + 2 * at(0) + at(1);
      }
  }
  constexpr int kDrop = 8 - kBlurFractionBits;
  std::int32_t sum = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int most = 0;
      for (int c = 0; c < 3; ++c) {
        int g = 0;
        for (int k = 0; k < 5; ++k) g += kBinomial[k] * wide[j + k][i][c];
        g = (g + (1 << (kDrop - 1))) >> kDrop;
        const int b = narrow[j + 1][i][c] + 2 * narrow[j + 2][i][c] + narrow[j + 3][i][c];
        most = std::max(most, b > g ? b - g : g - b);
      }
      sum += most;
    }
  return sum;
}

}  // namespace

std::int32_t NoiseFloor(const std::uint8_t* src, int w, int h, std::int32_t threshold,
                        int workers) {
  const std::int32_t lowest = std::clamp<std::int32_t>(threshold, 0, 255) * 16;
  const int across = w >= kFloorBlock ? (w - kFloorBlock) / kFloorSpacing + 1 : 0;
  const int down = h >= kFloorBlock ? (h - kFloorBlock) / kFloorSpacing + 1 : 0;
  if (across == 0 || down == 0) return lowest;
  std::vector<std::int32_t> blocks(std::size_t(across) * down);
  // Each block's sum has its own place, so the workers' share cannot change it.
  ForEachStrip(std::max(1, workers), down, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r)
      for (int k = 0; k < across; ++k)
        blocks[std::size_t(r) * across + k] =
            BlockDetail(src, w, h, k * kFloorSpacing, r * kFloorSpacing);
  });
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
