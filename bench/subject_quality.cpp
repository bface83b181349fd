// subject_quality FOLDER: how much of a picture's subject a side-cut keeps when the position is
// found from the picture, ours (core::FindSubject, as `--position auto` and the window's Auto use
// it) against libvips' `vips thumbnail --crop attention`, with the centred cut beside them.
// Each picture is made here: a blurred background of soft colour patches with a sharp, saturated
// striped disc pasted off-centre along the axis that is cut. For each, the share of the disc's
// extent along that axis that the part kept covers. The pictures and vips' results are written in
// FOLDER. vips' crop offset is found by matching its result against its own uncropped thumbnail
// at the same scale (column or row profiles, least absolute difference).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/job.h"
#include "core/resize_plan.h"
#include "core/subject.h"
#include "ppm.h"

namespace {

using orvane::core::Bitmap;

// Soft patches of muted colour: a coarse grid of random colours, interpolated.
Bitmap Background(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  constexpr int kGw = 7, kGh = 7;
  std::vector<double> grid(kGw * kGh * 3);
  for (std::size_t i = 0; i < grid.size(); i += 3) {
    const double base = 80 + double(rng() % 90);
    for (int c = 0; c < 3; ++c) grid[i + std::size_t(c)] = base + double(rng() % 41) - 20;
  }
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.ScanLine(y);
    const double gy = double(y) / (h - 1) * (kGh - 1);
    const int y0 = std::min(int(gy), kGh - 2);
    const double fy = gy - y0;
    for (int x = 0; x < w; ++x) {
      const double gx = double(x) / (w - 1) * (kGw - 1);
      const int x0 = std::min(int(gx), kGw - 2);
      const double fx = gx - x0;
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int i, int j) { return grid[std::size_t((j * kGw + i) * 3 + c)]; };
        const double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
        row[x * 3 + c] = std::uint8_t(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  return b;
}

// A disc of saturated stripes with a sharp rim.
void PasteSubject(Bitmap& b, int cx, int cy, int r) {
  // Blue, green, red in the bitmap's BGR order: red, yellow, blue.
  const std::uint8_t colours[3][3] = {{20, 20, 230}, {0, 220, 250}, {230, 60, 20}};
  for (int y = std::max(0, cy - r); y < std::min(b.Height(), cy + r + 1); ++y) {
    std::uint8_t* row = b.ScanLine(y);
    for (int x = std::max(0, cx - r); x < std::min(b.Width(), cx + r + 1); ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
      const std::uint8_t* c = colours[((x + y) / 9) % 3];
      std::copy(c, c + 3, row + x * 3);
    }
  }
}

// The share of [s0, s1) that [k0, k1) covers.
double Covered(double k0, double k1, double s0, double s1) {
  return std::max(0.0, std::min(k1, s1) - std::max(k0, s0)) / (s1 - s0);
}

// Along the cut axis (columns when `across`), the mean of each line of the picture.
std::vector<double> Profile(const Bitmap& b, bool across) {
  std::vector<double> p(std::size_t(across ? b.Width() : b.Height()), 0);
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x)
      p[std::size_t(across ? x : y)] += row[x * 3] + 2.0 * row[x * 3 + 1] + row[x * 3 + 2];
  }
  return p;
}

// Where `part`'s profile lies within `whole`'s.
int Offset(const std::vector<double>& whole, const std::vector<double>& part) {
  int best = 0;
  double best_diff = -1;
  for (std::size_t o = 0; o + part.size() <= whole.size(); ++o) {
    double diff = 0;
    for (std::size_t i = 0; i < part.size(); ++i) diff += std::fabs(whole[o + i] - part[i]);
    if (best_diff < 0 || diff < best_diff) {
      best_diff = diff;
      best = int(o);
    }
  }
  return best;
}

int Run(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status != 0) std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: subject_quality FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Case {
    int w, h, dest_w, dest_h;
    double at;  // the disc's middle along the cut axis, as a share of it
  };
  std::vector<Case> cases;
  for (double at : {0.12, 0.25, 0.38, 0.62, 0.75, 0.88}) {
    cases.push_back({3000, 2000, 1080, 1920, at});  // landscape to portrait: cut across
    cases.push_back({2000, 3000, 1920, 1080, at});  // portrait to landscape: cut down
  }

  std::printf("%-28s %8s %8s %8s\n", "picture -> canvas, disc at", "ours", "vips", "centred");
  double sum_ours = 0, sum_vips = 0, sum_centre = 0;
  int n = 0;
  unsigned seed = 1;
  for (const Case& c : cases) {
    const bool across = c.w * c.dest_h > c.dest_w * c.h;
    const int along = across ? c.w : c.h;
    const int r = std::min(c.w, c.h) * 12 / 100;
    const int middle = int(std::lround(c.at * along));
    Bitmap picture = Background(c.w, c.h, seed++);
    PasteSubject(picture, across ? middle : c.w / 2, across ? c.h / 2 : middle, r);
    const double s0 = middle - r, s1 = middle + r + 1;

    // Ours: the position found where the plan cuts, and the part the plan keeps there.
    core::ResizeSettings settings;
    settings.dest_width = c.dest_w;
    settings.dest_height = c.dest_h;
    settings.size_mode = core::SizeMode::SideCut;
    const core::ResizePlan centred = core::PlanResize(settings, c.w, c.h);
    const core::SubjectPosition found =
        core::FindSubject(picture, centred.scaled_width, centred.scaled_height,
                          centred.canvas_width, centred.canvas_height);
    settings.position_x = found.x;
    settings.position_y = found.y;
    const core::ResizePlan plan = core::PlanResize(settings, c.w, c.h);
    const double scale = double(across ? plan.scaled_width : plan.scaled_height) / along;
    auto kept = [&](const core::ResizePlan& p) {
      const double start = -(across ? p.left : p.top) / scale;
      return Covered(start, start + (across ? p.canvas_width : p.canvas_height) / scale, s0, s1);
    };
    const double ours = kept(plan), centre = kept(centred);

    // vips: its attention crop, found within its own uncropped thumbnail.
    const std::string src = dir + "/subject.ppm", crop = dir + "/attention.ppm",
                      full = dir + "/full.ppm";
    bench::WritePpm(src, picture);
    const std::string size = std::to_string(c.dest_w) + " --height " + std::to_string(c.dest_h);
    const std::string uncut = across ? "100000 --height " + std::to_string(c.dest_h)
                                     : std::to_string(c.dest_w) + " --height 100000";
    if (Run("vips thumbnail " + src + " " + crop + " " + size + " --crop attention") != 0 ||
        Run("vips thumbnail " + src + " " + full + " " + uncut) != 0)
      return 1;
    const Bitmap vips_crop = bench::ReadPpm(crop), vips_full = bench::ReadPpm(full);
    const int offset = Offset(Profile(vips_full, across), Profile(vips_crop, across));
    const double vips_scale = double(across ? vips_full.Width() : vips_full.Height()) / along;
    const double length = (across ? vips_crop.Width() : vips_crop.Height()) / vips_scale;
    const double vips = Covered(offset / vips_scale, offset / vips_scale + length, s0, s1);

    std::printf("%4dx%-4d -> %4dx%-4d %4.0f %%   %6.1f %% %6.1f %% %6.1f %%\n", c.w, c.h, c.dest_w,
                c.dest_h, c.at * 100, ours * 100, vips * 100, centre * 100);
    sum_ours += ours;
    sum_vips += vips;
    sum_centre += centre;
    ++n;
  }
  std::printf("mean share of the disc kept: ours %.1f %%, vips %.1f %%, centred %.1f %%\n",
              sum_ours / n * 100, sum_vips / n * 100, sum_centre / n * 100);
  return 0;
}
