// subject_time PPM WIDTH HEIGHT RUNS: times the whole side-cut job in-process (RunResize, no file
// reading or writing) on a picture, once centred and once with the position found from the
// picture (auto), and prints both medians in milliseconds and their ratio, and the median of the
// subject finding alone. They are run in turn, so that a machine whose speed drifts meanwhile
// drifts all of them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/job.h"
#include "core/resize_plan.h"
#include "core/subject.h"
#include "ppm.h"

namespace {

class DropSink : public orvane::core::ResultSink {
 public:
  void ShowReport(const orvane::core::ResizeReport&) override {}
  void ShowResult(const orvane::core::Bitmap& result) override { width_ = result.Width(); }
  int width_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  if (argc != 5) {
    std::fprintf(stderr, "usage: subject_time PPM WIDTH HEIGHT RUNS\n");
    return 2;
  }
  core::Picture picture{core::GraphicClass::Bitmap, bench::ReadPpm(argv[1])};
  core::ResizeSettings centred;
  centred.dest_width = std::atoi(argv[2]);
  centred.dest_height = std::atoi(argv[3]);
  centred.size_mode = core::SizeMode::SideCut;
  const int runs = std::max(1, std::atoi(argv[4]));
  if (centred.dest_width < 1 || centred.dest_height < 1) {
    std::fprintf(stderr, "bad size\n");
    return 2;
  }
  core::ResizeSettings automatic = centred;
  automatic.auto_position = true;

  std::vector<double> centred_ms, auto_ms, find_ms;
  const core::ResizePlan plan =
      core::PlanResize(centred, picture.image.Width(), picture.image.Height());
  DropSink sink;
  auto time = [&](const core::ResizeSettings& settings) {
    const auto t0 = std::chrono::steady_clock::now();
    core::RunResize(settings, picture, sink);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  };
  time(centred);  // the first run pays for the threads and the page faults
  for (int i = 0; i < runs; ++i) {
    centred_ms.push_back(time(centred));
    auto_ms.push_back(time(automatic));
    const auto t0 = std::chrono::steady_clock::now();
    core::FindSubject(picture.image, plan.scaled_width, plan.scaled_height, plan.canvas_width,
                      plan.canvas_height);
    const auto t1 = std::chrono::steady_clock::now();
    find_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  const double c = Median(centred_ms), a = Median(auto_ms), f = Median(find_ms);
  std::printf(
      "centred_ms=%.2f auto_ms=%.2f ratio_auto/centred=%.3f find_subject_ms=%.2f "
      "(%.1f %% of the centred job)\n",
      c, a, a / c, f, 100 * f / c);
  return sink.width_ == centred.dest_width ? 0 : 1;
}
