// Blur and fit-mode speed: GBlur with radius 15 on a margin strip and on a
// 4K picture (scalar reference against the fast path), the frosted margins
// of a 4:3 picture on a 16:9 canvas, and the fit placement.
#include <benchmark/benchmark.h>

#include "core/fit.h"
#include "core/gaussian_blur.h"
#include "core/kernels.h"
#include "synthetic.h"

namespace {

using namespace orvane::core;

// GBlurWith works in place, so every pass blurs a fresh copy of the original; reusing one bitmap
// would blur an already blurred picture.
void Blur(benchmark::State& state, const orvane::runtime::Execution& exec, int w, int h) {
  const Bitmap original = orvane::bench::PhotoLike(w, h);
  for (auto _ : state) {
    // The clock stands still while the copy is made, which keeps its cost out of the blur's
    // figure.
    state.PauseTiming();
    Bitmap b = original;
    state.ResumeTiming();
    GBlurWith(exec, b, 15);
    benchmark::DoNotOptimize(b.Data());
  }
}

void BM_GBlur_Strip_Fast(benchmark::State& s) { Blur(s, orvane::bench::kWidest, 241, 1080); }
void BM_GBlur_Strip_Scalar(benchmark::State& s) { Blur(s, orvane::bench::kScalar, 241, 1080); }
void BM_GBlur_4K_Fast(benchmark::State& s) { Blur(s, orvane::bench::kWidest, 3840, 2160); }
void BM_GBlur_4K_Scalar(benchmark::State& s) { Blur(s, orvane::bench::kScalar, 3840, 2160); }

void BM_FrostedMargins_1440x1080_on_1920x1080(benchmark::State& state) {
  const Bitmap picture = orvane::bench::PhotoLike(1440, 1080);
  Bitmap canvas(1920, 1080);
  // Centres the picture: (1920 - 1440) / 2 = 240, which leaves columns 0 to 239 and 1680 to 1919
  // uncovered. FillFrostedMargins must be given this same offset.
  canvas.Draw(240, 0, picture);
  for (auto _ : state) {
    FillFrostedMargins(canvas, picture, 240, 0);
    benchmark::DoNotOptimize(canvas.Data());
  }
}

void BM_FitPlacement_1024x768_to_1920x1080_Lanczos3(benchmark::State& state) {
  Bitmap source = orvane::bench::PhotoLike(1024, 768);
  const FilterEntry* lanczos = nullptr;
  // The table must hold an entry with exactly this name, because the timed loop dereferences the
  // pointer.
  for (const auto& f : FilterTable)
    if (f.name == "Lanczos3") lanczos = &f;
  for (auto _ : state) {
    // Starts empty in each pass, so whatever the placement spends on setting up its result is
    // timed too.
    Bitmap scaled;
    PlaceFitStrips(source, scaled, 1920, 1080, lanczos->kernel, lanczos->support);
    benchmark::DoNotOptimize(scaled.Data());
  }
}

BENCHMARK(BM_GBlur_Strip_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GBlur_Strip_Scalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GBlur_4K_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
// A single pass, so this figure is one measurement and not a mean.
BENCHMARK(BM_GBlur_4K_Scalar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FrostedMargins_1440x1080_on_1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitPlacement_1024x768_to_1920x1080_Lanczos3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
