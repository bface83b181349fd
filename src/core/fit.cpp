// The fit solver works in the arithmetic its rule is written in: reals in
// extended precision (long double on x86-64), rounding half to even, and
// 32-bit signed totals that wrap. The wrap is real: for sources wider than
// about 3770 pixels the first, most curved trial overflows and counts as an
// undershoot, which steers the search. It is computed in unsigned arithmetic
// so that it is defined behaviour.
#include "fit.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "errors.h"
#include "messages.h"
#include "resample.h"

namespace orvane::core {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Round to nearest, ties to even, as an integer; a value no 64-bit integer
// can hold is an invalid floating-point operation, as on the FPU.
std::int64_t RoundHalfEven(long double v) {
  if (!(v > -9223372036854775808.0L && v < 9223372036854775808.0L))
    throw InvalidOpError(msg::FloatInvalidOp());
  return std::llrintl(v);
}

// Stores a 64-bit result into a 32-bit integer the way a plain assignment
// does: the low 32 bits.
std::int32_t Low32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

}  // namespace

std::int32_t FitStripWidths(std::int32_t source_width, std::int32_t dest_width, std::int32_t count,
                            std::int32_t* widths) {
  if (count < 2 || widths == nullptr) return -1;
  if (source_width == 0) {
    if (dest_width == 0) throw InvalidOpError(msg::FloatInvalidOp());
    throw ZeroDivideError(msg::FloatZeroDivide());
  }
  // llrintl follows the current rounding mode; the rule wants the default.
  if (std::fegetround() != FE_TONEAREST) std::fesetround(FE_TONEAREST);

  const std::int32_t step = source_width / (count - 1);
  const double r = static_cast<double>(static_cast<long double>(dest_width) / source_width);
  const long double point_six = 0.6L;
  const std::int32_t base = Low32(RoundHalfEven(static_cast<long double>(step) * r * point_six));
  const long double half = static_cast<long double>(source_width) / 2;

  std::int64_t lo = 10, hi = 10000, div = 100;
  for (;;) {
    bool refined = false;
    for (std::int64_t k = lo; k <= hi; ++k) {
      const long double c = static_cast<long double>(k) / static_cast<long double>(div) + 0;
      const long double a = 1 / (c * c);
      std::uint32_t total = 0;
      for (std::int32_t m = 0; m < count; ++m) {
        const long double d = static_cast<long double>(m) * step - half + 0;
        widths[m] = Low32(RoundHalfEven(d * d * a + base));
        total += static_cast<std::uint32_t>(widths[m]);
      }
      const auto signed_total = static_cast<std::int32_t>(total);
      if (signed_total == dest_width) return source_width / count;
      if (signed_total < dest_width) {
        const std::int64_t new_lo = std::max<std::int64_t>(k - 2, 1) * 10;
        const std::int64_t new_hi = (k + 2) * 10;
        const std::int64_t new_div = div * 10;
        // Past the 32-bit range the counters could not go on; the totals
        // jump over the target at every resolution in such cases.
        if (new_lo > kInt32Max || new_hi > kInt32Max || new_div > kInt32Max) return -1;
        lo = new_lo;
        hi = new_hi;
        div = new_div;
        refined = true;
        break;
      }
    }
    if (!refined) return -1;
  }
}

void PlaceFitStrips(const Bitmap& source, Bitmap& scaled, int dest_width, int dest_height,
                    KernelFunc kernel, float support) {
  scaled = Bitmap(dest_width, dest_height);
  std::int32_t widths[StripCount] = {};
  const std::int32_t cx = FitStripWidths(source.Width(), dest_width, StripCount, widths);
  if (cx < 0) return;

  Bitmap strip(cx, source.Height());
  Bitmap strip_out;
  int source_x = 0;
  int target_x = 0;
  for (int m = 0; m < StripCount; ++m) {
    strip_out.SetSize(widths[m], dest_height);
    BitBlt(strip, 0, 0, cx, source.Height(), source, source_x, 0);
    ResampleBitmap(strip, strip_out, kernel, support);
    scaled.Draw(target_x, 0, strip_out);
    source_x += cx;
    target_x += widths[m];
  }
}

}  // namespace orvane::core
