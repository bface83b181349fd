// Masked sharpening, AVX2 stages. The rules and the rounding are those of
// msharpen.cpp; the divisions by 9 and by 255 become multiply-and-shift forms
// that are exact over the whole range they meet (sums up to 2299 and 65152),
// so the bytes are the same. Border pixels use the shared per-pixel functions.
//
// The sharpen loop works on eight pixels (24 bytes) at a time in 32-byte
// registers: the edge test is per byte, and a pixel is an edge when any of its
// three bytes is, so the per-byte flags are folded onto each pixel's first
// byte and spread back over its three.
#include <immintrin.h>

#include "imageutils_internal.h"

namespace orvane::filters::detail {

#define ORVANE_AVX2 __attribute__((target("avx2")))

namespace {

ORVANE_AVX2 inline __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// result[i] = v[i + n] across the whole register, zeros shifted in at the top.
template <int n>
ORVANE_AVX2 inline __m256i BytesDown(__m256i v) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, n);
}

// result[i] = v[i - n] across the whole register, zeros shifted in at the bottom.
template <int n>
ORVANE_AVX2 inline __m256i BytesUp(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 16 - n);
}

ORVANE_AVX2 inline __m256i AbsDiff(__m256i a, __m256i b) {
  return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

// 0xFF where |a - b| > threshold.
ORVANE_AVX2 inline __m256i Exceeds(__m256i a, __m256i b, __m256i threshold) {
  const __m256i over = _mm256_subs_epu8(AbsDiff(a, b), threshold);
  return _mm256_xor_si256(_mm256_cmpeq_epi8(over, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

// (x + 1 + (x >> 8)) >> 8 equals x / 255 for 0 <= x <= 65152.
ORVANE_AVX2 inline __m256i Div255(__m256i x) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// The blend of one half (16 values, widened to 16 bits) of a block.
ORVANE_AVX2 inline __m256i Blend(__m256i s, __m256i b, __m256i lo, __m256i hi, __m256i k,
                                 __m256i rest) {
  __m256i sharp =
      _mm256_sub_epi16(_mm256_slli_epi16(s, 2), _mm256_mullo_epi16(b, _mm256_set1_epi16(3)));
  sharp = _mm256_min_epi16(_mm256_max_epi16(sharp, lo), hi);
  const __m256i x =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, rest), _mm256_mullo_epi16(sharp, k)),
                       _mm256_set1_epi16(127));
  return Div255(x);
}

}  // namespace

ORVANE_AVX2 void BoxBlurRowsAvx2(const std::uint8_t* src, std::uint8_t* blur, int w, int h, int y0,
                                 int y1) {
  const int n = w * 3;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi16(4);
  // (s * 7282) >> 16 == s / 9 for s <= 32767.
  const __m256i ninth = _mm256_set1_epi16(7282);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* rows[3] = {src + std::size_t(ClampIndex(y - 1, h)) * n,
                                   src + std::size_t(y) * n,
                                   src + std::size_t(ClampIndex(y + 1, h)) * n};
    std::uint8_t* out = blur + std::size_t(y) * n;
    auto scalar = [&](int i) { out[i] = BoxAt(src, w, h, i / 3, y, i % 3); };
    int i = 0;
    for (; i < std::min(3, n); ++i) scalar(i);
    for (; i + 32 + 3 <= n; i += 32) {
      __m256i lo = round, hi = round;
      for (const std::uint8_t* r : rows) {
        for (int off : {-3, 0, 3}) {
          const __m256i v = Load(r + i + off);
          lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(v, zero));
          hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(v, zero));
        }
      }
      lo = _mm256_mulhi_epu16(lo, ninth);
      hi = _mm256_mulhi_epu16(hi, ninth);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) scalar(i);
  }
}

ORVANE_AVX2 void SharpenRowsAvx2(const std::uint8_t* src, const std::uint8_t* blur,
                                 std::uint8_t* dst, const SharpenParams& p, int y0, int y1) {
  const int w = p.width;
  const int h = p.height;
  const std::size_t n = std::size_t(w) * 3;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i threshold = _mm256_set1_epi8(char(p.threshold));
  const __m256i k = _mm256_set1_epi16(std::int16_t(p.strength));
  const __m256i rest = _mm256_set1_epi16(std::int16_t(255 - p.strength));
  // Byte i of a block belongs to channel i % 3 of pixel i / 3.
  alignas(32) std::uint8_t channel_mask[3][32];
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 32; ++i) channel_mask[c][i] = i % 3 == c ? 0xFF : 0;
  const __m256i m0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[0]));
  const __m256i m1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[1]));
  const __m256i m2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[2]));

  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* su = src + std::size_t(ClampIndex(y - 1, h)) * n;
    const std::uint8_t* sc = src + std::size_t(y) * n;
    const std::uint8_t* sd = src + std::size_t(ClampIndex(y + 1, h)) * n;
    const std::uint8_t* bc = blur + std::size_t(y) * n;
    const std::uint8_t* bd = blur + std::size_t(ClampIndex(y + 1, h)) * n;
    std::uint8_t* out = dst + std::size_t(y) * n;
    SharpenPixelAt(src, blur, p, 0, y, out);
    int x = 1;
    // Loads reach from byte 3x - 3 to 3x + 34: the block's pixels and their
    // right-hand neighbours stay clear of the last column.
    for (; x + 12 <= w; x += 8) {
      const std::size_t i = std::size_t(x) * 3;
      const __m256i b = Load(bc + i);
      __m256i flags = _mm256_or_si256(Exceeds(b, Load(bc + i + 3), threshold),
                                      Exceeds(b, Load(bd + i), threshold));
      if (p.highq)
        flags = _mm256_or_si256(flags, _mm256_or_si256(Exceeds(b, Load(bd + i - 3), threshold),
                                                       Exceeds(b, Load(bd + i + 3), threshold)));
      const __m256i first =
          _mm256_or_si256(flags, _mm256_or_si256(BytesDown<1>(flags), BytesDown<2>(flags)));
      const __m256i edge = _mm256_or_si256(
          _mm256_and_si256(first, m0), _mm256_or_si256(_mm256_and_si256(BytesUp<1>(first), m1),
                                                       _mm256_and_si256(BytesUp<2>(first), m2)));

      const __m256i s = Load(sc + i);
      __m256i result;
      if (p.mask) {
        result = edge;
      } else {
        __m256i lo = s, hi = s;
        for (const std::uint8_t* r : {su, sc, sd}) {
          for (int off : {-3, 0, 3}) {
            const __m256i v = Load(r + i + off);
            lo = _mm256_min_epu8(lo, v);
            hi = _mm256_max_epu8(hi, v);
          }
        }
        const __m256i low =
            Blend(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(b, zero),
                  _mm256_unpacklo_epi8(lo, zero), _mm256_unpacklo_epi8(hi, zero), k, rest);
        const __m256i high =
            Blend(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(b, zero),
                  _mm256_unpackhi_epi8(lo, zero), _mm256_unpackhi_epi8(hi, zero), k, rest);
        result = _mm256_blendv_epi8(s, _mm256_packus_epi16(low, high), edge);
      }
      // Exactly the block's 24 bytes.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(result));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i + 16),
                       _mm256_extracti128_si256(result, 1));
    }
    for (; x < w; ++x) SharpenPixelAt(src, blur, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
