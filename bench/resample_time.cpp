// resample_time PPM WIDTH HEIGHT FILTER RUNS: times the in-process resample of
// a picture and prints the median in milliseconds (the comparison scripts
// race it against whole-process peers).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/resample.h"
#include "ppm.h"

int main(int argc, char** argv) {
  using namespace orvane;
  if (argc != 6) {
    std::fprintf(stderr, "usage: resample_time PPM WIDTH HEIGHT FILTER RUNS\n");
    return 2;
  }
  core::Bitmap src = bench::ReadPpm(argv[1]);
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), runs = std::max(1, std::atoi(argv[5]));
  const core::FilterEntry* filter = nullptr;
  for (const auto& f : core::FilterTable)
    if (f.name == argv[4]) filter = &f;
  if (!filter || w < 1 || h < 1) {
    std::fprintf(stderr, "bad size or filter\n");
    return 2;
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    core::Bitmap dst(w, h);
    const auto t0 = std::chrono::steady_clock::now();
    core::ResampleBitmap(src, dst, filter->kernel, filter->support);
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.2f\n", ms[ms.size() / 2]);
  return 0;
}
