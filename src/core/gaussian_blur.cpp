// Gaussian blur (reference path) and the frosted-glass margins.
#include "gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "errors.h"
#include "gaussian_blur_internal.h"
#include "messages.h"

namespace orvane::core {

void BuildGaussKernel(GaussKernel& kernel, double radius, double max_data,
                      double data_granularity) {
  if (radius == 0) throw ZeroDivideError(msg::FloatZeroDivide());
  for (int j = -100; j <= 100; ++j) {
    const double q = j / radius;
    const long double e = -static_cast<long double>(q) * q / 2;
    kernel.Weight(j) = static_cast<float>(std::exp(e));
  }
  // The weights must add up to about 1 before the trim below, which measures the tail as a share
  // of the whole.
  double sum = 0;
  for (int j = -100; j <= 100; ++j)
    sum = static_cast<double>(sum + static_cast<long double>(kernel.Weight(j)));
  for (int j = -100; j <= 100; ++j)
    kernel.Weight(j) = static_cast<float>(static_cast<long double>(kernel.Weight(j)) / sum);

  int half = 100;
  const double delta = data_granularity / (2 * max_data);
  double tail = 0;
  // The pair that carries the tail past delta is dropped too, because half steps down after each
  // addition. For radius 1, max_data 255 and granularity 1, delta is 1/510, about 0.00196; the
  // pair at 4 brings the tail to 0.00027, the pair at 3 to about 0.009, and half ends at 2. It
  // never falls below 1.
  while (tail < delta && half > 1) {
    tail = static_cast<double>(tail + 2 * static_cast<long double>(kernel.Weight(half)));
    --half;
  }
  kernel.HalfWidth = static_cast<std::uint8_t>(half);

  // Scales the kept weights back to a sum of about 1. In the radius 1 case they hold only 0.991,
  // which would darken a flat 200 to 198.
  sum = 0;
  for (int j = -half; j <= half; ++j)
    sum = static_cast<double>(sum + static_cast<long double>(kernel.Weight(j)));
  for (int j = -half; j <= half; ++j)
    kernel.Weight(j) = static_cast<float>(static_cast<long double>(kernel.Weight(j)) / sum);
}

int ClampIndex(int lower, int upper, int value) {
  if (value >= lower && value <= upper) return value;
  return value > upper ? upper : lower;
}

int ClampChannel(int lower, int upper, double value) {
  // 254.9 gives 254. A NaN fails both comparisons and comes out as lower.
  if (value >= lower && value < upper) return static_cast<int>(std::trunc(value));
  return value >= upper ? upper : lower;
}

void BlurLine(std::uint8_t* line, int last, const GaussKernel& kernel, std::uint8_t* out) {
  const int half = kernel.HalfWidth;
  for (int p = 0; p <= last; ++p) {
    double blue = 0, green = 0, red = 0;
    for (int n = -half; n <= half; ++n) {
      // Taps beyond either end read the end pixel again: at p = 0, n = 2 asks for index -2 and
      // gets 0.
      const std::uint8_t* px = line + std::size_t(ClampIndex(0, last, p - n)) * 3;
      const long double w = kernel.Weight(n);
      blue = static_cast<double>(blue + w * px[0]);
      green = static_cast<double>(green + w * px[1]);
      red = static_cast<double>(red + w * px[2]);
    }
    out[p * 3 + 0] = static_cast<std::uint8_t>(ClampChannel(0, 255, blue));
    out[p * 3 + 1] = static_cast<std::uint8_t>(ClampChannel(0, 255, green));
    out[p * 3 + 2] = static_cast<std::uint8_t>(ClampChannel(0, 255, red));
  }
  // Copied back only once the whole line is done, since later pixels still need their unblurred
  // neighbours.
  std::copy(out, out + std::size_t(last + 1) * 3, line);
}

namespace {

void GBlurScalar(Bitmap& bitmap, const GaussKernel& kernel) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  std::vector<std::uint8_t*> rows(height);
  for (int r = 0; r < height; ++r) rows[r] = bitmap.ScanLine(r);
  std::vector<std::uint8_t> out(std::size_t(width) * 3, 0);
  std::vector<std::uint8_t> column(std::size_t(height) * 3);

  for (int r = 0; r < height; ++r) BlurLine(rows[r], width - 1, kernel, out.data());

  // One scratch buffer serves both passes, so it must be resized from a row's length to a
  // column's.
  out.resize(std::size_t(height) * 3);
  for (int c = 0; c < width; ++c) {
    // BlurLine needs its pixels side by side, so each column is gathered, blurred and scattered
    // back. It reads what the row pass left in the bitmap.
    for (int r = 0; r < height; ++r) std::copy_n(rows[r] + std::size_t(c) * 3, 3, &column[r * 3]);
    BlurLine(column.data(), height - 1, kernel, out.data());
    for (int r = 0; r < height; ++r) std::copy_n(&column[r * 3], 3, rows[r] + std::size_t(c) * 3);
  }
}

// Copies the w x h strip whose top-left lies at (sx, sy) of the picture,
// repeating the nearest picture pixel wherever the strip reaches beyond it.
void CopyClamped(Bitmap& strip, const Bitmap& picture, int sx, int sy) {
  const int pw = picture.Width();
  const int ph = picture.Height();
  for (int r = 0; r < strip.Height(); ++r) {
    const std::uint8_t* from = picture.ScanLine(ClampIndex(0, ph - 1, sy + r));
    std::uint8_t* to = strip.ScanLine(r);
    for (int c = 0; c < strip.Width(); ++c)
      std::copy_n(from + std::size_t(ClampIndex(0, pw - 1, sx + c)) * 3, 3,
                  to + std::size_t(c) * 3);
  }
}

}  // namespace

void GBlurWith(const runtime::Execution& exec, Bitmap& bitmap, double radius) {
  if (bitmap.Format() != PixelFormat::Bits24) throw PixelFormatError(msg::GBlurNeeds24Bit());
  GaussKernel kernel;
  // Built ahead of the empty check, so radius 0 throws even for an empty bitmap.
  BuildGaussKernel(kernel, radius, 255, 1);
  if (bitmap.Width() == 0 || bitmap.Height() == 0) return;
  const runtime::KernelPath path = runtime::ResolvePath(exec.path, kWidestBlurPath);
  // The vector path adds in another order, which gives the same bytes only if no partial sum
  // rounds.
  if (path != runtime::KernelPath::Scalar && detail::KernelSumsExact(kernel))
    detail::GBlurVector(bitmap, kernel, path, exec.workers);
  else
    GBlurScalar(bitmap, kernel);
}

void GBlur(Bitmap& bitmap, double radius) { GBlurWith({}, bitmap, radius); }

void FillFrostedMargins(Bitmap& canvas, const Bitmap& scaled, int x, int y) {
  const int dest_w = canvas.Width();
  const int dest_h = canvas.Height();
  const int sw = scaled.Width();
  const int sh = scaled.Height();
  // An empty picture has no nearest pixel to repeat, so the canvas stays as it is.
  if (sw == 0 || sh == 0) return;
  if (x > 0) {
    Bitmap strip(x + 1, dest_h);
    CopyClamped(strip, scaled, 0, 0);
    GBlur(strip, 15);
    canvas.Draw(0, 0, strip);
    // The start goes negative when the picture is narrower than the strip: with sw = 15 and x = 20
    // it is -6, and the first six columns repeat column 0. CopyClamped overwrites every pixel, so
    // the blurred left strip can be reused.
    CopyClamped(strip, scaled, sw - x - 1, 0);
    GBlur(strip, 15);
    canvas.Draw(dest_w - x - 1, 0, strip);
  }
  // These strips span the full canvas width and are drawn last, so they cover the side strips in
  // the corners.
  if (y > 0) {
    Bitmap strip(dest_w, y + 1);
    CopyClamped(strip, scaled, 0, 0);
    GBlur(strip, 15);
    canvas.Draw(0, 0, strip);
    CopyClamped(strip, scaled, 0, sh - y - 1);
    GBlur(strip, 15);
    canvas.Draw(0, dest_h - y - 1, strip);
  }
}

}  // namespace orvane::core
