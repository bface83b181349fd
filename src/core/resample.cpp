// The resampler's rule, step by step, and the plain scalar passes that define
// its output. The fast passes in resample_simd.cpp must match these bytes.
#include "resample.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "errors.h"
#include "messages.h"
#include "resample_internal.h"

namespace orvane::core {
namespace detail {
namespace {

using ext = long double;

inline float Single(ext v) { return static_cast<float>(v); }

// Reflect once at each edge (index -1 reads 1, index S reads S - 1); what a
// single reflection still leaves outside (tiny sources, wide reach) is
// clamped to the nearest edge pixel.
inline std::int32_t ReflectIndex(long long j, int size) {
  long long index = j;
  if (j < 0) {
    index = -j;
  } else if (j >= size) {
    index = 2LL * size - 1 - j;
  }
  if (index < 0) index = 0;
  if (index > size - 1) index = size - 1;
  return std::int32_t(index);
}

// Raw kernel samples rarely sum to 1 (a Box reduction may cover two or
// three source pixels in full), and an unnormalized list turns a flat colour
// into stripes. Each weight becomes single(w / sum), the sum taken in list
// order in extended precision; a list that sums to 0 stays as it is.
void NormalizeWeights(Contribution* items, int count) {
  ext sum = 0;
  for (int k = 0; k < count; ++k) sum += ext(items[k].weight);
  if (sum == 0) return;
  for (int k = 0; k < count; ++k) items[k].weight = Single(ext(items[k].weight) / sum);
}

}  // namespace

// See ContributionTable::fma_exact. All products byte * w and all partial sums
// are integer multiples of q, the smallest ulp among the weights; their
// magnitudes stay below 2 * 255 * sum|w| (with rounding slack). When that
// bound is below 2^63 * q, each exact sum fits in 64 significand bits.
bool ProveFmaExact(const Contribution* items, int count) {
  if (count == 0) return true;
  double magnitude = 0;
  int min_exp = 1 << 20;
  for (int k = 0; k < count; ++k) {
    const float w = items[k].weight;
    int e = 0;
    std::frexp(w, &e);  // |w| in [2^(e-1), 2^e): its ulp is 2^(e - 24)
    min_exp = std::min(min_exp, e - 24);
    magnitude += std::fabs(double(w)) * 255.0;
  }
  const double bound = 2.0 * magnitude * (1.0 + 1e-6);
  return bound < std::ldexp(1.0, min_exp + 63);
}

float AxisScale(int dst_size, int src_size) {
  if (src_size == 1) return Single(ext(dst_size) / ext(src_size));
  return Single(ext(dst_size - 1) / ext(src_size - 1));
}

ContributionTable BuildContributions(int dst_size, int src_size, float scale, KernelFunc kernel,
                                     float support) {
  return BuildContributionRange(0, dst_size, src_size, scale, kernel, support);
}

ContributionTable BuildContributionRange(int first, int dst_size, int src_size, float scale,
                                         KernelFunc kernel, float support) {
  ContributionTable table;
  const float s = scale;
  const bool reducing = s < 1.0f;
  float reach = support;
  float fscale = 1.0f;
  ext capacity_ext = ext(support) * 2 + 1;
  if (reducing) {
    if (s == 0.0f) throw ZeroDivideError(msg::FloatZeroDivide());
    reach = Single(ext(support) / s);
    fscale = Single(1.0L / s);
    capacity_ext = ext(reach) * 2 + 1;
  }
  if (dst_size <= 0) return table;

  // The capacity is what the rule sizes each list with; rounding at the
  // support's edge can let one more weight through, so lists may grow.
  const long long capacity = capacity_ext > 0 ? (long long)capacity_ext : 0;
  table.start.resize(dst_size);
  table.count.resize(dst_size);
  table.fma_exact.resize(dst_size);
  table.items.reserve(std::size_t(dst_size) * std::size_t(std::min<long long>(capacity, 1 << 20)));

  for (int i = 0; i < dst_size; ++i) {
    const std::size_t start = table.items.size();
    const float centre = Single(ext(first + i) / s);
    const long long left = (long long)std::floor(ext(centre) - reach);
    const long long right = (long long)std::ceil(ext(centre) + reach);
    for (long long j = left; j <= right; ++j) {
      float w;
      if (reducing) {
        w = Single(ext(kernel(Single((ext(centre) - j) / fscale))) / fscale);
      } else {
        w = kernel(Single(ext(centre) - j));
      }
      if (w == 0.0f) continue;
      table.items.push_back({ReflectIndex(j, src_size), w});
    }
    const int count = int(table.items.size() - start);
    NormalizeWeights(table.items.data() + start, count);
    table.start[i] = std::int32_t(start);
    table.count[i] = count;
    table.fma_exact[i] = ProveFmaExact(table.items.data() + start, count) ? 1 : 0;
    table.max_count = std::max(table.max_count, count);
  }
  return table;
}

std::uint8_t AccumulatorToByte(float acc) {
  if (acc > 255.0f) return 255;
  if (acc < 0.0f) return 0;
  return std::uint8_t(std::nearbyint(acc));
}

void HorizontalPassScalar(const Bitmap& src, Bitmap& work, const ContributionTable& cols) {
  const int dst_w = cols.Size();
  for (int r = 0; r < src.Height(); ++r) {
    const std::uint8_t* in = src.ScanLine(r);
    std::uint8_t* out = work.ScanLine(r);
    for (int i = 0; i < dst_w; ++i) {
      float b = 0, g = 0, red = 0;
      const Contribution* c = cols.items.data() + cols.start[i];
      for (int k = 0; k < cols.count[i]; ++k) {
        const std::uint8_t* p = in + std::size_t(c[k].source_index) * 3;
        b = Accumulate(b, p[0], c[k].weight);
        g = Accumulate(g, p[1], c[k].weight);
        red = Accumulate(red, p[2], c[k].weight);
      }
      out[i * 3 + 0] = AccumulatorToByte(b);
      out[i * 3 + 1] = AccumulatorToByte(g);
      out[i * 3 + 2] = AccumulatorToByte(red);
    }
  }
}

void VerticalPassScalar(const Bitmap& work, Bitmap& dst, const ContributionTable& rows) {
  const int dst_w = dst.Width();
  const int dst_h = rows.Size();
  for (int i = 0; i < dst_w; ++i) {
    for (int j = 0; j < dst_h; ++j) {
      float b = 0, g = 0, red = 0;
      const Contribution* c = rows.items.data() + rows.start[j];
      for (int k = 0; k < rows.count[j]; ++k) {
        const std::uint8_t* p = work.ScanLine(c[k].source_index) + std::size_t(i) * 3;
        b = Accumulate(b, p[0], c[k].weight);
        g = Accumulate(g, p[1], c[k].weight);
        red = Accumulate(red, p[2], c[k].weight);
      }
      std::uint8_t* out = dst.ScanLine(j) + std::size_t(i) * 3;
      out[0] = AccumulatorToByte(b);
      out[1] = AccumulatorToByte(g);
      out[2] = AccumulatorToByte(red);
    }
  }
}

}  // namespace detail

namespace {

// The last few contribution tables. Fit mode resamples 16 strips of the same
// height to the same height, and a batch of pictures of one size repeats
// both axes; building a table evaluates the kernel thousands of times, and
// the sine in the extended precision the rule asks for is slow.
std::shared_ptr<const detail::ContributionTable> Contributions(int dst_size, int src_size,
                                                               float scale, KernelFunc kernel,
                                                               float support) {
  struct Entry {
    int dst, src;
    float scale;
    KernelFunc kernel;
    float support;
    std::shared_ptr<const detail::ContributionTable> table;
  };
  static std::mutex mutex;
  static std::deque<Entry> cache;
  constexpr std::size_t kKept = 8;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& e : cache) {
      if (e.dst == dst_size && e.src == src_size &&
          std::memcmp(&e.scale, &scale, sizeof scale) == 0 && e.kernel == kernel &&
          std::memcmp(&e.support, &support, sizeof support) == 0)
        return e.table;
    }
  }
  auto table = std::make_shared<const detail::ContributionTable>(
      detail::BuildContributions(dst_size, src_size, scale, kernel, support));
  std::lock_guard<std::mutex> lock(mutex);
  cache.push_front({dst_size, src_size, scale, kernel, support, table});
  if (cache.size() > kKept) cache.pop_back();
  return table;
}

}  // namespace

void ResampleBitmapWith(const runtime::Execution& exec, const Bitmap& src, Bitmap& dst,
                        KernelFunc kernel, float support) {
  using namespace detail;
  const int dst_w = dst.Width();
  const int dst_h = dst.Height();
  const int src_w = src.Width();
  const int src_h = src.Height();
  if (src_w < 1 || src_h < 1) throw Error(msg::SourceBitmapTooSmall());

  const bool fast =
      runtime::ResolvePath(exec.path, kWidestResamplePath) == runtime::KernelPath::Avx2;

  // The horizontal pass writes every pixel of the intermediate picture.
  Bitmap work = Bitmap::Uninitialized(dst_w, src_h);
  const float xscale = AxisScale(dst_w, src_w);
  const float yscale = AxisScale(dst_h, src_h);
  dst.SetFormat(PixelFormat::Bits24);

  {
    const auto cols = Contributions(dst_w, src_w, xscale, kernel, support);
    if (dst_w > 0) {
      if (fast) {
        HorizontalPassAvx2(src, work, *cols, exec.workers);
      } else {
        HorizontalPassScalar(src, work, *cols);
      }
    }
  }
  const auto rows = Contributions(dst_h, src_h, yscale, kernel, support);
  if (dst_w > 0 && dst_h > 0) {
    if (fast) {
      VerticalPassAvx2(work, dst, *rows, exec.workers);
    } else {
      VerticalPassScalar(work, dst, *rows);
    }
  }
}

void ResampleBitmap(const Bitmap& src, Bitmap& dst, KernelFunc kernel, float support) {
  ResampleBitmapWith({}, src, dst, kernel, support);
}

void ResampleWindowWith(const runtime::Execution& exec, const Bitmap& src, Bitmap& dst,
                        int full_width, int full_height, int left, int top, KernelFunc kernel,
                        float support) {
  using namespace detail;
  const int dst_w = dst.Width();
  const int dst_h = dst.Height();
  if (src.Width() < 1 || src.Height() < 1) throw Error(msg::SourceBitmapTooSmall());
  assert(left >= 0 && top >= 0 && left + dst_w <= full_width && top + dst_h <= full_height);
  dst.SetFormat(PixelFormat::Bits24);
  if (dst_w <= 0 || dst_h <= 0) return;
  const bool fast =
      runtime::ResolvePath(exec.path, kWidestResamplePath) == runtime::KernelPath::Avx2;

  // A list depends only on its own index and the axis' scale, so the window's lists are those
  // of the whole picture; the passes then only need the source rectangle they read.
  ContributionTable cols = BuildContributionRange(
      left, dst_w, src.Width(), AxisScale(full_width, src.Width()), kernel, support);
  ContributionTable rows = BuildContributionRange(
      top, dst_h, src.Height(), AxisScale(full_height, src.Height()), kernel, support);
  const auto span_of = [](ContributionTable& table, int size) {
    int first = size - 1, last = 0;
    for (const Contribution& c : table.items) {
      first = std::min(first, int(c.source_index));
      last = std::max(last, int(c.source_index));
    }
    if (table.items.empty()) first = last = 0;
    for (Contribution& c : table.items) c.source_index -= first;
    return std::pair{first, last - first + 1};
  };
  const auto [first_col, band_w] = span_of(cols, src.Width());
  const auto [first_row, band_h] = span_of(rows, src.Height());

  const Bitmap* band = &src;
  Bitmap copied;
  if (band_w < src.Width() || band_h < src.Height()) {
    copied = Bitmap::Uninitialized(band_w, band_h);
    for (int r = 0; r < band_h; ++r)
      std::memcpy(copied.ScanLine(r), src.ScanLine(first_row + r) + std::size_t(first_col) * 3,
                  copied.Stride());
    band = &copied;
  }
  Bitmap work = Bitmap::Uninitialized(dst_w, band->Height());
  if (fast) {
    HorizontalPassAvx2(*band, work, cols, exec.workers);
    VerticalPassAvx2(work, dst, rows, exec.workers);
  } else {
    HorizontalPassScalar(*band, work, cols);
    VerticalPassScalar(work, dst, rows);
  }
}

void ResampleWindow(const Bitmap& src, Bitmap& dst, int full_width, int full_height, int left,
                    int top, KernelFunc kernel, float support) {
  ResampleWindowWith({}, src, dst, full_width, full_height, left, top, kernel, support);
}

}  // namespace orvane::core
