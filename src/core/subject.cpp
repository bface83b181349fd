// The subject finder works on a copy of at most kSide pixels a side, each the mean of a block of
// the picture's, so its cost is a read of the picture and the rest is negligible.
#include "subject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/parallel.h"

namespace orvane::core {
namespace {

constexpr int kSide = 192;
// How much more than the middle window's a window must hold, as a share of the whole picture's
// interest, to be taken instead: less is a picture where nothing stands out (a smooth change of
// colour or light across it moves a window by a few per cent).
constexpr double kStandsOut = 0.1;
// A window holding this many times its even share of the interest (what it would hold were the
// interest spread evenly along the axis) holds a subject even when the middle window holds much
// of it too: a subject just off the middle would otherwise lose a side. A picture of even
// texture or grain holds little more than its share anywhere.
constexpr double kConcentrated = 1.25;

struct Small {
  int width = 0, height = 0;
  std::vector<float> r, g, b;
};

Small Reduce(const Bitmap& picture) {
  Small small;
  const int w = picture.Width(), h = picture.Height();
  const int step = std::max(1, (std::max(w, h) + kSide - 1) / kSide);
  small.width = (w + step - 1) / step;
  small.height = (h + step - 1) / step;
  const std::size_t n = std::size_t(small.width) * std::size_t(small.height);
  small.r.assign(n, 0);
  small.g.assign(n, 0);
  small.b.assign(n, 0);
  // Every other row and column of a block is enough for its mean, every fourth in the blocks of
  // a large picture (at least 16 x 16 pixels, so a mean of 16 samples or more): the picture is
  // then read a quarter of its rows, which is most of the finder's cost.
  const int skip = step >= 16 ? 4 : step >= 4 ? 2 : 1;
  const auto first_at_or_after = [skip](int i) { return (i + skip - 1) / skip * skip; };
  // A block's sums are whole numbers below 2^24 (at most 171 x 171 samples of 255 for the
  // largest source side), so they are the same in any order and exact as floats: each band of
  // blocks is summed on its own, in parallel, and the means are those of a plain running sum.
  runtime::ParallelFor(small.height, 8, 0, [&](int begin, int end) {
    std::vector<std::uint32_t> r(std::size_t(small.width)), g(r.size()), b(r.size()),
        count(r.size());
    for (int by = begin; by < end; ++by) {
      std::fill(r.begin(), r.end(), 0);
      std::fill(g.begin(), g.end(), 0);
      std::fill(b.begin(), b.end(), 0);
      std::fill(count.begin(), count.end(), 0);
      for (int y = first_at_or_after(by * step); y < std::min(h, (by + 1) * step); y += skip) {
        const std::uint8_t* row = picture.ScanLine(y);
        for (int bx = 0; bx < small.width; ++bx) {
          std::uint32_t sr = 0, sg = 0, sb = 0, c = 0;
          for (int x = first_at_or_after(bx * step); x < std::min(w, (bx + 1) * step); x += skip) {
            sb += row[3 * x];
            sg += row[3 * x + 1];
            sr += row[3 * x + 2];
            ++c;
          }
          r[std::size_t(bx)] += sr;
          g[std::size_t(bx)] += sg;
          b[std::size_t(bx)] += sb;
          count[std::size_t(bx)] += c;
        }
      }
      const std::size_t base = std::size_t(by) * std::size_t(small.width);
      for (std::size_t bx = 0; bx < r.size(); ++bx) {
        const float c = float(std::max<std::uint32_t>(count[bx], 1));
        small.r[base + bx] = float(r[bx]) / c;
        small.g[base + bx] = float(g[bx]) / c;
        small.b[base + bx] = float(b[bx]) / c;
      }
    }
  });
  return small;
}

// How much each pixel of the copy draws the eye: where its light or its colour changes (the
// Laplacian of its luma and of its saturation: a colourful object on a colourful sky stands out
// by its edges, a sky's slow change of colour does not), and whether it looks like skin.
std::vector<float> Interest(const Small& s) {
  const int w = s.width, h = s.height;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  std::vector<float> luma(n), saturation(n);
  std::vector<bool> skin(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float r = s.r[i], g = s.g[i], b = s.b[i];
    luma[i] = 0.299f * r + 0.587f * g + 0.114f * b;
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    saturation[i] = high > 0 ? 255 * (high - low) / high : 0;
    skin[i] = r > 95 && g > 40 && b > 20 && r > g && r > b && r - std::min(g, b) > 15 &&
              std::fabs(r - g) > 15;
  }
  const auto laplacian = [w, h](const std::vector<float>& v, int x, int y) {
    const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
    const float left = v[i - (x > 0 ? 1 : 0)];
    const float right = v[i + (x + 1 < w ? 1 : 0)];
    const float up = v[i - (y > 0 ? std::size_t(w) : 0)];
    const float down = v[i + (y + 1 < h ? std::size_t(w) : 0)];
    return std::fabs(4 * v[i] - left - right - up - down);
  };
  std::vector<float> interest(n, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
      interest[i] =
          laplacian(luma, x, y) + 0.5f * laplacian(saturation, x, y) + (skin[i] ? 12.0f : 0.0f);
    }
  return interest;
}

// Along one axis of `sums` (the interest summed across the other axis), the start of the window
// of `window` entries that holds the most, as a fraction of the room the window has to move.
double BestStart(const std::vector<double>& sums, double window) {
  const int n = int(sums.size());
  const int length = std::clamp(int(std::lround(window)), 1, n);
  const int room = n - length;
  if (room <= 0) return 0.5;
  std::vector<double> prefix(std::size_t(n) + 1, 0);
  for (int i = 0; i < n; ++i)
    prefix[std::size_t(i) + 1] = prefix[std::size_t(i)] + sums[std::size_t(i)];
  auto held = [&](int start) {
    return prefix[std::size_t(start + length)] - prefix[std::size_t(start)];
  };
  int best = 0;
  for (int start = 1; start <= room; ++start)
    if (held(start) > held(best)) best = start;
  const double total = prefix[std::size_t(n)];
  const bool stands_out = held(best) - held(room / 2) > kStandsOut * total;
  const bool concentrated = held(best) > kConcentrated * total * length / n;
  if (!stands_out && !concentrated) return 0.5;
  return double(best) / double(room);
}

}  // namespace

SubjectPosition FindSubject(const Bitmap& picture, int scaled_width, int scaled_height,
                            int canvas_width, int canvas_height) {
  SubjectPosition position;
  const bool cut_across = scaled_width > canvas_width;
  const bool cut_down = scaled_height > canvas_height;
  if ((!cut_across && !cut_down) || picture.Empty()) return position;
  const Small small = Reduce(picture);
  const std::vector<float> interest = Interest(small);
  const std::size_t w = std::size_t(small.width);
  if (cut_across) {
    std::vector<double> columns(w, 0);
    for (std::size_t i = 0; i < interest.size(); ++i) columns[i % w] += interest[i];
    position.x = BestStart(columns, double(small.width) * canvas_width / scaled_width);
  }
  if (cut_down) {
    std::vector<double> rows(std::size_t(small.height), 0);
    for (std::size_t i = 0; i < interest.size(); ++i) rows[i / w] += interest[i];
    position.y = BestStart(rows, double(small.height) * canvas_height / scaled_height);
  }
  return position;
}

}  // namespace orvane::core
