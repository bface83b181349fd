// Masked sharpening, AVX2 stages. The rules and the rounding are those of
// masked_sharpen.cpp, so the bytes are the same; values whose windows reach past the
// picture's left or right border go through the shared per-pixel functions.
//
// The stages work on the interleaved bytes as they are: a channel's
// neighbours along a row are three bytes (or three 16-bit values) apart. The
// sharpen loop takes eight pixels (24 bytes) at a time and computes 32 values
// in two 16-bit registers: the mask is first found per channel, and a pixel's
// mask is the largest of its three channels' (the mask grows with the local
// detail), so the per-channel masks are folded onto each pixel's first byte
// and spread back over its three.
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

// [1 2 1] down three rows of 16 bytes each.
ORVANE_TARGET_AVX2 inline __m256i Column121(const std::uint8_t* up, const std::uint8_t* mid,
                                            const std::uint8_t* down) {
  const __m256i m = Widen(mid);
  return _mm256_add_epi16(_mm256_add_epi16(Widen(up), Widen(down)), _mm256_add_epi16(m, m));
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

ORVANE_TARGET_AVX2 void DetailStageAvx2(const std::uint8_t* src, const BlurRows& blur,
                                        const PlaneRows<std::int16_t>& detail, int w, int h, int y0,
                                        int y1) {
  const int n = w * 3;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* up = src + std::size_t(ClampIndex(y - 1, h)) * n;
    const std::uint8_t* mid = src + std::size_t(y) * n;
    const std::uint8_t* down = src + std::size_t(ClampIndex(y + 1, h)) * n;
    const std::uint16_t* g = blur(y);
    std::int16_t* out = detail(y);
    // Values 3 .. n - 4 have their left and right neighbours inside the row;
    // a block of 16 reads bytes i - 3 .. i + 18.
    int i = 0;
    for (; i < std::min(3, n); ++i) out[i] = DetailAt(src, w, h, i / 3, y, i % 3, g[i]);
    for (; i + 16 <= n - 3; i += 16) {
      const __m256i c = Column121(up + i, mid + i, down + i);
      const __m256i b =
          _mm256_add_epi16(_mm256_add_epi16(Column121(up + i - 3, mid + i - 3, down + i - 3),
                                            Column121(up + i + 3, mid + i + 3, down + i + 3)),
                           _mm256_add_epi16(c, c));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_sub_epi16(b, Load(g + i)));
    }
    for (; i < n; ++i) out[i] = DetailAt(src, w, h, i / 3, y, i % 3, g[i]);
  }
}

ORVANE_TARGET_AVX2 void SharpenStageAvx2(const std::uint8_t* src, const DetailRows& detail,
                                         std::uint8_t* dst, const SharpenParams& p, int y0,
                                         int y1) {
  const int w = p.width;
  const int h = p.height;
  const std::size_t n = std::size_t(w) * 3;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i start = _mm256_set1_epi16(std::int16_t(p.start));
  const __m256i span = _mm256_set1_epi16(std::int16_t(p.span));
  const __m256i ramp = _mm256_set1_epi16(std::int16_t(p.ramp));
  const __m256i full = _mm256_set1_epi16(kMaskFull);
  const __m256i strength = _mm256_set1_epi16(std::int16_t(p.strength));
  const __m256i coring = _mm256_set1_epi16(kCoring);
  const __m256i no_coring = _mm256_set1_epi16(-kCoring);
  const __m256i round = _mm256_set1_epi32(1 << (kGainShift - 1));
  const __m256i white = _mm256_set1_epi16(255);
  const __m256i half = _mm256_set1_epi16(kMaskFull / 2);
  // The rise times the ramp stays below 2^16 (read as unsigned), and the
  // strength times M and the detail times that inside 16 and 32 bits.
  static_assert(kMaxBlur < 32768 && 255 * kMaskFull < 32768 && kRampShift == 9);
  static_assert(kContrastRadius == 2 && kHoldRadius == 2);
  // Byte i of a block belongs to channel i % 3 of pixel i / 3.
  alignas(32) std::uint8_t channel_mask[3][32];
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 32; ++i) channel_mask[c][i] = i % 3 == c ? 0xFF : 0;
  const __m256i m0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[0]));
  const __m256i m1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[1]));
  const __m256i m2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(channel_mask[2]));
  // The largest |D| down each column of the window, over a stretch of blocks
  // and the six values either side.
  constexpr int kBlocks = kStretch / 24;
  alignas(32) std::int16_t column_most[kStretch + 32];

  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* sc = src + std::size_t(y) * n;
    const std::uint8_t* held_rows[2 * kHoldRadius + 1];
    for (int j = 0; j <= 2 * kHoldRadius; ++j)
      held_rows[j] = src + std::size_t(ClampIndex(y - kHoldRadius + j, h)) * n;
    const std::int16_t* rows[5];
    for (int j = 0; j < 5; ++j) rows[j] = detail(ClampIndex(y - 2 + j, h));
    std::uint8_t* out = dst + std::size_t(y) * n;
    int x = 0;
    for (; x < std::min(2, w); ++x) SharpenPixelAt(src, detail, p, x, y, out + std::size_t(x) * 3);
    // A block of eight pixels computes 32 values: its window and its hold
    // reach from value 3x - 6 to 3x + 37.
    while (x + 13 <= w) {
      const int blocks = std::min(kBlocks, (w - 13 - x) / 8 + 1);
      const int first = 3 * x - 6;
      const int end = 3 * (x + 8 * (blocks - 1)) + 38;
      for (int at = first;; at = std::min(at + 16, end - 16)) {
        __m256i most = _mm256_abs_epi16(Load(rows[0] + at));
        for (int j = 1; j < 5; ++j)
          most = _mm256_max_epi16(most, _mm256_abs_epi16(Load(rows[j] + at)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column_most + (at - first)), most);
        if (at == end - 16) break;
      }
      for (int b = 0; b < blocks; ++b, x += 8) {
        const std::size_t i = std::size_t(x) * 3;
        __m256i channel[2], details[2];
        for (int k = 0; k < 2; ++k) {
          const std::size_t at = i + 16 * k;
          const std::size_t rel = at - first;  // column_most[rel] is value `at`
          details[k] = Load(rows[2] + at);
          __m256i local;
          if (p.highq) {
            local = Load(column_most + rel - 6);
            for (int off : {-3, 0, 3, 6})
              local = _mm256_max_epi16(local, Load(column_most + rel + off));
          } else {  // the middle column and the middle row
            local = Load(column_most + rel);
            for (int off : {-6, -3, 3, 6})
              local = _mm256_max_epi16(local, _mm256_abs_epi16(Load(rows[2] + at + off)));
          }
          const __m256i rise =
              _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(local, start), zero), span);
          channel[k] =
              _mm256_min_epu16(_mm256_srli_epi16(_mm256_mullo_epi16(rise, ramp), kRampShift), full);
        }
        // M of a pixel is the largest of its three channels'.
        const __m256i bytes = NarrowUnsigned(channel[0], channel[1]);
        const __m256i first_byte =
            _mm256_max_epu8(bytes, _mm256_max_epu8(BytesDown<1>(bytes), BytesDown<2>(bytes)));
        const __m256i spread =
            _mm256_or_si256(_mm256_and_si256(first_byte, m0),
                            _mm256_or_si256(_mm256_and_si256(BytesUp<1>(first_byte), m1),
                                            _mm256_and_si256(BytesUp<2>(first_byte), m2)));
        const __m256i mask16[2] = {LowHalf(spread), HighHalf(spread)};

        __m256i result;
        if (p.mask) {
          __m256i shown[2];
          for (int k = 0; k < 2; ++k)
            shown[k] = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(mask16[k], white), half), kMaskBits);
          result = NarrowUnsigned(shown[0], shown[1]);
        } else {
          const __m256i s = Load(sc + i);
          __m256i lo = s, hi = s;
          for (const std::uint8_t* r : held_rows) {
            for (int off : {-6, -3, 0, 3, 6}) {
              const __m256i v = Load(r + i + off);
              lo = _mm256_min_epu8(lo, v);
              hi = _mm256_max_epu8(hi, v);
            }
          }
          __m256i sharp[2];
          const __m256i s16[2] = {LowHalf(s), HighHalf(s)};
          const __m256i lo16[2] = {LowHalf(lo), HighHalf(lo)};
          const __m256i hi16[2] = {LowHalf(hi), HighHalf(hi)};
          for (int k = 0; k < 2; ++k) {
            const __m256i d = details[k];
            const __m256i cored =
                _mm256_sub_epi16(d, _mm256_min_epi16(_mm256_max_epi16(d, no_coring), coring));
            const __m256i gain = _mm256_mullo_epi16(mask16[k], strength);
            const __m256i low = _mm256_mullo_epi16(cored, gain);
            const __m256i high = _mm256_mulhi_epi16(cored, gain);
            const __m256i p0 = _mm256_srai_epi32(
                _mm256_add_epi32(_mm256_unpacklo_epi16(low, high), round), kGainShift);
            const __m256i p1 = _mm256_srai_epi32(
                _mm256_add_epi32(_mm256_unpackhi_epi16(low, high), round), kGainShift);
            // Saturated to 16 bits, a step beyond the hold still ends at it.
            const __m256i v = _mm256_adds_epi16(s16[k], _mm256_packs_epi32(p0, p1));
            sharp[k] = _mm256_min_epi16(_mm256_max_epi16(v, lo16[k]), hi16[k]);
          }
          result = NarrowUnsigned(sharp[0], sharp[1]);
        }
        // Exactly the block's 24 bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(result));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i + 16),
                         _mm256_extracti128_si256(result, 1));
      }
    }
    for (; x < w; ++x) SharpenPixelAt(src, detail, p, x, y, out + std::size_t(x) * 3);
  }
}

}  // namespace orvane::filters::detail
