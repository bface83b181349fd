// Writes a HEIC grid as phones store their photographs: a picture of the size asked for (a
// photograph given as a PNG or JPEG, or a synthetic one) cut into 512 x 512 tiles, each coded by
// x265 without wavefront rows, as cameras and most encoders other than x265's defaults code them.
//
// Usage: make_heic_grid OUT.heic WIDTH HEIGHT [PICTURE] [QUALITY]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "heic_grid.h"
#include "io/picture_io.h"
#include "synthetic.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT.heic WIDTH HEIGHT [PICTURE] [QUALITY]\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  try {
    orvane::core::Bitmap picture = argc > 4 && std::string(argv[4]) != "-"
                                       ? orvane::io::LoadPicture(argv[4]).image
                                       : orvane::bench::PhotoLike(width, height);
    if (picture.Width() != width || picture.Height() != height) {
      std::fprintf(stderr, "%s is %dx%d, not %dx%d\n", argv[4], picture.Width(), picture.Height(),
                   width, height);
      return 2;
    }
    orvane::testing::HeifOptions options;
    options.quality = argc > 5 ? std::atoi(argv[5]) : 60;
    options.parameters = {{"x265:wpp", "0"}};
    const std::vector<std::uint8_t> grid =
        orvane::testing::EncodeHeicGrid(picture, 512, 512, options);
    if (grid.empty()) {
      std::fprintf(stderr, "x265 refused to code the tiles\n");
      return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(grid.data(), 1, grid.size(), out) != grid.size() || std::fclose(out)) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
