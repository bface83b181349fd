// Warp sharpening, AVX2 stages. Same integer rules as warp_sharp.cpp, so the
// bytes are the same; pixels whose neighbours need clamping at the picture
// border go through the shared per-pixel functions instead.
//
// The warp computes its displacements eight pixels at a time, then resamples
// pixel by pixel: each of the four tap rows is one 16-byte load, rearranged so
// that pmaddwd applies two horizontal weights at once. (Per-lane gathers of
// the taps were tried first and were several times slower.)
#include <immintrin.h>

#include <cstring>

#include "imageutils_internal.h"

namespace orvane::filters::detail {

#define ORVANE_AVX2 __attribute__((target("avx2")))

namespace {

ORVANE_AVX2 inline __m256i Widen(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ORVANE_AVX2 inline void StoreNarrow(std::uint8_t* p, __m256i v) {
  const __m128i packed =
      _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
}

// x-1, x, x+1 weighted 1, 2, 1 for 16 pixels of a byte map.
ORVANE_AVX2 inline __m256i Taps121(const std::uint8_t* row, int x) {
  const __m256i mid = Widen(row + x);
  return _mm256_add_epi16(_mm256_add_epi16(Widen(row + x - 1), Widen(row + x + 1)),
                          _mm256_add_epi16(mid, mid));
}

// One channel of 16 pixels picked out of their 48 bytes, widened.
ORVANE_AVX2 inline __m256i Plane(__m128i a0, __m128i a1, __m128i a2, __m128i m0, __m128i m1,
                                 __m128i m2) {
  const __m128i bytes = _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(a0, m0), _mm_shuffle_epi8(a1, m1)), _mm_shuffle_epi8(a2, m2));
  return _mm256_cvtepu8_epi16(bytes);
}

}  // namespace

ORVANE_AVX2 void LumaRowsAvx2(const std::uint8_t* src, std::uint8_t* luma, int w, int y0, int y1) {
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
    std::uint8_t* out = luma + std::size_t(y) * w;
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

ORVANE_AVX2 void EdgeRowsAvx2(const std::uint8_t* luma, std::uint8_t* edge, int w, int h, int bump,
                              int y0, int y1) {
  // (mag << 4) * (bump << 4) >> 16 == mag * bump >> 8, with both factors
  // inside 16 bits (mag <= 2040, bump <= 1024).
  static_assert(kBumpShift == 8 && kMaxBump <= 4095);
  const __m256i scale = _mm256_set1_epi16(std::int16_t(bump << 4));
  const __m256i full = _mm256_set1_epi16(255);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* u = luma + std::size_t(ClampIndex(y - 1, h)) * w;
    const std::uint8_t* c = luma + std::size_t(y) * w;
    const std::uint8_t* d = luma + std::size_t(ClampIndex(y + 1, h)) * w;
    std::uint8_t* out = edge + std::size_t(y) * w;
    out[0] = EdgeAt(luma, w, h, bump, 0, y);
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
      const __m256i e = _mm256_mulhi_epu16(_mm256_slli_epi16(mag, 4), scale);
      StoreNarrow(out + x, _mm256_min_epu16(e, full));
    }
    for (; x < w; ++x) out[x] = EdgeAt(luma, w, h, bump, x, y);
  }
}

ORVANE_AVX2 void SmoothRowsAvx2(const std::uint8_t* in, std::uint8_t* out, int w, int h, int y0,
                                int y1) {
  const __m256i round = _mm256_set1_epi16(8);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* u = in + std::size_t(ClampIndex(y - 1, h)) * w;
    const std::uint8_t* c = in + std::size_t(y) * w;
    const std::uint8_t* d = in + std::size_t(ClampIndex(y + 1, h)) * w;
    std::uint8_t* o = out + std::size_t(y) * w;
    o[0] = SmoothAt(in, w, h, 0, y);
    int x = 1;
    for (; x + 17 <= w; x += 16) {
      const __m256i mid = Taps121(c, x);
      __m256i sum = _mm256_add_epi16(_mm256_add_epi16(Taps121(u, x), Taps121(d, x)),
                                     _mm256_add_epi16(mid, mid));
      sum = _mm256_srli_epi16(_mm256_add_epi16(sum, round), 4);
      StoreNarrow(o + x, sum);
    }
    for (; x < w; ++x) o[x] = SmoothAt(in, w, h, x, y);
  }
}

namespace {

// ShiftOf for eight gradients.
ORVANE_AVX2 inline __m256i Shifts(__m256i gradient, __m256i depth) {
  const __m256i half = _mm256_set1_epi32(1 << (kDepthShift - 1));
  __m256i mag = _mm256_mullo_epi32(_mm256_abs_epi32(gradient), depth);
  mag = _mm256_srli_epi32(_mm256_add_epi32(mag, half), kDepthShift);
  mag = _mm256_min_epi32(mag, _mm256_set1_epi32(kMaxShift));
  return _mm256_sub_epi32(_mm256_setzero_si256(), _mm256_sign_epi32(mag, gradient));
}

ORVANE_AVX2 inline __m256i LoadBytes8(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

}  // namespace

ORVANE_AVX2 void WarpRowsAvx2(const std::uint8_t* src, const std::uint8_t* edge, std::uint8_t* dst,
                              const WarpParams& p, int y0, int y1) {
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
  const __m256i depth = _mm256_set1_epi32(p.depth);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i max_sx = _mm256_set1_epi32((w - 1) * kSubpixel);
  const __m256i max_sy = _mm256_set1_epi32((h - 1) * kSubpixel);
  const __m128i round = _mm_set1_epi32(1 << (2 * kWeightBits - 1));
  alignas(32) std::int32_t sxs[8], sys[8];
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* erow = edge + std::size_t(y) * w;
    const std::uint8_t* eu = edge + std::size_t(ClampIndex(y - 1, h)) * w;
    const std::uint8_t* ed = edge + std::size_t(ClampIndex(y + 1, h)) * w;
    std::uint8_t* out = dst + std::size_t(y) * stride;
    int x = 0;
    for (; x < std::min(3, w); ++x) WarpPixelAt(src, edge, p, x, y, out + std::size_t(x) * 3);
    // From x = 3 to w - 7 the taps (at most three pixels either side) need no
    // clamping across, and a 16-byte load from the first tap ends inside the row.
    for (; x + 14 <= w; x += 8) {
      const __m256i ex = _mm256_sub_epi32(LoadBytes8(erow + x + 1), LoadBytes8(erow + x - 1));
      const __m256i ey = _mm256_sub_epi32(LoadBytes8(ed + x), LoadBytes8(eu + x));
      const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      __m256i sx = _mm256_add_epi32(_mm256_slli_epi32(xs, kSubpixelBits), Shifts(ex, depth));
      __m256i sy = _mm256_add_epi32(_mm256_set1_epi32(y * kSubpixel), Shifts(ey, depth));
      _mm256_store_si256(reinterpret_cast<__m256i*>(sxs),
                         _mm256_min_epi32(_mm256_max_epi32(sx, zero), max_sx));
      _mm256_store_si256(reinterpret_cast<__m256i*>(sys),
                         _mm256_min_epi32(_mm256_max_epi32(sy, zero), max_sy));
      for (int l = 0; l < 8; ++l) {
        const int xi = sxs[l] >> kSubpixelBits;
        const int yi = sys[l] >> kSubpixelBits;
        const auto& wy = p.weights[sys[l] & (kSubpixel - 1)];
        const __m256i wx =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(wx_pairs[sxs[l] & (kSubpixel - 1)]));
        const std::size_t first = std::size_t(xi - 1) * 3;
        __m256i acc = zero;
        __m128i raw[4];
        for (int j = 0; j < 4; ++j) {
          const std::uint8_t* row = src + std::size_t(ClampIndex(yi - 1 + j, h)) * stride;
          raw[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + first));
          const __m256i taps = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(raw[j], pairs));
          acc = _mm256_add_epi32(
              acc, _mm256_mullo_epi32(_mm256_madd_epi16(taps, wx), _mm256_set1_epi32(wy[j])));
        }
        // Blue, green, red in dwords 0 .. 2.
        __m128i v = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        v = _mm_srai_epi32(_mm_add_epi32(v, round), 2 * kWeightBits);
        // The four pixels around the sample: taps 1 and 2 of rows 1 and 2.
        const __m128i lo2 = _mm_min_epu8(raw[1], raw[2]);
        const __m128i hi2 = _mm_max_epu8(raw[1], raw[2]);
        const __m128i lo =
            _mm_cvtepu8_epi32(_mm_srli_si128(_mm_min_epu8(lo2, _mm_srli_si128(lo2, 3)), 3));
        const __m128i hi =
            _mm_cvtepu8_epi32(_mm_srli_si128(_mm_max_epu8(hi2, _mm_srli_si128(hi2, 3)), 3));
        v = _mm_min_epi32(_mm_max_epi32(v, lo), hi);
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(v, v), v);
        // Four bytes: the fourth lands on the next pixel, which is written after.
        const std::uint32_t bgr = std::uint32_t(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + std::size_t(x + l) * 3, &bgr, 4);
      }
    }
    for (; x < w; ++x) WarpPixelAt(src, edge, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
