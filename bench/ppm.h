// Reading and writing binary PPM (P6) files for the benchmark tools: the peers
// we race read the same file, so decoding costs are out of the comparison.
#pragma once

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/bitmap.h"

namespace orvane::bench {

inline core::Bitmap ReadPpm(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  // The header: "P6", then width, height and maximum value, with "#"
  // comments (vips writes one) allowed between the fields.
  auto field = [f]() {
    int c = std::fgetc(f);
    while (c == '#' || std::isspace(c)) {
      if (c == '#')
        while (c != '\n' && c != EOF) c = std::fgetc(f);
      c = std::fgetc(f);
    }
    std::ungetc(c, f);
    int v = -1;
    return std::fscanf(f, "%d", &v) == 1 ? v : -1;
  };
  int w = 0, h = 0, maxval = 0;
  const bool magic = std::fgetc(f) == 'P' && std::fgetc(f) == '6';
  if (magic) {
    w = field();
    h = field();
    maxval = field();
  }
  if (!magic || maxval != 255 || w <= 0 || h <= 0) {
    std::fclose(f);
    throw std::runtime_error(path + ": not an 8-bit binary PPM");
  }
  std::fgetc(f);
  core::Bitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.ScanLine(y);
    if (std::fread(row, 3, std::size_t(w), f) != std::size_t(w)) {
      std::fclose(f);
      throw std::runtime_error(path + ": truncated");
    }
    for (int x = 0; x < w; ++x) std::swap(row[x * 3], row[x * 3 + 2]);  // RGB -> BGR
  }
  std::fclose(f);
  return b;
}

inline void WritePpm(const std::string& path, const core::Bitmap& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  std::fprintf(f, "P6\n%d %d\n255\n", b.Width(), b.Height());
  std::string row(b.Stride(), '\0');
  bool ok = true;
  for (int y = 0; y < b.Height() && ok; ++y) {
    const std::uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {  // BGR -> RGB
      row[x * 3] = char(p[x * 3 + 2]);
      row[x * 3 + 1] = char(p[x * 3 + 1]);
      row[x * 3 + 2] = char(p[x * 3]);
    }
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error(path + ": write failed");
}

}  // namespace orvane::bench
