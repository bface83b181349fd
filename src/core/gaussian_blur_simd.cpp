// The blur's vector path.
//
// Why it can reorder the arithmetic: a kernel weight is a single whose
// exponent is at least -21 (checked per kernel), so every product
// weight x byte, and weight x (byte + byte), is a multiple of 2^-44 with at
// most 33 significant bits, and every partial sum stays below 2^9 (the
// weights add up to about 1). A double holds every multiple of 2^-44 below
// 2^9 exactly, so no addition ever rounds: the reference's sum in extended
// precision and this path's paired, vectorised sum are the same number, and
// truncating it gives the same byte. The kernel is exactly symmetric (q and
// -q square alike), which lets each pair of mirrored taps share one product.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "gaussian_blur_internal.h"
#include "runtime/parallel.h"
#include "runtime/simd_target.h"

namespace orvane::core::detail {

bool KernelSumsExact(const GaussKernel& kernel) {
  const int half = kernel.HalfWidth;
  double total = 0;
  for (int n = -half; n <= half; ++n) {
    const float w = kernel.Weight(n);
    if (!(w >= 0) || w != kernel.Weight(-n)) return false;
    if (w != 0 && std::ilogb(w) < -21) return false;
    total += w;
  }
  return total < 1.5;
}

namespace {

// Vector loads that never straddle a cache line where the layout allows it.
template <class T>
struct CacheAligned {
  using value_type = T;
  CacheAligned() = default;
  template <class U>
  CacheAligned(const CacheAligned<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::aligned_alloc(64, (n * sizeof(T) + 63) / 64 * 64);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  friend bool operator==(const CacheAligned&, const CacheAligned&) { return true; }
};
using DoubleBuffer = std::vector<double, CacheAligned<double>>;

// out[b] for b in [0, count): w[0] x[b] + the sum over n = 1 .. half of
// w[n] (x[b - n gap] + x[b + n gap]), truncated and clamped to 0 .. 255;
// x points at the centre tap of output byte 0 and gap is one pixel's step.
ORVANE_TARGET_AVX2 void DotRun(const double* x, std::ptrdiff_t gap, const double* w, int half,
                               int count, std::uint8_t* out) {
  int b = 0;
  for (; b + 16 <= count; b += 16) {
    const double* c = x + b;
    const __m256d w0 = _mm256_set1_pd(w[0]);
    __m256d a0 = _mm256_mul_pd(w0, _mm256_loadu_pd(c + 0));
    __m256d a1 = _mm256_mul_pd(w0, _mm256_loadu_pd(c + 4));
    __m256d a2 = _mm256_mul_pd(w0, _mm256_loadu_pd(c + 8));
    __m256d a3 = _mm256_mul_pd(w0, _mm256_loadu_pd(c + 12));
    for (int n = 1; n <= half; ++n) {
      const __m256d wn = _mm256_set1_pd(w[n]);
      const double* lo = c - n * gap;
      const double* hi = c + n * gap;
      a0 = _mm256_fmadd_pd(wn, _mm256_add_pd(_mm256_loadu_pd(lo + 0), _mm256_loadu_pd(hi + 0)), a0);
      a1 = _mm256_fmadd_pd(wn, _mm256_add_pd(_mm256_loadu_pd(lo + 4), _mm256_loadu_pd(hi + 4)), a1);
      a2 = _mm256_fmadd_pd(wn, _mm256_add_pd(_mm256_loadu_pd(lo + 8), _mm256_loadu_pd(hi + 8)), a2);
      a3 = _mm256_fmadd_pd(wn, _mm256_add_pd(_mm256_loadu_pd(lo + 12), _mm256_loadu_pd(hi + 12)),
                           a3);
    }
    const __m128i i01 = _mm_packus_epi32(_mm256_cvttpd_epi32(a0), _mm256_cvttpd_epi32(a1));
    const __m128i i23 = _mm_packus_epi32(_mm256_cvttpd_epi32(a2), _mm256_cvttpd_epi32(a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(i01, i23));
  }
  for (; b < count; ++b) {
    const double* c = x + b;
    double acc = w[0] * c[0];
    for (int n = 1; n <= half; ++n) acc += w[n] * (c[-n * gap] + c[n * gap]);
    out[b] = static_cast<std::uint8_t>(std::min(acc, 255.0));
  }
}

// Truncated and narrowed with unsigned saturation: 255 and above give 255.
// (The masked forms with a zero source keep GCC from warning about the
// unmasked forms' undefined upper parts.)
ORVANE_TARGET_AVX512 inline __m128i Narrow(__m512d acc) {
  const __m256i ints = _mm512_mask_cvttpd_epi32(_mm256_setzero_si256(), 0xFF, acc);
  return _mm256_mask_cvtusepi32_epi8(_mm_setzero_si128(), 0xFF, ints);
}

// The same with eight lanes, where the processor has AVX-512: half the
// instructions for the same sums.
ORVANE_TARGET_AVX512 void DotRun512(const double* x, std::ptrdiff_t gap, const double* w, int half,
                                    int count, std::uint8_t* out) {
  int b = 0;
  for (; b + 32 <= count; b += 32) {
    const double* c = x + b;
    const __m512d w0 = _mm512_set1_pd(w[0]);
    __m512d a0 = _mm512_mul_pd(w0, _mm512_loadu_pd(c + 0));
    __m512d a1 = _mm512_mul_pd(w0, _mm512_loadu_pd(c + 8));
    __m512d a2 = _mm512_mul_pd(w0, _mm512_loadu_pd(c + 16));
    __m512d a3 = _mm512_mul_pd(w0, _mm512_loadu_pd(c + 24));
    for (int n = 1; n <= half; ++n) {
      const __m512d wn = _mm512_set1_pd(w[n]);
      const double* lo = c - n * gap;
      const double* hi = c + n * gap;
      a0 = _mm512_fmadd_pd(wn, _mm512_add_pd(_mm512_loadu_pd(lo + 0), _mm512_loadu_pd(hi + 0)), a0);
      a1 = _mm512_fmadd_pd(wn, _mm512_add_pd(_mm512_loadu_pd(lo + 8), _mm512_loadu_pd(hi + 8)), a1);
      a2 = _mm512_fmadd_pd(wn, _mm512_add_pd(_mm512_loadu_pd(lo + 16), _mm512_loadu_pd(hi + 16)),
                           a2);
      a3 = _mm512_fmadd_pd(wn, _mm512_add_pd(_mm512_loadu_pd(lo + 24), _mm512_loadu_pd(hi + 24)),
                           a3);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b + 0), Narrow(a0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b + 8), Narrow(a1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b + 16), Narrow(a2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b + 24), Narrow(a3));
  }
  DotRun(x + b, gap, w, half, count - b, out + b);
}

using DotRunFunc = void (*)(const double*, std::ptrdiff_t, const double*, int, int, std::uint8_t*);

// Row pass over rows [begin, end).
ORVANE_TARGET_AVX2 void BlurRows(DotRunFunc dot, Bitmap& bitmap, const double* w, int half,
                                 int begin, int end) {
  const int width = bitmap.Width();
  const std::size_t padded = std::size_t(width + 2 * half) * 3;
  DoubleBuffer line(padded);
  for (int r = begin; r < end; ++r) {
    std::uint8_t* row = bitmap.Data() + std::size_t(r) * bitmap.Stride();
    std::size_t k = 0;
    for (int i = -half; i < width + half; ++i) {
      const std::uint8_t* px = row + std::size_t(std::clamp(i, 0, width - 1)) * 3;
      line[k++] = px[0];
      line[k++] = px[1];
      line[k++] = px[2];
    }
    dot(line.data() + std::size_t(half) * 3, 3, w, half, width * 3, row);
  }
}

constexpr int kTileBytes = 32;

// Column pass over the byte columns [first, first + count) of every row: the
// tile's rows, with the edge rows repeated, are widened to doubles once.
ORVANE_TARGET_AVX2 void BlurColumnTile(DotRunFunc dot, Bitmap& bitmap, const double* w, int half,
                                       int first, int count, DoubleBuffer& tile,
                                       std::vector<std::uint8_t>& out) {
  const int height = bitmap.Height();
  const std::size_t stride = bitmap.Stride();
  const int rows = height + 2 * half;
  tile.resize(std::size_t(rows) * kTileBytes);
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* src =
        bitmap.Data() + std::size_t(std::clamp(i - half, 0, height - 1)) * stride + first;
    double* dst = tile.data() + std::size_t(i) * kTileBytes;
    for (int j = 0; j < count; ++j) dst[j] = src[j];
  }
  out.resize(kTileBytes);
  for (int p = 0; p < height; ++p) {
    const double* centre = tile.data() + std::size_t(p + half) * kTileBytes;
    dot(centre, kTileBytes, w, half, count, out.data());
    std::copy_n(out.data(), count, bitmap.Data() + std::size_t(p) * stride + first);
  }
}

}  // namespace

void GBlurVector(Bitmap& bitmap, const GaussKernel& kernel, runtime::KernelPath path, int workers) {
  const int half = kernel.HalfWidth;
  std::vector<double> w(half + 1);
  for (int n = 0; n <= half; ++n) w[n] = kernel.Weight(n);
  const DotRunFunc dot = path == runtime::KernelPath::Avx512 ? DotRun512 : DotRun;

  runtime::ParallelFor(bitmap.Height(), 16, workers, [&](int begin, int end) {
    BlurRows(dot, bitmap, w.data(), half, begin, end);
  });

  const int bytes = bitmap.Width() * 3;
  const int tiles = (bytes + kTileBytes - 1) / kTileBytes;
  runtime::ParallelFor(tiles, 4, workers, [&](int begin, int end) {
    DoubleBuffer tile;
    std::vector<std::uint8_t> out;
    for (int t = begin; t < end; ++t) {
      const int first = t * kTileBytes;
      BlurColumnTile(dot, bitmap, w.data(), half, first, std::min(kTileBytes, bytes - first), tile,
                     out);
    }
  });
}

}  // namespace orvane::core::detail
