// Masked sharpening, AVX2 stages. The rules and the rounding are those of
// masked_sharpen.cpp, so the bytes are the same; pixels whose windows reach past the
// picture's left or right border go through the shared per-pixel functions.
//
// Both stages work on the interleaved bytes as they are: a channel's
// neighbours along a row are three bytes (or three 16-bit values) apart. The
// sharpen loop takes eight pixels (24 bytes) at a time and computes 32 values
// in two 16-bit registers: the edge test is per channel, and a pixel is an
// edge when any of its three channels is, so the per-channel flags are folded
// onto each pixel's first byte and spread back over its three.
#include "filter_library_internal.h"
#include "runtime/simd_target.h"

namespace orvane::filters::detail {

namespace {

ORVANE_TARGET_AVX2 inline __m256i Load(const void* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// 16 bytes from p, widened to 16 bits.
ORVANE_TARGET_AVX2 inline __m256i Widen(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ORVANE_TARGET_AVX2 inline __m256i LowHalf(__m256i v) {
  return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
}
ORVANE_TARGET_AVX2 inline __m256i HighHalf(__m256i v) {
  return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
}

// Two registers of 16-bit values, narrowed to 32 bytes in order (packs and
// packus interleave the 128-bit lanes; the permutation puts them back).
ORVANE_TARGET_AVX2 inline __m256i NarrowSigned(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
}
ORVANE_TARGET_AVX2 inline __m256i NarrowUnsigned(__m256i a, __m256i b) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

// result[i] = v[i + n] across the whole register, zeros shifted in at the top.
template <int n>
ORVANE_TARGET_AVX2 inline __m256i BytesDown(__m256i v) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, n);
}

// result[i] = v[i - n] across the whole register, zeros shifted in at the bottom.
template <int n>
ORVANE_TARGET_AVX2 inline __m256i BytesUp(__m256i v) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 16 - n);
}

// k * v for the binomial weights 1, 4, 6.
ORVANE_TARGET_AVX2 inline __m256i Weighted(__m256i v, int k) {
  if (k == 1) return v;
  const __m256i four = _mm256_slli_epi16(v, 2);
  return k == 4 ? four : _mm256_add_epi16(four, _mm256_add_epi16(v, v));
}

// Separable passes go through a short stretch of a row at a time, small
// enough for the stack and the first-level cache.
constexpr int kStretch = 384;  // values: 128 pixels

}  // namespace

ORVANE_TARGET_AVX2 void GaussStageAvx2(const std::uint8_t* src,
                                       const PlaneRows<std::uint16_t>& blur, int w, int h, int y0,
                                       int y1) {
  static_assert(kBinomial[0] == 1 && kBinomial[1] == 4 && kBinomial[2] == 6);
  // The vertical sums reach 255 * 16; the weighted sum of five of them
  // 255 * 256 + 8 = 65288: it wraps as a signed 16-bit value but is exact as
  // an unsigned one, and the shift is logical. The order of the two passes
  // does not change an exact integer sum.
  constexpr int kDrop = 8 - kBlurFractionBits;
  const __m256i round = _mm256_set1_epi16(1 << (kDrop - 1));
  const int n = w * 3;
  // Values 6 .. n - 7 have all their taps inside the row.
  const int vector_end = n - 6;
  const bool vector = vector_end - 6 >= 16;
  alignas(32) std::uint16_t column[kStretch + 12];  // vertical sums of a stretch
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* rows[5];
    for (int j = 0; j < 5; ++j) rows[j] = src + std::size_t(ClampIndex(y - 2 + j, h)) * n;
    std::uint16_t* out = blur(y);
    int i = 0;
    for (; i < (vector ? 6 : n); ++i) out[i] = GaussAt(src, w, h, i / 3, y, i % 3);
    if (!vector) continue;
    for (; i < vector_end; i += kStretch) {
      const int end = std::min(i + kStretch, vector_end);
      const int first = std::min(i, end - 16);
      // Vertical sums over the stretch and the six values either side.
      for (int at = first - 6;; at = std::min(at + 16, end + 6 - 16)) {
        __m256i sum = _mm256_setzero_si256();
        for (int j = 0; j < 5; ++j)
          sum = _mm256_add_epi16(sum, Weighted(Widen(rows[j] + at), kBinomial[j]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + (at - first + 6)), sum);
        if (at == end + 6 - 16) break;
      }
      for (int at = first;; at = std::min(at + 16, end - 16)) {
        __m256i sum = round;
        for (int k = 0; k < 5; ++k)
          sum = _mm256_add_epi16(
              sum, Weighted(Load(column + (at - first + 6) + 3 * (k - 2)), kBinomial[k]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_srli_epi16(sum, kDrop));
        if (at == end - 16) break;
      }
    }
    for (i = vector_end; i < n; ++i) out[i] = GaussAt(src, w, h, i / 3, y, i % 3);
  }
}

ORVANE_TARGET_AVX2 void SharpenStageAvx2(const std::uint8_t* src, const BlurRows& blur,
                                         std::uint8_t* dst, const SharpenParams& p, int y0,
                                         int y1) {
  const int w = p.width;
  const int h = p.height;
  const std::size_t n = std::size_t(w) * 3;
  const __m256i threshold = _mm256_set1_epi16(std::int16_t(p.threshold));
  const __m256i gain = _mm256_set1_epi16(std::int16_t(p.gain));
  // mulhrs(detail * 8, gain) = (detail * gain + 2^11) >> 12, the scalar
  // rounding, with detail * 8 inside 16 bits.
  static_assert(kGainShift == 12 && kBlurFractionBits == 4 && 8 * kMaxBlur < 32768 &&
                255 * kGainPerStrength < 32768);
  static_assert(kContrastRadius == 2);
  // Byte i of a block belongs to channel i % 3 of pixel i / 3.
  alignas(32) std::uint8_t channel_mask[3][32];
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 32; ++i) channel_mask[c][i] = i % 3 == c ? 0xFF : 0;
  const __m256i m0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[0]));
  const __m256i m1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[1]));
  const __m256i m2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[2]));
  // The smallest and largest blurred value down each column of the window,
  // over a stretch of blocks and the six values either side.
  constexpr int kBlocks = kStretch / 24;
  alignas(32) std::uint16_t column_lo[kStretch + 32], column_hi[kStretch + 32];

  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* su = src + std::size_t(ClampIndex(y - 1, h)) * n;
    const std::uint8_t* sc = src + std::size_t(y) * n;
    const std::uint8_t* sd = src + std::size_t(ClampIndex(y + 1, h)) * n;
    const std::uint16_t* rows[5];
    for (int j = 0; j < 5; ++j) rows[j] = blur(ClampIndex(y - 2 + j, h));
    std::uint8_t* out = dst + std::size_t(y) * n;
    int x = 0;
    for (; x < std::min(2, w); ++x) SharpenPixelAt(src, blur, p, x, y, out + std::size_t(x) * 3);
    // A block of eight pixels computes 32 values: its window reaches from
    // value 3x - 6 to 3x + 37, its source loads from byte 3x - 3 to 3x + 34.
    while (x + 13 <= w) {
      const int blocks = std::min(kBlocks, (w - 13 - x) / 8 + 1);
      const int first = 3 * x - 6;
      const int end = 3 * (x + 8 * (blocks - 1)) + 38;
      for (int at = first;; at = std::min(at + 16, end - 16)) {
        __m256i lo = Load(rows[0] + at), hi = lo;
        for (int j = 1; j < 5; ++j) {
          const __m256i v = Load(rows[j] + at);
          lo = _mm256_min_epu16(lo, v);
          hi = _mm256_max_epu16(hi, v);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column_lo + (at - first)), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column_hi + (at - first)), hi);
        if (at == end - 16) break;
      }
      for (int b = 0; b < blocks; ++b, x += 8) {
        const std::size_t i = std::size_t(x) * 3;
        __m256i over[2], blurred[2];
        for (int half = 0; half < 2; ++half) {
          const std::size_t at = i + 16 * half;
          const std::size_t rel = at - first;  // column_lo[rel] is value `at`
          blurred[half] = Load(rows[2] + at);
          __m256i lo, hi;
          if (p.highq) {
            lo = Load(column_lo + rel - 6), hi = Load(column_hi + rel - 6);
            for (int off : {-3, 0, 3, 6}) {
              lo = _mm256_min_epu16(lo, Load(column_lo + rel + off));
              hi = _mm256_max_epu16(hi, Load(column_hi + rel + off));
            }
          } else {  // the middle column and the middle row
            lo = Load(column_lo + rel), hi = Load(column_hi + rel);
            for (int off : {-6, -3, 3, 6}) {
              const __m256i v = Load(rows[2] + at + off);
              lo = _mm256_min_epu16(lo, v);
              hi = _mm256_max_epu16(hi, v);
            }
          }
          over[half] = _mm256_cmpgt_epi16(_mm256_sub_epi16(hi, lo), threshold);
        }
        const __m256i flags = NarrowSigned(over[0], over[1]);
        const __m256i first_byte =
            _mm256_or_si256(flags, _mm256_or_si256(BytesDown<1>(flags), BytesDown<2>(flags)));
        const __m256i edge =
            _mm256_or_si256(_mm256_and_si256(first_byte, m0),
                            _mm256_or_si256(_mm256_and_si256(BytesUp<1>(first_byte), m1),
                                            _mm256_and_si256(BytesUp<2>(first_byte), m2)));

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
          __m256i sharp[2];
          const __m256i s16[2] = {LowHalf(s), HighHalf(s)};
          const __m256i lo16[2] = {LowHalf(lo), HighHalf(lo)};
          const __m256i hi16[2] = {LowHalf(hi), HighHalf(hi)};
          for (int half = 0; half < 2; ++half) {
            const __m256i detail =
                _mm256_sub_epi16(_mm256_slli_epi16(s16[half], kBlurFractionBits), blurred[half]);
            const __m256i step = _mm256_mulhrs_epi16(_mm256_slli_epi16(detail, 3), gain);
            const __m256i v = _mm256_add_epi16(s16[half], step);
            sharp[half] = _mm256_min_epi16(_mm256_max_epi16(v, lo16[half]), hi16[half]);
          }
          result = _mm256_blendv_epi8(s, NarrowUnsigned(sharp[0], sharp[1]), edge);
        }
        // Exactly the block's 24 bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(result));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i + 16),
                         _mm256_extracti128_si256(result, 1));
      }
    }
    for (; x < w; ++x) SharpenPixelAt(src, blur, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
