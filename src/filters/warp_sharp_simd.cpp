// Warp sharpening, AVX2 stages. Same integer rules as warp_sharp.cpp, so the
// bytes are the same; pixels whose neighbours need clamping at the picture
// border go through the shared per-pixel functions instead.
//
// The warp itself gathers its 4 x 4 bicubic taps per lane (eight pixels at a
// time); a gathered dword holds a whole pixel plus one byte of the next, which
// is why the bottom rows keep their vector loop clear of the very last pixel.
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
  const int stride = w * 3;
  const int* table = p.weights[0].data();
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i depth = _mm256_set1_epi32(p.depth);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i max_sx = _mm256_set1_epi32((w - 1) * kSubpixel);
  const __m256i max_sy = _mm256_set1_epi32((h - 1) * kSubpixel);
  const __m256i max_x = _mm256_set1_epi32(w - 1);
  const __m256i max_y = _mm256_set1_epi32(h - 1);
  const __m256i phase = _mm256_set1_epi32(kSubpixel - 1);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i round = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
  // Packs the low three bytes of each dword together, twelve per 128-bit lane.
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* erow = edge + std::size_t(y) * w;
    const std::uint8_t* eu = edge + std::size_t(ClampIndex(y - 1, h)) * w;
    const std::uint8_t* ed = edge + std::size_t(ClampIndex(y + 1, h)) * w;
    std::uint8_t* out = dst + std::size_t(y) * stride;
    // Taps reach at most three pixels right of and below the pixel; in the
    // last rows a gather of the picture's last pixel would read past the end.
    const int reach = y + 4 >= h ? 4 : 1;
    WarpPixelAt(src, edge, p, 0, y, out);
    int x = 1;
    for (; x + 7 + reach <= w - 1; x += 8) {
      const __m256i ex = _mm256_sub_epi32(LoadBytes8(erow + x + 1), LoadBytes8(erow + x - 1));
      const __m256i ey = _mm256_sub_epi32(LoadBytes8(ed + x), LoadBytes8(eu + x));
      const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      __m256i sx = _mm256_add_epi32(_mm256_slli_epi32(xs, kSubpixelBits), Shifts(ex, depth));
      sx = _mm256_min_epi32(_mm256_max_epi32(sx, zero), max_sx);
      __m256i syv = _mm256_add_epi32(_mm256_set1_epi32(y * kSubpixel), Shifts(ey, depth));
      syv = _mm256_min_epi32(_mm256_max_epi32(syv, zero), max_sy);
      const __m256i xi = _mm256_srli_epi32(sx, kSubpixelBits);
      const __m256i yi = _mm256_srli_epi32(syv, kSubpixelBits);
      const __m256i fx = _mm256_slli_epi32(_mm256_and_si256(sx, phase), 2);
      const __m256i fy = _mm256_slli_epi32(_mm256_and_si256(syv, phase), 2);

      __m256i col[4];
      col[0] = _mm256_max_epi32(_mm256_sub_epi32(xi, one), zero);
      col[1] = xi;
      col[2] = _mm256_min_epi32(_mm256_add_epi32(xi, one), max_x);
      col[3] = _mm256_min_epi32(_mm256_add_epi32(xi, _mm256_set1_epi32(2)), max_x);
      __m256i wx[4];
      for (int i = 0; i < 4; ++i) {
        col[i] = _mm256_mullo_epi32(col[i], _mm256_set1_epi32(3));
        wx[i] = _mm256_i32gather_epi32(table + i, fx, 4);
      }

      __m256i acc[3] = {zero, zero, zero};
      __m256i lo[3] = {byte, byte, byte};
      __m256i hi[3] = {zero, zero, zero};
      for (int j = 0; j < 4; ++j) {
        const __m256i ty = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_add_epi32(yi, _mm256_set1_epi32(j - 1)), zero), max_y);
        const __m256i row = _mm256_mullo_epi32(ty, _mm256_set1_epi32(stride));
        const __m256i wy = _mm256_i32gather_epi32(table + j, fy, 4);
        __m256i sum[3] = {zero, zero, zero};
        for (int i = 0; i < 4; ++i) {
          const __m256i px = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src),
                                                    _mm256_add_epi32(row, col[i]), 1);
          const __m256i ch[3] = {_mm256_and_si256(px, byte),
                                 _mm256_and_si256(_mm256_srli_epi32(px, 8), byte),
                                 _mm256_and_si256(_mm256_srli_epi32(px, 16), byte)};
          for (int c = 0; c < 3; ++c) {
            sum[c] = _mm256_add_epi32(sum[c], _mm256_mullo_epi32(wx[i], ch[c]));
            if ((i == 1 || i == 2) && (j == 1 || j == 2)) {
              lo[c] = _mm256_min_epi32(lo[c], ch[c]);
              hi[c] = _mm256_max_epi32(hi[c], ch[c]);
            }
          }
        }
        for (int c = 0; c < 3; ++c)
          acc[c] = _mm256_add_epi32(acc[c], _mm256_mullo_epi32(wy, sum[c]));
      }
      __m256i v[3];
      for (int c = 0; c < 3; ++c) {
        v[c] = _mm256_srai_epi32(_mm256_add_epi32(acc[c], round), 2 * kWeightBits);
        v[c] = _mm256_min_epi32(_mm256_max_epi32(v[c], lo[c]), hi[c]);
      }
      const __m256i bgr = _mm256_or_si256(
          v[0], _mm256_or_si256(_mm256_slli_epi32(v[1], 8), _mm256_slli_epi32(v[2], 16)));
      const __m256i packed = _mm256_shuffle_epi8(bgr, pack);
      const __m128i first = _mm256_castsi256_si128(packed);
      const __m128i second = _mm256_extracti128_si256(packed, 1);
      std::uint8_t* o = out + std::size_t(x) * 3;
      // Exactly 24 bytes: a wider store could touch the next row, which
      // another worker may be writing.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), first);
      const std::uint32_t tail0 = std::uint32_t(_mm_extract_epi32(first, 2));
      std::memcpy(o + 8, &tail0, 4);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 12), second);
      const std::uint32_t tail1 = std::uint32_t(_mm_extract_epi32(second, 2));
      std::memcpy(o + 20, &tail1, 4);
    }
    for (; x < w; ++x) WarpPixelAt(src, edge, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
