// Filter library speed: warp sharpen and masked sharpen on full-HD and 4K
// pictures at the strengths the resize job uses, scalar reference against the
// fast path (AVX2 and all workers).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/bitmap.h"
#include "filters/filter_library_internal.h"
#include "synthetic.h"

namespace {

// state.range: width, height, strength.
void Run(benchmark::State& state, const orvane::runtime::Execution& exec, bool warp) {
  const int w = int(state.range(0)), h = int(state.range(1)), strength = int(state.range(2));
  const orvane::core::Bitmap picture = orvane::bench::PhotoLike(w, h);
  // One buffer serves all passes, so its allocation and zero fill stay outside the timed loop. The
  // filters write here and not into the picture, so each pass starts from the same pixels.
  std::vector<std::uint8_t> dst(picture.ByteSize());
  for (auto _ : state) {
    if (warp)
      orvane::filters::WarpSharpWith(exec, w, h, picture.Data(), dst.data(), strength, 3, strength,
                                     -0.6f);
    else
      orvane::filters::MSharpenWith(exec, w, h, picture.Data(), dst.data(), 19, strength, 1, 0);
    benchmark::DoNotOptimize(dst.data());
  }
  // Items are pixels, not bytes: one 1920 x 1080 pass counts 2,073,600 of them, so the rates of
  // the two picture sizes can be compared directly.
  state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
}

void BM_Warp_Fast(benchmark::State& s) { Run(s, orvane::bench::kWidest, true); }
void BM_Warp_Scalar(benchmark::State& s) { Run(s, orvane::bench::kScalar, true); }
void BM_Sharpen_Fast(benchmark::State& s) { Run(s, orvane::bench::kWidest, false); }
void BM_Sharpen_Scalar(benchmark::State& s) { Run(s, orvane::bench::kScalar, false); }

void WarpCases(benchmark::internal::Benchmark* b) {
  for (int strength : {160, 448}) {
    b->Args({1920, 1080, strength});
    b->Args({3840, 2160, strength});
  }
  // Reports and paces by wall-clock time, since work done on other threads would not show in the
  // calling thread's CPU time.
  b->ArgNames({"w", "h", "strength"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void SharpenCases(benchmark::internal::Benchmark* b) {
  for (int strength : {90, 210}) {
    b->Args({1920, 1080, strength});
    b->Args({3840, 2160, strength});
  }
  b->ArgNames({"w", "h", "strength"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Warp_Fast)->Apply(WarpCases);
// Fixed at two passes, so the library does not go on repeating the slow reference to fill its
// minimum time; the figure is the mean of just those two.
BENCHMARK(BM_Warp_Scalar)->Apply(WarpCases)->Iterations(2);
BENCHMARK(BM_Sharpen_Fast)->Apply(SharpenCases);
BENCHMARK(BM_Sharpen_Scalar)->Apply(SharpenCases)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
