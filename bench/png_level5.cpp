// The yardstick for our PNG writer: rewrites a PNG with libpng at deflate
// level 5, libpng's defaults otherwise (adaptive filters, its strategy and
// buffer sizes), and prints the size of what libpng wrote.
// Usage: png_level5 IN.png OUT.png
#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_level5 IN.png OUT.png\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!in || !out) {
    std::perror("png_level5");
    return 1;
  }
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop out_info = png_create_info_struct(writer);
  // libpng's default error handlers end the program on a damaged file.
  png_init_io(reader, in);
  png_read_png(reader, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color = 0, interlace = 0;
  png_get_IHDR(reader, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
  png_init_io(writer, out);
  png_set_compression_level(writer, 5);
  png_set_IHDR(writer, out_info, width, height, depth, color, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer, out_info);
  png_write_image(writer, png_get_rows(reader, info));
  png_write_end(writer, nullptr);
  const long size = std::ftell(out);
  png_destroy_read_struct(&reader, &info, nullptr);
  png_destroy_write_struct(&writer, &out_info);
  std::fclose(in);
  std::fclose(out);
  std::printf("%ld\n", size);
  return 0;
}
