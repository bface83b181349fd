// A picture spread over three monitors against one job of about the same pixel count, from the
// same 6000 x 4000 photograph: a 2560 x 1440 monitor, a 1920 x 1080 one turned upright and
// another 1920 x 1080, with their physical sizes and a 10 mm bezel, against one 3840 x 2160
// side-cut job. Both on the engine's default path (all cores, the widest vector path).
#include <benchmark/benchmark.h>

#include "core/job.h"
#include "core/span.h"
#include "synthetic.h"

namespace {

using namespace orvane::core;

const Bitmap& Photograph() {
  static const Bitmap photo = orvane::bench::PhotoLike(6000, 4000);
  return photo;
}

Monitor MakeMonitor(int x, int y, int width, int height, int width_mm, int height_mm) {
  Monitor m;
  m.x = x;
  m.y = y;
  m.width = width;
  m.height = height;
  m.width_mm = width_mm;
  m.height_mm = height_mm;
  return m;
}

class Discard : public ResultSink {
 public:
  void ShowReport(const ResizeReport&) override {}
  void ShowResult(const Bitmap& result) override { benchmark::DoNotOptimize(result.Data()); }
};

// range(0) = 1: the post-filters off. With the defaults, the 2560 x 1440 monitor's share is
// slightly enlarged (about 1.03), so warp sharpening runs on it, while the single job reduces.
void BM_OneJob3840x2160(benchmark::State& state) {
  const Picture picture{GraphicClass::Bitmap, Photograph()};
  ResizeSettings settings;
  if (state.range(0) == 1) settings.warp_on = settings.sharp_on = false;
  settings.dest_width = 3840;
  settings.dest_height = 2160;
  settings.size_mode = SizeMode::SideCut;
  Discard sink;
  for (auto _ : state) RunResize(settings, picture, sink);
}

void BM_SpanThreeMonitors(benchmark::State& state) {
  // 27" 2560 x 1440, then two 24" 1920 x 1080, the first of them upright.
  const std::vector<Monitor> layout = {MakeMonitor(0, 0, 2560, 1440, 597, 336),
                                       MakeMonitor(2560, 0, 1080, 1920, 299, 531),
                                       MakeMonitor(3640, 0, 1920, 1080, 531, 299)};
  SpanSettings settings;
  settings.bezel_mm = 10;
  if (state.range(0) == 1) settings.resize.warp_on = settings.resize.sharp_on = false;
  for (auto _ : state) {
    const std::vector<Bitmap> parts = SpanPictures(settings, Photograph(), layout);
    benchmark::DoNotOptimize(parts.data());
  }
}

BENCHMARK(BM_OneJob3840x2160)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpanThreeMonitors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
