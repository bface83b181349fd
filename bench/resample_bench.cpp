// Resampler speed: the seven filters, doubling and halving a 1920 x 1200
// picture, scalar reference against the fast path.
#include <benchmark/benchmark.h>

#include <random>

#include "core/resample.h"

namespace {

using namespace orvane::core;

Bitmap Photo(int w, int h) {
  // Smooth shading plus a little noise: close enough to a photograph for
  // timing, where the content does not change the work done.
  Bitmap b(w, h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      p[x * 3] = std::uint8_t((x * 200) / w + rng() % 40);
      p[x * 3 + 1] = std::uint8_t((y * 200) / h + rng() % 40);
      p[x * 3 + 2] = std::uint8_t(((x + y) * 100) / (w + h) + rng() % 40);
    }
  }
  return b;
}

void Run(benchmark::State& state, ResamplePath path, int sw, int sh, int dw, int dh) {
  const FilterEntry& f = FilterTable[state.range(0)];
  Bitmap src = Photo(sw, sh);
  Bitmap dst(dw, dh);
  state.SetLabel(std::string(f.Name));
  for (auto _ : state) {
    ResampleBitmapWith(path, src, dst, f.Kernel, f.Support);
    benchmark::DoNotOptimize(dst.Data());
  }
}

void BM_Enlarge_Fast(benchmark::State& s) { Run(s, ResamplePath::Fast, 1920, 1200, 3840, 2400); }
void BM_Enlarge_Scalar(benchmark::State& s) {
  Run(s, ResamplePath::Scalar, 1920, 1200, 3840, 2400);
}
void BM_Reduce_Fast(benchmark::State& s) { Run(s, ResamplePath::Fast, 3840, 2400, 1920, 1200); }
void BM_Reduce_Scalar(benchmark::State& s) {
  Run(s, ResamplePath::Scalar, 3840, 2400, 1920, 1200);
}

BENCHMARK(BM_Enlarge_Fast)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Enlarge_Scalar)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Reduce_Fast)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce_Scalar)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
