// filter_quality PPM...: what the two post-filters do to a picture, in the
// figures a user would notice. Each PPM is a 1920 x 1200 photograph; it is
// reduced to 960 x 600 and enlarged back 2x with Lanczos3, as a wallpaper
// made from a smaller picture would be, and each filter runs on that at every
// level with the values the resize job passes. Printed per photograph, then
// as the mean over all of them:
//  * acutance gain: the mean absolute Laplacian of the result against the
//    unfiltered enlargement (a standard measure of perceived sharpness).
// Then, on synthetic pictures made here:
//  * halo: how far a hard 40 -> 200 step reaches beyond its two levels;
//  * rise ratio: the 10-90 % rise width of a soft 40 -> 200 step (Gaussian,
//    sigma 2.5) after the filter against before, and its overshoot;
//  * noise: the standard deviation of +-6 uniform noise on grey 128, the
//    picture's own grain, after the filter against before;
//  * flat: the largest change of a flat picture at each filter's maximum;
//  * stair-steps: a soft diagonal edge (20 degrees from vertical, sigma 1.2
//    pixel, two greens) enlarged 2x; the root-mean-square distance of its
//    50 % crossing, row by row, from the straight line fitted to it, after
//    the filter against before. A mask or a displacement that switches
//    between neighbouring pixels along an edge shows here.
// With --grain PPM (a 960 x 600 picture), that picture is enlarged 2x with
// Lanczos3 and the grain of two smooth regions, (0,0)-(300,300) and
// (1500,900)-(1900,1180), is printed: the mean square of each pixel minus its
// 5 x 5 mean, after the filter against before.
// filter-quality runs this on the photographs of mate-backgrounds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/job.h"
#include "core/kernels.h"
#include "core/resample.h"
#include "core/sharpen.h"
#include "ppm.h"

namespace {

using orvane::core::Bitmap;

constexpr int kLevels = 7;

// The job's calls, by level.
Bitmap Warp(const Bitmap& src, int level, bool boost) {
  Bitmap in = src, out;
  const std::int32_t t = orvane::core::WarpStrength(level, boost);
  orvane::core::WarpSharpBitmap(in, out, t, 3, t, -0.6f);
  return out;
}

Bitmap Sharpen(const Bitmap& src, int level) {
  Bitmap in = src, out;
  orvane::core::SharpenBitmap(in, out, 19, orvane::core::SharpStrength(level), true, false);
  return out;
}

Bitmap Scaled(const Bitmap& src, int w, int h) {
  const auto& lanczos = orvane::core::FilterTable[orvane::core::kDefaultFilterIndex];
  Bitmap in = src, out(w, h);
  orvane::core::ResampleBitmap(in, out, lanczos.kernel, lanczos.support);
  return out;
}

// Mean |4-neighbour Laplacian| over the inner pixels and the three channels.
double Acutance(const Bitmap& b) {
  const int w = b.Width(), h = b.Height();
  double sum = 0;
  for (int y = 1; y + 1 < h; ++y) {
    const std::uint8_t* u = b.ScanLine(y - 1);
    const std::uint8_t* c = b.ScanLine(y);
    const std::uint8_t* d = b.ScanLine(y + 1);
    for (int i = 3; i < (w - 1) * 3; ++i)
      sum += std::abs(4 * c[i] - c[i - 3] - c[i + 3] - u[i] - d[i]);
  }
  return sum / (double(w - 2) * (h - 2) * 3);
}

double Gain(const Bitmap& filtered, double base) { return 100 * (Acutance(filtered) / base - 1); }

// A vertical step from lo to hi between columns w / 2 - 1 and w / 2, blurred
// with a Gaussian of sigma pixels (0: hard).
Bitmap Step(int w, int h, double lo, double hi, double sigma) {
  Bitmap b(w, h);
  for (int x = 0; x < w; ++x) {
    const double d = x - (w / 2 - 0.5);
    const double t = sigma > 0 ? 0.5 * (1 + std::erf(d / (sigma * std::sqrt(2.0)))) : d > 0;
    const auto v = std::uint8_t(std::lround(lo + (hi - lo) * t));
    for (int y = 0; y < h; ++y) std::fill_n(b.ScanLine(y) + x * 3, 3, v);
  }
  return b;
}

// Levels beyond [lo, hi] anywhere in the picture.
int Overshoot(const Bitmap& b, int lo, int hi) {
  int worst = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (std::size_t i = 0; i < b.Stride(); ++i) {
      const int v = b.ScanLine(y)[i];
      worst = std::max({worst, v - hi, lo - v});
    }
  return worst;
}

// 10-90 % rise width along the middle row's green channel.
double RiseWidth(const Bitmap& b, double lo, double hi) {
  const std::uint8_t* row = b.ScanLine(b.Height() / 2);
  auto crossing = [&](double level) {
    for (int x = 1; x < b.Width(); ++x) {
      const double a = row[(x - 1) * 3 + 1], c = row[x * 3 + 1];
      if (a < level && c >= level) return x - 1 + (level - a) / (c - a);
    }
    return -1.0;
  };
  return crossing(lo + 0.9 * (hi - lo)) - crossing(lo + 0.1 * (hi - lo));
}

double StandardDeviation(const Bitmap& b) {
  double sum = 0, sum2 = 0;
  const double n = double(b.Height()) * b.Stride();
  for (int y = 0; y < b.Height(); ++y)
    for (std::size_t i = 0; i < b.Stride(); ++i) {
      sum += b.ScanLine(y)[i];
      sum2 += double(b.ScanLine(y)[i]) * b.ScanLine(y)[i];
    }
  return std::sqrt(sum2 / n - (sum / n) * (sum / n));
}

// Mean over the region and the three channels of (pixel - its 5 x 5 mean)^2.
double HighPassEnergy(const Bitmap& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long count = 0;
  for (int y = std::max(y0, 2); y < std::min(y1, b.Height() - 2); ++y)
    for (int x = std::max(x0, 2); x < std::min(x1, b.Width() - 2); ++x)
      for (int c = 0; c < 3; ++c) {
        int box = 0;
        for (int j = -2; j <= 2; ++j)
          for (int i = -2; i <= 2; ++i) box += b.ScanLine(y + j)[(x + i) * 3 + c];
        const double d = b.ScanLine(y)[x * 3 + c] - box / 25.0;
        sum += d * d;
        ++count;
      }
  return sum / double(count);
}

// A soft edge between two greens, 20 degrees from vertical, blurred with a
// Gaussian of sigma pixels across the edge.
Bitmap DiagonalEdge(int w, int h, double sigma) {
  const double angle = 20 * std::acos(-1.0) / 180;
  const std::uint8_t lo[3] = {40, 100, 30}, hi[3] = {90, 200, 80};
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = (x - w / 3.0 - std::tan(angle) * y) * std::cos(angle);
      const double t = 0.5 * (1 + std::erf(d / (sigma * std::sqrt(2.0))));
      for (int c = 0; c < 3; ++c)
        b.ScanLine(y)[x * 3 + c] = std::uint8_t(std::lround(lo[c] + (hi[c] - lo[c]) * t));
    }
  return b;
}

// Root-mean-square distance, in pixels, of the green channel's 50 % crossing
// from the least-squares line through the crossings of all inner rows.
double StairSteps(const Bitmap& b) {
  std::vector<double> ys, xs;
  for (int y = 8; y + 8 < b.Height(); ++y) {
    const std::uint8_t* row = b.ScanLine(y);
    for (int x = 9; x + 8 < b.Width(); ++x) {
      const double a = row[(x - 1) * 3 + 1], c = row[x * 3 + 1];
      if (a < 150 && c >= 150) {
        ys.push_back(y);
        xs.push_back(x - 1 + (150 - a) / (c - a));
        break;
      }
    }
  }
  const double n = double(xs.size());
  double sy = 0, sx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    sy += ys[i], sx += xs[i], syy += ys[i] * ys[i], sxy += ys[i] * xs[i];
  }
  const double slope = (n * sxy - sy * sx) / (n * syy - sy * sy);
  const double offset = (sx - slope * sy) / n;
  double sum = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double r = xs[i] - (offset + slope * ys[i]);
    sum += r * r;
  }
  return std::sqrt(sum / n);
}

int MaxChange(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (std::size_t i = 0; i < a.Stride(); ++i)
      worst = std::max(worst, std::abs(a.ScanLine(y)[i] - b.ScanLine(y)[i]));
  return worst;
}

struct Gains {
  double sharpen[kLevels];
  double warp[kLevels];
  double warp_boost[kLevels];
};

void PrintRow(const char* name, const double (&v)[kLevels], const char* format = " %+7.1f") {
  std::printf("  %-22s", name);
  for (double g : v) std::printf(format, g);
  std::printf("\n");
}

void PrintGains(const Gains& g) {
  std::printf("  %-22s", "acutance gain %, level");
  for (int level = 1; level <= kLevels; ++level) std::printf(" %7d", level);
  std::printf("\n");
  PrintRow("sharpen", g.sharpen);
  PrintRow("warp sharpen", g.warp);
  PrintRow("warp sharpen, boost", g.warp_boost);
}

void Synthetic() {
  std::printf("synthetic pictures\n");
  const Bitmap hard = Step(64, 16, 40, 200, 0);
  std::printf("  hard 40->200 step, halo in levels: sharpen 7 %d, warp 7 %d, warp 7 boost %d\n",
              Overshoot(Sharpen(hard, 7), 40, 200), Overshoot(Warp(hard, 7, false), 40, 200),
              Overshoot(Warp(hard, 7, true), 40, 200));

  const Bitmap soft = Step(64, 16, 40, 200, 2.5);
  const double before = RiseWidth(soft, 40, 200);
  std::printf("  soft 40->200 step (sigma 2.5), rise %.2f px; ratio after / before (overshoot)\n",
              before);
  auto rise_row = [&](const char* name, auto filter) {
    std::printf("  %-22s", name);
    for (int level = 1; level <= kLevels; ++level) {
      const Bitmap out = filter(level);
      std::printf(" %5.3f(%d)", RiseWidth(out, 40, 200) / before, Overshoot(out, 40, 200));
    }
    std::printf("\n");
  };
  rise_row("sharpen", [&](int level) { return Sharpen(soft, level); });
  rise_row("warp sharpen", [&](int level) { return Warp(soft, level, false); });
  rise_row("warp sharpen, boost", [&](int level) { return Warp(soft, level, true); });

  Bitmap noise(256, 256);
  std::mt19937 rng(15);
  for (int y = 0; y < noise.Height(); ++y)
    for (std::size_t i = 0; i < noise.Stride(); ++i)
      noise.ScanLine(y)[i] = std::uint8_t(122 + rng() % 13);
  const double sd = StandardDeviation(noise);
  std::printf("  +-6 noise on grey 128, sd %.3f; sd after / before\n", sd);
  double sharpen[kLevels], warp[kLevels], warp_boost[kLevels];
  for (int level = 1; level <= kLevels; ++level) {
    sharpen[level - 1] = StandardDeviation(Sharpen(noise, level)) / sd;
    warp[level - 1] = StandardDeviation(Warp(noise, level, false)) / sd;
    warp_boost[level - 1] = StandardDeviation(Warp(noise, level, true)) / sd;
  }
  auto ratio_row = [](const char* name, const double(&v)[kLevels]) {
    std::printf("  %-22s", name);
    for (double r : v) std::printf(" %7.3f", r);
    std::printf("\n");
  };
  ratio_row("sharpen", sharpen);
  ratio_row("warp sharpen", warp);
  ratio_row("warp sharpen, boost", warp_boost);

  Bitmap flat(97, 61);
  for (int y = 0; y < flat.Height(); ++y)
    for (int x = 0; x < flat.Width(); ++x) {
      std::uint8_t* p = flat.ScanLine(y) + x * 3;
      p[0] = 30, p[1] = 140, p[2] = 220;
    }
  std::printf("  flat picture, largest change: sharpen 7 %d, warp 7 boost %d\n",
              MaxChange(Sharpen(flat, 7), flat), MaxChange(Warp(flat, 7, true), flat));

  const Bitmap diagonal = Scaled(DiagonalEdge(160, 120, 1.2), 320, 240);
  const double steps = StairSteps(diagonal);
  std::printf("  soft diagonal edge enlarged 2x, stair-steps %.3f px; after / before\n", steps);
  for (int level = 1; level <= kLevels; ++level) {
    sharpen[level - 1] = StairSteps(Sharpen(diagonal, level)) / steps;
    warp[level - 1] = StairSteps(Warp(diagonal, level, false)) / steps;
    warp_boost[level - 1] = StairSteps(Warp(diagonal, level, true)) / steps;
  }
  ratio_row("sharpen", sharpen);
  ratio_row("warp sharpen", warp);
  ratio_row("warp sharpen, boost", warp_boost);
}

// The grain of two smooth regions of a 960 x 600 picture enlarged 2x.
void Grain(const char* path) {
  const Bitmap small = orvane::bench::ReadPpm(path);
  const Bitmap base = Scaled(small, small.Width() * 2, small.Height() * 2);
  struct Region {
    int x0, y0, x1, y1;
  };
  const Region regions[] = {{0, 0, 300, 300}, {1500, 900, 1900, 1180}};
  std::printf("%s enlarged 2x to %dx%d, grain after / before\n",
              std::filesystem::path(path).filename().c_str(), base.Width(), base.Height());
  for (const Region& r : regions) {
    const double before = HighPassEnergy(base, r.x0, r.y0, r.x1, r.y1);
    std::printf("  region (%d,%d)-(%d,%d), energy %.3f\n", r.x0, r.y0, r.x1, r.y1, before);
    double sharpen[kLevels], warp[kLevels], warp_boost[kLevels];
    for (int level = 1; level <= kLevels; ++level) {
      sharpen[level - 1] = HighPassEnergy(Sharpen(base, level), r.x0, r.y0, r.x1, r.y1) / before;
      warp[level - 1] = HighPassEnergy(Warp(base, level, false), r.x0, r.y0, r.x1, r.y1) / before;
      warp_boost[level - 1] =
          HighPassEnergy(Warp(base, level, true), r.x0, r.y0, r.x1, r.y1) / before;
    }
    PrintRow("sharpen", sharpen, "%8.3f");
    PrintRow("warp sharpen", warp, "%8.3f");
    PrintRow("warp sharpen, boost", warp_boost, "%8.3f");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* grain = nullptr;
  if (argc > 2 && std::string(argv[1]) == "--grain") {
    grain = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: filter_quality [--grain SMALL.ppm] PHOTO.ppm...  (960 x 600, then "
                 "1920 x 1200 photographs)\n");
    return 2;
  }
  Gains mean{};
  for (int i = 1; i < argc; ++i) {
    const Bitmap photo = orvane::bench::ReadPpm(argv[i]);
    const Bitmap base =
        Scaled(Scaled(photo, photo.Width() / 2, photo.Height() / 2), photo.Width(), photo.Height());
    const double acutance = Acutance(base);
    Gains g{};
    for (int level = 1; level <= kLevels; ++level) {
      g.sharpen[level - 1] = Gain(Sharpen(base, level), acutance);
      g.warp[level - 1] = Gain(Warp(base, level, false), acutance);
      g.warp_boost[level - 1] = Gain(Warp(base, level, true), acutance);
    }
    std::printf("%s (%dx%d, halved and enlarged back), acutance %.3f\n",
                std::filesystem::path(argv[i]).filename().c_str(), photo.Width(), photo.Height(),
                acutance);
    PrintGains(g);
    for (int l = 0; l < kLevels; ++l) {
      mean.sharpen[l] += g.sharpen[l] / (argc - 1);
      mean.warp[l] += g.warp[l] / (argc - 1);
      mean.warp_boost[l] += g.warp_boost[l] / (argc - 1);
    }
  }
  if (argc > 2) {
    std::printf("mean over %d photographs\n", argc - 1);
    PrintGains(mean);
  }
  Synthetic();
  if (grain) Grain(grain);
  return 0;
}
