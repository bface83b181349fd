// Resampler speed: the seven filters, doubling and halving a 1920 x 1200
// picture, scalar reference against the fast path.
#include <benchmark/benchmark.h>

#include "core/resample.h"
#include "synthetic.h"

namespace {

using namespace orvane::core;

// Each benchmark below is this body with its own path and sizes. The range argument indexes
// FilterTable directly, so it must stay within the table, and both bitmaps are built before the
// loop, which leaves only the resampling timed.
void Run(benchmark::State& state, const orvane::runtime::Execution& exec, int sw, int sh, int dw,
         int dh) {
  const FilterEntry& f = FilterTable[state.range(0)];
  Bitmap src = orvane::bench::PhotoLike(sw, sh);
  Bitmap dst(dw, dh);
  state.SetLabel(std::string(f.name));
  for (auto _ : state) {
    ResampleBitmapWith(exec, src, dst, f.kernel, f.support);
    // Nothing reads the pixels afterwards, so this keeps the compiler from dropping the work as
    // unused.
    benchmark::DoNotOptimize(dst.Data());
  }
}

void BM_Enlarge_Fast(benchmark::State& s) {
  Run(s, orvane::bench::kWidest, 1920, 1200, 3840, 2400);
}
void BM_Enlarge_Scalar(benchmark::State& s) {
  Run(s, orvane::bench::kScalar, 1920, 1200, 3840, 2400);
}
void BM_Reduce_Fast(benchmark::State& s) { Run(s, orvane::bench::kWidest, 3840, 2400, 1920, 1200); }
void BM_Reduce_Scalar(benchmark::State& s) {
  Run(s, orvane::bench::kScalar, 3840, 2400, 1920, 1200);
}

BENCHMARK(BM_Enlarge_Fast)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
// Iterations(1) replaces the library's own choice of repeat count, so a scalar figure is one run,
// not an average.
BENCHMARK(BM_Enlarge_Scalar)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Reduce_Fast)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce_Scalar)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
