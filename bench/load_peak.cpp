// Loads one picture file as the programs do and prints its size, the time the load took and
// the process's peak resident memory against the picture's own 24-bit size: the figure that
// must stay within 1.1 for a picture at the size limit. bench/load-peak runs it over files.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "io/picture_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_peak PICTURE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  long long width = 0, height = 0;
  try {
    const orvane::core::Picture picture = orvane::io::LoadPicture(argv[1]);
    width = picture.image.Width();
    height = picture.image.Height();
  } catch (const std::exception& e) {
    std::printf("%s: %s\n", argv[1], e.what());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak_mib = double(usage.ru_maxrss) / 1024;
  const double picture_mib = double(width * height * 3) / (1024 * 1024);
  std::printf("%s: %lld x %lld, %.2f s, peak %.1f MiB, picture %.1f MiB, ratio %.3f\n", argv[1],
              width, height, seconds, peak_mib, picture_mib,
              picture_mib > 0 ? peak_mib / picture_mib : 0.0);
  return width > 0 ? 0 : 1;
}
