// Masked sharpening, scalar reference stages: the Gaussian blur that both
// finds the edges and gives the unsharp mask, and the per-pixel edge test and
// sharpening. The oracle for the AVX2 stages; the rules are in
// filter_library_internal.h.
#include "filter_library_internal.h"

namespace orvane::filters::detail {

SharpenParams MakeSharpenParams(int width, int height, std::int32_t threshold,
                                std::int32_t strength, std::int32_t highq, std::int32_t mask) {
  SharpenParams p;
  p.width = width;
  p.height = height;
  p.threshold = std::clamp<std::int32_t>(threshold, 0, 255) << kBlurFractionBits;
  p.gain = std::clamp<std::int32_t>(strength, 0, 255) * kGainPerStrength;
  p.highq = highq != 0;
  p.mask = mask != 0;
  return p;
}

void GaussStage(const std::uint8_t* src, const PlaneRows<std::uint16_t>& blur, int w, int h, int y0,
                int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint16_t* out = blur(y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) out[std::size_t(x) * 3 + c] = GaussAt(src, w, h, x, y, c);
  }
}

void SharpenStage(const std::uint8_t* src, const BlurRows& blur, std::uint8_t* dst,
                  const SharpenParams& p, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* out = dst + std::size_t(y) * p.width * 3;
    for (int x = 0; x < p.width; ++x) SharpenPixelAt(src, blur, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
