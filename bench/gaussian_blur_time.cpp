// gaussian_blur_time PPM RUNS: times the in-process GBlur (radius 15) of a picture and
// prints the median in milliseconds, for compare-blur.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/gaussian_blur.h"
#include "ppm.h"

int main(int argc, char** argv) {
  using namespace orvane;
  if (argc != 3) {
    std::fprintf(stderr, "usage: gaussian_blur_time PPM RUNS\n");
    return 2;
  }
  const core::Bitmap src = bench::ReadPpm(argv[1]);
  const int runs = std::max(1, std::atoi(argv[2]));
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    core::Bitmap b = src;
    const auto t0 = std::chrono::steady_clock::now();
    core::GBlur(b, 15);
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.2f\n", ms[ms.size() / 2]);
  return 0;
}
