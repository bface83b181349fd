// filters_time PPM warp|sharpen STRENGTH RUNS: times one filter on a picture
// in-process and prints the median in milliseconds (compare-filters races it
// against a whole-process peer). filters_time --synthetic OUT.ppm W H writes
// the synthetic stand-in picture instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/sharpen.h"
#include "ppm.h"
#include "synthetic.h"

int main(int argc, char** argv) {
  using namespace orvane;
  if (argc == 5 && std::string(argv[1]) == "--synthetic") {
    bench::WritePpm(argv[2], bench::PhotoLike(std::atoi(argv[3]), std::atoi(argv[4])));
    return 0;
  }
  const std::string filter = argc == 5 ? argv[2] : "";
  if (filter != "warp" && filter != "sharpen") {
    std::fprintf(stderr,
                 "usage: filters_time PPM warp|sharpen STRENGTH RUNS\n"
                 "       filters_time --synthetic OUT.ppm WIDTH HEIGHT\n");
    return 2;
  }
  core::Bitmap src = bench::ReadPpm(argv[1]);
  const int strength = std::atoi(argv[3]);
  const int runs = std::max(1, std::atoi(argv[4]));
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    core::Bitmap dst;
    const auto t0 = std::chrono::steady_clock::now();
    if (filter == "warp")
      core::WarpSharpBitmap(src, dst, strength, 3, strength, -0.6f);
    else
      core::SharpenBitmap(src, dst, 19, strength, true, false);
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.2f\n", ms[ms.size() / 2]);
  return 0;
}
