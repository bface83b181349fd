// Warp sharpening, AVX2 stages. Same integer rules as warp_sharp.cpp, so the
// bytes are the same; pixels whose neighbours need clamping at the picture
// border go through the shared per-pixel functions instead.
//
// The warp computes its displacements eight pixels at a time, then resamples
// pixel by pixel: each of the four tap rows is one 16-byte load, rearranged so
// that pmaddwd applies two horizontal weights at once. (Per-lane gathers of
// the taps were tried first and were several times slower.) Pixels that are
// not displaced skip the resampling, and the rule that a pixel only moves
// away from its neighbours' mean runs on the eight pixels together.
#include <cstring>

#include "filter_library_internal.h"
#include "runtime/simd_target.h"

namespace orvane::filters::detail {

namespace {

ORVANE_TARGET_AVX2 inline __m256i Widen(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ORVANE_TARGET_AVX2 inline void StoreNarrow(std::uint8_t* p, __m256i v) {
  const __m128i packed =
      _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
}

ORVANE_TARGET_AVX2 inline __m256i Load(const void* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// x-1, x, x+1 weighted 1, 2, 1 for 16 pixels of a byte map.
ORVANE_TARGET_AVX2 inline __m256i Taps121(const std::uint8_t* row, int x) {
  const __m256i mid = Widen(row + x);
  return _mm256_add_epi16(_mm256_add_epi16(Widen(row + x - 1), Widen(row + x + 1)),
                          _mm256_add_epi16(mid, mid));
}

// The same for 16 entries of an edge map.
ORVANE_TARGET_AVX2 inline __m256i Taps121(const std::uint16_t* row, int x) {
  const __m256i mid = Load(row + x);
  return _mm256_add_epi16(_mm256_add_epi16(Load(row + x - 1), Load(row + x + 1)),
                          _mm256_add_epi16(mid, mid));
}

// One channel of 16 pixels picked out of their 48 bytes, widened.
ORVANE_TARGET_AVX2 inline __m256i Plane(__m128i a0, __m128i a1, __m128i a2, __m128i m0, __m128i m1,
                                        __m128i m2) {
  const __m128i bytes = _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(a0, m0), _mm_shuffle_epi8(a1, m1)), _mm_shuffle_epi8(a2, m2));
  return _mm256_cvtepu8_epi16(bytes);
}

}  // namespace

ORVANE_TARGET_AVX2 void LumaStageAvx2(const std::uint8_t* src, const PlaneRows<std::uint8_t>& luma,
                                      int w, int y0, int y1) {
  // Gathering the blue, green and red bytes of 16 pixels out of 48.
  const __m128i b0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i b1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
  const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
  const __m128i g0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  const __m128i r0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i r1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
  const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
  const __m256i kb = _mm256_set1_epi16(29);
  const __m256i kg = _mm256_set1_epi16(150);
  const __m256i kr = _mm256_set1_epi16(77);
  const __m256i half = _mm256_set1_epi16(128);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* s = src + std::size_t(y) * w * 3;
    std::uint8_t* out = luma(y);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
      const std::uint8_t* p = s + std::size_t(x) * 3;
      const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
      // At most 255 * 256 + 128, so the unsigned 16-bit sums cannot wrap.
      __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(Plane(a0, a1, a2, b0, b1, b2), kb), half);
      sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Plane(a0, a1, a2, g0, g1, g2), kg));
      sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Plane(a0, a1, a2, r0, r1, r2), kr));
      StoreNarrow(out + x, _mm256_srli_epi16(sum, 8));
    }
    for (; x < w; ++x) out[x] = LumaOf(s + std::size_t(x) * 3);
  }
}

ORVANE_TARGET_AVX2 void EdgeStageAvx2(const LumaRows& luma, const PlaneRows<std::uint16_t>& edge,
                                      int w, int h, int floor, int y0, int y1) {
  // The magnitude is at most kMaxEdge, so 16-bit lanes hold it, and the
  // unsigned saturating subtraction is max(0, mag - floor).
  static_assert(kMaxEdge < 32768);
  const __m256i noise = _mm256_set1_epi16(std::int16_t(floor));
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* u = luma(ClampIndex(y - 1, h));
    const std::uint8_t* c = luma(y);
    const std::uint8_t* d = luma(ClampIndex(y + 1, h));
    std::uint16_t* out = edge(y);
    out[0] = EdgeAt(luma, w, h, floor, 0, y);
    int x = 1;
    for (; x + 17 <= w; x += 16) {
      const __m256i cl = Widen(c + x - 1);
      const __m256i cr = Widen(c + x + 1);
      const __m256i right = _mm256_add_epi16(_mm256_add_epi16(Widen(u + x + 1), Widen(d + x + 1)),
                                             _mm256_add_epi16(cr, cr));
      const __m256i left = _mm256_add_epi16(_mm256_add_epi16(Widen(u + x - 1), Widen(d + x - 1)),
                                            _mm256_add_epi16(cl, cl));
      const __m256i gx = _mm256_sub_epi16(right, left);
      const __m256i gy = _mm256_sub_epi16(Taps121(d, x), Taps121(u, x));
      const __m256i mag = _mm256_add_epi16(_mm256_abs_epi16(gx), _mm256_abs_epi16(gy));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_subs_epu16(mag, noise));
    }
    for (; x < w; ++x) out[x] = EdgeAt(luma, w, h, floor, x, y);
  }
}

ORVANE_TARGET_AVX2 void SmoothStageAvx2(const EdgeRows& in, const PlaneRows<std::uint16_t>& out,
                                        int w, int h, int y0, int y1) {
  // The weighted sum is at most 16 * kMaxEdge + 8: no 16-bit lane overflows.
  static_assert(16 * kMaxEdge + 8 < 32768);
  const __m256i round = _mm256_set1_epi16(8);
  for (int y = y0; y < y1; ++y) {
    const std::uint16_t* u = in(ClampIndex(y - 1, h));
    const std::uint16_t* c = in(y);
    const std::uint16_t* d = in(ClampIndex(y + 1, h));
    std::uint16_t* o = out(y);
    o[0] = SmoothAt(in, w, h, 0, y);
    int x = 1;
    for (; x + 17 <= w; x += 16) {
      const __m256i mid = Taps121(c, x);
      __m256i sum = _mm256_add_epi16(_mm256_add_epi16(Taps121(u, x), Taps121(d, x)),
                                     _mm256_add_epi16(mid, mid));
      sum = _mm256_srli_epi16(_mm256_add_epi16(sum, round), 4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + x), sum);
    }
    for (; x < w; ++x) o[x] = SmoothAt(in, w, h, x, y);
  }
}

namespace {

// ShiftOf for eight gradients; `scale` is depth * kDepthGain.
ORVANE_TARGET_AVX2 inline __m256i Shifts(__m256i gradient, __m256i scale) {
  const __m256i half = _mm256_set1_epi32(1 << (kDepthShift - 1));
  __m256i mag = _mm256_mullo_epi32(_mm256_abs_epi32(gradient), scale);
  mag = _mm256_srli_epi32(_mm256_add_epi32(mag, half), kDepthShift);
  mag = _mm256_min_epi32(mag, _mm256_set1_epi32(kMaxShift));
  mag = _mm256_and_si256(mag, _mm256_cmpgt_epi32(mag, _mm256_set1_epi32(kDeadZone)));
  return _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_sign_epi32(mag, gradient));
}

ORVANE_TARGET_AVX2 inline __m256i LoadWords8(const std::uint16_t* p) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// AwayFromNeighbours for 16 bytes, widened to 16 bits.
ORVANE_TARGET_AVX2 inline __m256i Away(__m256i warped, __m256i own, __m256i left, __m256i right,
                                       __m256i up, __m256i down) {
  const __m256i around =
      _mm256_add_epi16(_mm256_add_epi16(left, right), _mm256_add_epi16(up, down));
  const __m256i laplacian = _mm256_sub_epi16(_mm256_slli_epi16(own, 2), around);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i above = _mm256_cmpgt_epi16(laplacian, zero);
  const __m256i below = _mm256_cmpgt_epi16(zero, laplacian);
  __m256i held = _mm256_blendv_epi8(own, _mm256_max_epi16(warped, own), above);
  held = _mm256_blendv_epi8(held, _mm256_min_epi16(warped, own), below);
  // (held - warped) * strength stays within +-255 * kHoldRamp, and the
  // arithmetic shift rounds as the scalar rule does.
  static_assert(255 * kHoldRamp < 32768);
  const __m256i strength = _mm256_min_epi16(
      _mm256_max_epi16(_mm256_sub_epi16(_mm256_abs_epi16(laplacian), _mm256_set1_epi16(kHoldStart)),
                       zero),
      _mm256_set1_epi16(kHoldRamp));
  const __m256i step = _mm256_srai_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(held, warped), strength),
                       _mm256_set1_epi16(kHoldRamp / 2)),
      kHoldRampBits);
  return _mm256_add_epi16(warped, step);
}

ORVANE_TARGET_AVX2 inline __m256i LowHalf(__m256i v) {
  return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
}
ORVANE_TARGET_AVX2 inline __m256i HighHalf(__m256i v) {
  return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
}

}  // namespace

ORVANE_TARGET_AVX2 void WarpStageAvx2(const std::uint8_t* src, const EdgeRows& edge,
                                      std::uint8_t* dst, const WarpParams& p, int y0, int y1) {
  const int w = p.width;
  const int h = p.height;
  const std::size_t stride = std::size_t(w) * 3;
  // Horizontal weights per phase as 16-bit pairs for pmaddwd against a row's
  // four taps rearranged (see `pairs`): lane 0 takes taps 0 and 1, lane 1
  // taps 2 and 3, of blue, green and red.
  alignas(32) std::int16_t wx_pairs[kSubpixel][16];
  for (int f = 0; f < kSubpixel; ++f) {
    const auto& wt = p.weights[f];
    for (int c = 0; c < 3; ++c) {
      wx_pairs[f][2 * c] = std::int16_t(wt[0]);
      wx_pairs[f][2 * c + 1] = std::int16_t(wt[1]);
      wx_pairs[f][8 + 2 * c] = std::int16_t(wt[2]);
      wx_pairs[f][8 + 2 * c + 1] = std::int16_t(wt[3]);
    }
    wx_pairs[f][6] = wx_pairs[f][7] = wx_pairs[f][14] = wx_pairs[f][15] = 0;
  }
  // B0 G0 R0 B1 G1 R1 B2 G2 R2 B3 G3 R3 -> B0 B1 G0 G1 R0 R1 . . B2 B3 G2 G3 R2 R3 . .
  const __m128i pairs = _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 6, 9, 7, 10, 8, 11, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i scale = _mm256_set1_epi32(p.depth * kDepthGain);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i max_sx = _mm256_set1_epi32((w - 1) * kSubpixel);
  const __m256i max_sy = _mm256_set1_epi32((h - 1) * kSubpixel);
  const __m128i round = _mm_set1_epi32(1 << (2 * kWeightBits - 1));
  const __m128i row_round = _mm_set1_epi32(1 << (kWeightBits - 1));
  alignas(32) std::int32_t sxs[8], sys[8];
  // The eight warped pixels of a block, and the bytes after them.
  alignas(32) std::uint8_t block[32];
  for (int y = y0; y < y1; ++y) {
    const std::uint16_t* erow = edge(y);
    const std::uint16_t* eu = edge(ClampIndex(y - 1, h));
    const std::uint16_t* ed = edge(ClampIndex(y + 1, h));
    const std::uint8_t* su = src + std::size_t(ClampIndex(y - 1, h)) * stride;
    const std::uint8_t* sc = src + std::size_t(y) * stride;
    const std::uint8_t* sd = src + std::size_t(ClampIndex(y + 1, h)) * stride;
    std::uint8_t* out = dst + std::size_t(y) * stride;
    int x = 0;
    for (; x < std::min(3, w); ++x) WarpPixelAt(src, edge, p, x, y, out + std::size_t(x) * 3);
    // From x = 3 to w - 7 the taps (at most three pixels either side) need no
    // clamping across, a 16-byte load from the first tap ends inside the row,
    // and so do the 32-byte loads of the block's pixels and their neighbours.
    for (; x + 14 <= w; x += 8) {
      const __m256i ex = _mm256_sub_epi32(LoadWords8(erow + x + 1), LoadWords8(erow + x - 1));
      const __m256i ey = _mm256_sub_epi32(LoadWords8(ed + x), LoadWords8(eu + x));
      const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      __m256i sx = _mm256_add_epi32(_mm256_slli_epi32(xs, kSubpixelBits), Shifts(ex, scale));
      __m256i sy = _mm256_add_epi32(_mm256_set1_epi32(y * kSubpixel), Shifts(ey, scale));
      sx = _mm256_min_epi32(_mm256_max_epi32(sx, zero), max_sx);
      sy = _mm256_min_epi32(_mm256_max_epi32(sy, zero), max_sy);
      const std::size_t i = std::size_t(x) * 3;
      // A pixel that is not displaced samples itself and stays as it is.
      // Away from edges that is most pixels: a block of them is copied, and
      // in other blocks they are skipped.
      const __m256i still =
          _mm256_and_si256(_mm256_cmpeq_epi32(sx, _mm256_slli_epi32(xs, kSubpixelBits)),
                           _mm256_cmpeq_epi32(sy, _mm256_set1_epi32(y * kSubpixel)));
      const int still_lanes = _mm256_movemask_ps(_mm256_castsi256_ps(still));
      if (still_lanes == 0xFF) {
        std::memcpy(out + i, sc + i, 24);
        continue;
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(sxs), sx);
      _mm256_store_si256(reinterpret_cast<__m256i*>(sys), sy);
      _mm256_store_si256(reinterpret_cast<__m256i*>(block), Load(sc + i));
      for (int l = 0; l < 8; ++l) {
        if (still_lanes & (1 << l)) continue;
        const int xi = sxs[l] >> kSubpixelBits;
        const int yi = sys[l] >> kSubpixelBits;
        const auto& wy = p.weights[sys[l] & (kSubpixel - 1)];
        const __m256i wx =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(wx_pairs[sxs[l] & (kSubpixel - 1)]));
        const std::size_t first = std::size_t(xi - 1) * 3;
        __m128i raw[4];
        for (int j = 1; j <= 2; ++j) {
          const std::uint8_t* row = src + std::size_t(ClampIndex(yi - 1 + j, h)) * stride;
          raw[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first));
        }
        __m128i v;
        if ((sys[l] & (kSubpixel - 1)) == 0) {
          // Whole-pixel row: the vertical weights are 0, 1024, 0, 0, and
          // (1024 a + 2^19) >> 20 == (a + 2^9) >> 10.
          const __m256i a =
              _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_shuffle_epi8(raw[1], pairs)), wx);
          v = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
          v = _mm_srai_epi32(_mm_add_epi32(v, row_round), kWeightBits);
        } else {
          for (int j : {0, 3}) {
            const std::uint8_t* row = src + std::size_t(ClampIndex(yi - 1 + j, h)) * stride;
            raw[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first));
          }
          __m256i acc = zero;
          for (int j = 0; j < 4; ++j) {
            const __m256i taps = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(raw[j], pairs));
            acc = _mm256_add_epi32(
                acc, _mm256_mullo_epi32(_mm256_madd_epi16(taps, wx), _mm256_set1_epi32(wy[j])));
          }
          // Blue, green, red in dwords 0 .. 2.
          v = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
          v = _mm_srai_epi32(_mm_add_epi32(v, round), 2 * kWeightBits);
        }
        // The four pixels around the sample: taps 1 and 2 of rows 1 and 2.
        const __m128i lo2 = _mm_min_epu8(raw[1], raw[2]);
        const __m128i hi2 = _mm_max_epu8(raw[1], raw[2]);
        const __m128i lo =
            _mm_cvtepu8_epi32(_mm_srli_si128(_mm_min_epu8(lo2, _mm_srli_si128(lo2, 3)), 3));
        const __m128i hi =
            _mm_cvtepu8_epi32(_mm_srli_si128(_mm_max_epu8(hi2, _mm_srli_si128(hi2, 3)), 3));
        v = _mm_min_epi32(_mm_max_epi32(v, lo), hi);
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(v, v), v);
        // Four bytes, the fourth being the next pixel's first as it was.
        const std::uint32_t bgr = (std::uint32_t(_mm_cvtsi128_si32(bytes)) & 0xFFFFFFu) |
                                  std::uint32_t(sc[i + 3 * l + 3]) << 24;
        std::memcpy(block + 3 * l, &bgr, 4);
      }
      const __m256i warped = Load(block);
      const __m256i own = Load(sc + i);
      const __m256i left = Load(sc + i - 3);
      const __m256i right = Load(sc + i + 3);
      const __m256i up = Load(su + i);
      const __m256i down = Load(sd + i);
      const __m256i low = Away(LowHalf(warped), LowHalf(own), LowHalf(left), LowHalf(right),
                               LowHalf(up), LowHalf(down));
      const __m256i high = Away(HighHalf(warped), HighHalf(own), HighHalf(left), HighHalf(right),
                                HighHalf(up), HighHalf(down));
      // packus interleaves the 128-bit lanes; the permutation puts them back.
      const __m256i result = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
      // Exactly the block's 24 bytes.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(result));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i + 16),
                       _mm256_extracti128_si256(result, 1));
    }
    for (; x < w; ++x) WarpPixelAt(src, edge, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
