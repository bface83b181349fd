// The fast resampling passes: AVX2 with single-precision FMA, both cores.
//
// Why the bytes equal the scalar path's: the scalar rule rounds the extended
// sum acc + byte * w to a single. byte * w is exact in extended precision, and
// for lists proven FmaExact (see ContributionTable) the sum is exact too, so
// the only rounding left is the one to single -- exactly what one fused
// multiply-add does. Lists without the proof take the scalar step here. The
// order of accumulation per output value is the list order in both paths.
//
// Horizontal pass: eight source rows at a time are transposed into a float
// buffer laid out [column][channel][row], so one contribution is three
// 8-lane FMAs with one broadcast weight. Vertical pass: a destination row is
// the weighted sum of whole source rows, contiguous bytes, 32 at a time.
#include <cmath>
#include <cstring>
#include <vector>

#include "resample_internal.h"
#include "runtime/parallel.h"
#include "runtime/simd_target.h"

namespace orvane::core::detail {
namespace {

// Rows or row blocks below this count stay on one thread.
constexpr int kMinRowsPerWorker = 16;

ORVANE_TARGET_AVX2 inline __m256 ClampTo255(__m256 acc) {
  return _mm256_min_ps(_mm256_max_ps(acc, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
}

// Single-precision fused step for the scalar tails of the fast path.
ORVANE_TARGET_AVX2 inline float FusedStep(float acc, std::uint8_t byte, float w) {
  __m128 r = _mm_fmadd_ss(_mm_set_ss(float(byte)), _mm_set_ss(w), _mm_set_ss(acc));
  return _mm_cvtss_f32(r);
}

ORVANE_TARGET_AVX2 void HorizontalBlock(const std::uint8_t* const* in, std::uint8_t* const* out,
                                        int rows, int src_w, const ContributionTable& cols,
                                        float* t) {
  const int n = src_w * 3;
  // Transpose eight rows of bytes into [value][row] floats.
  for (int x = 0; x < n; ++x) {
    alignas(32) float lane[8];
    for (int l = 0; l < 8; ++l) lane[l] = float(in[l][x]);
    _mm256_store_ps(t + std::size_t(x) * 8, _mm256_load_ps(lane));
  }
  const int dst_w = cols.Size();
  alignas(32) std::int32_t bytes[24];
  for (int i = 0; i < dst_w; ++i) {
    const Contribution* c = cols.items.data() + cols.start[i];
    const int count = cols.count[i];
    if (!cols.fma_exact[i]) {
      for (int l = 0; l < rows; ++l) {
        float b = 0, g = 0, r = 0;
        for (int k = 0; k < count; ++k) {
          const std::uint8_t* p = in[l] + std::size_t(c[k].source_index) * 3;
          b = Accumulate(b, p[0], c[k].weight);
          g = Accumulate(g, p[1], c[k].weight);
          r = Accumulate(r, p[2], c[k].weight);
        }
        out[l][i * 3 + 0] = AccumulatorToByte(b);
        out[l][i * 3 + 1] = AccumulatorToByte(g);
        out[l][i * 3 + 2] = AccumulatorToByte(r);
      }
      continue;
    }
    __m256 ab = _mm256_setzero_ps(), ag = _mm256_setzero_ps(), ar = _mm256_setzero_ps();
    for (int k = 0; k < count; ++k) {
      const float* p = t + std::size_t(c[k].source_index) * 24;
      const __m256 w = _mm256_set1_ps(c[k].weight);
      ab = _mm256_fmadd_ps(_mm256_load_ps(p), w, ab);
      ag = _mm256_fmadd_ps(_mm256_load_ps(p + 8), w, ag);
      ar = _mm256_fmadd_ps(_mm256_load_ps(p + 16), w, ar);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), _mm256_cvtps_epi32(ClampTo255(ab)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + 8), _mm256_cvtps_epi32(ClampTo255(ag)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + 16), _mm256_cvtps_epi32(ClampTo255(ar)));
    for (int l = 0; l < rows; ++l) {
      std::uint8_t* o = out[l] + std::size_t(i) * 3;
      o[0] = std::uint8_t(bytes[l]);
      o[1] = std::uint8_t(bytes[8 + l]);
      o[2] = std::uint8_t(bytes[16 + l]);
    }
  }
}

ORVANE_TARGET_AVX2 inline __m256 LoadBytesAsFloats(const std::uint8_t* p) {
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b));
}

ORVANE_TARGET_AVX2 void VerticalRow(const Bitmap& work, std::uint8_t* out, int n,
                                    const Contribution* c, int count,
                                    const std::uint8_t* const* row_base) {
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
    __m256 a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
    for (int k = 0; k < count; ++k) {
      const std::uint8_t* p = row_base[k] + x;
      const __m256 w = _mm256_set1_ps(c[k].weight);
      a0 = _mm256_fmadd_ps(LoadBytesAsFloats(p), w, a0);
      a1 = _mm256_fmadd_ps(LoadBytesAsFloats(p + 8), w, a1);
      a2 = _mm256_fmadd_ps(LoadBytesAsFloats(p + 16), w, a2);
      a3 = _mm256_fmadd_ps(LoadBytesAsFloats(p + 24), w, a3);
    }
    const __m256i i0 = _mm256_cvtps_epi32(ClampTo255(a0));
    const __m256i i1 = _mm256_cvtps_epi32(ClampTo255(a1));
    const __m256i i2 = _mm256_cvtps_epi32(ClampTo255(a2));
    const __m256i i3 = _mm256_cvtps_epi32(ClampTo255(a3));
    const __m256i packed =
        _mm256_packus_epi16(_mm256_packus_epi32(i0, i1), _mm256_packus_epi32(i2, i3));
    const __m256i ordered =
        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), ordered);
  }
  for (; x + 8 <= n; x += 8) {
    __m256 a = _mm256_setzero_ps();
    for (int k = 0; k < count; ++k) {
      a = _mm256_fmadd_ps(LoadBytesAsFloats(row_base[k] + x), _mm256_set1_ps(c[k].weight), a);
    }
    alignas(32) std::int32_t v[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), _mm256_cvtps_epi32(ClampTo255(a)));
    for (int l = 0; l < 8; ++l) out[x + l] = std::uint8_t(v[l]);
  }
  for (; x < n; ++x) {
    float a = 0;
    for (int k = 0; k < count; ++k) a = FusedStep(a, row_base[k][x], c[k].weight);
    out[x] = AccumulatorToByte(a);
  }
  (void)work;
}

}  // namespace

void HorizontalPassAvx2(const Bitmap& src, Bitmap& work, const ContributionTable& cols,
                        int workers) {
  const int src_w = src.Width();
  const int src_h = src.Height();
  const int blocks = (src_h + 7) / 8;
  runtime::ParallelFor(blocks, kMinRowsPerWorker / 8, workers, [&](int begin, int end) {
    // One transposed block: [column * 3 + channel][8 rows], 32-byte aligned.
    std::vector<float> buffer(std::size_t(src_w) * 24 + 8);
    float* t = reinterpret_cast<float*>((reinterpret_cast<std::uintptr_t>(buffer.data()) + 31) &
                                        ~std::uintptr_t(31));
    for (int b = begin; b < end; ++b) {
      const int r0 = b * 8;
      const int rows = std::min(8, src_h - r0);
      const std::uint8_t* in[8];
      std::uint8_t* out[8];
      for (int l = 0; l < 8; ++l) {
        const int r = std::min(r0 + l, src_h - 1);  // spare lanes repeat the last row
        in[l] = src.ScanLine(r);
        out[l] = work.ScanLine(r);
      }
      HorizontalBlock(in, out, rows, src_w, cols, t);
    }
  });
}

void VerticalPassAvx2(const Bitmap& work, Bitmap& dst, const ContributionTable& rows, int workers) {
  const int n = dst.Width() * 3;
  const int dst_h = rows.Size();
  runtime::ParallelFor(dst_h, kMinRowsPerWorker, workers, [&](int begin, int end) {
    std::vector<const std::uint8_t*> row_base(std::size_t(rows.max_count) + 1);
    for (int j = begin; j < end; ++j) {
      const Contribution* c = rows.items.data() + rows.start[j];
      const int count = rows.count[j];
      std::uint8_t* out = dst.ScanLine(j);
      if (!rows.fma_exact[j]) {
        for (int x = 0; x < n; ++x) {
          float a = 0;
          for (int k = 0; k < count; ++k)
            a = Accumulate(a, work.ScanLine(c[k].source_index)[x], c[k].weight);
          out[x] = AccumulatorToByte(a);
        }
        continue;
      }
      for (int k = 0; k < count; ++k) row_base[k] = work.ScanLine(c[k].source_index);
      VerticalRow(work, out, n, c, count, row_base.data());
    }
  });
}

}  // namespace orvane::core::detail
