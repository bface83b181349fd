// The BMP reader for the uncompressed bitmaps programs write: 1, 4 and 8
// bits through a colour table, 16 and 32 bits with the standard or given
// channel masks, 24 bits as they are, rows bottom-up or top-down. 24-bit rows
// are copied unchanged, so our own BMP files read back byte for byte.
// Channel values and alpha follow the arithmetic of Qt's reader, which read
// these files before. The headers are read here for the run-length reader
// too; OS/2, JPEG- or PNG-holding and otherwise unusual files are left to
// Qt's reader. One of ours whose pixel data falls short is refused, where
// Qt's reader would have shown the missing rows black.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "bmp_layout_internal.h"
#include "core/errors.h"
#include "core/messages.h"
#include "file_pieces_internal.h"
#include "reader_internal.h"
#include "runtime/unique_fd.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

// Whether the file of `size` bytes holds every row's pixels (the last row's
// padding may be missing).
bool HoldsEveryRow(const BmpLayout& layout, std::size_t size) {
  return layout.pixel_offset <= size && size - layout.pixel_offset >= layout.last_row_bytes &&
         (size - layout.pixel_offset - layout.last_row_bytes) / layout.row_bytes >=
             std::size_t(layout.height - 1);
}

core::Picture BitmapPicture(UprightPicture& picture) {
  core::Picture result;
  result.kind = core::GraphicClass::Bitmap;
  result.image = picture.Take();
  return result;
}

}  // namespace

bool ReadBmpLayout(const std::uint8_t* data, std::size_t size, const LoadContext& context,
                   BmpLayout& layout) {
  if (size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t pixel_offset = Le32(data + 10);
  const std::uint32_t header_size = Le32(data + 14);
  if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
      header_size != 124) {
    return false;
  }
  if (size < 14 + std::size_t(header_size)) return false;
  const std::uint8_t* info = data + 14;
  const long long width = std::int32_t(Le32(info + 4));
  const long long signed_height = std::int32_t(Le32(info + 8));
  const long long height = signed_height < 0 ? -signed_height : signed_height;
  const std::uint32_t planes = Le16(info + 12);
  const int bits = int(Le16(info + 14));
  const std::uint32_t compression = Le32(info + 16);
  std::uint32_t colors_used = Le32(info + 32);
  if (width > 0 && height > 0) CheckDeclaredSize(context, width, height);
  if (width <= 0 || height <= 0 || planes != 1) return false;

  BmpChannel& red = layout.red;
  BmpChannel& green = layout.green;
  BmpChannel& blue = layout.blue;
  BmpChannel& alpha = layout.alpha;
  bool palette = false;
  if (compression == kBmpRgb) {
    switch (bits) {
      case 1:
      case 4:
      case 8:
        palette = true;
        break;
      case 16:
        red.Set(0x7C00);
        green.Set(0x03E0);
        blue.Set(0x001F);
        break;
      case 24:
        break;
      case 32:
        red.Set(0xFF0000);
        green.Set(0x00FF00);
        blue.Set(0x0000FF);
        break;
      default:
        return false;
    }
  } else if (compression == kBmpBitfields && (bits == 16 || bits == 32)) {
    // The masks follow a 40-byte header; longer headers hold them inside.
    const std::size_t at = 14 + 40;
    if (size < at + 12) return false;
    if (!red.Set(Le32(data + at)) || !green.Set(Le32(data + at + 4)) ||
        !blue.Set(Le32(data + at + 8))) {
      return false;
    }
    if (header_size >= 56 && !alpha.Set(Le32(data + at + 12))) return false;
  } else if ((compression == kBmpRle8 && bits == 8) || (compression == kBmpRle4 && bits == 4)) {
    palette = true;
  } else {
    return false;
  }

  // The colour table: after the header (and a 40-byte header's masks).
  if (palette) {
    if (colors_used == 0 || colors_used > (1u << bits)) colors_used = 1u << bits;
    const std::size_t at = 14 + std::size_t(header_size);
    if (size < at + std::size_t(colors_used) * 4 || at + colors_used * 4 > pixel_offset) {
      return false;
    }
    layout.table_size = int(colors_used);
    for (int i = 0; i < layout.table_size; ++i) {
      const std::uint8_t* entry = data + at + std::size_t(i) * 4;
      layout.table[i][0] = entry[0];
      layout.table[i][1] = entry[1];
      layout.table[i][2] = entry[2];
    }
  }
  layout.width = width;
  layout.height = height;
  layout.top_down = signed_height < 0;
  layout.bits = bits;
  layout.compression = compression;
  layout.palette = palette;
  layout.pixel_offset = pixel_offset;
  layout.row_bytes = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
  layout.last_row_bytes = (std::size_t(width) * std::size_t(bits) + 7) / 8;
  return true;
}

core::Picture ReadBmp(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  BmpLayout layout;
  // Run-length files are ReadRleBmp's.
  if (!ReadBmpLayout(data, size, context, layout) ||
      (layout.compression != kBmpRgb && layout.compression != kBmpBitfields)) {
    return core::Picture();
  }
  if (!HoldsEveryRow(layout, size)) {
    throw core::GraphicError(
        core::msg::CannotReadPicture("BMP", context.path, core::msg::PictureFileEndsEarly()));
  }
  const long long width = layout.width;
  const long long height = layout.height;
  const bool top_down = layout.top_down;
  const int bits = layout.bits;
  const bool palette = layout.palette;
  const BmpChannel& red = layout.red;
  const BmpChannel& green = layout.green;
  const BmpChannel& blue = layout.blue;
  const BmpChannel& alpha = layout.alpha;
  const auto& table = layout.table;
  const int table_size = layout.table_size;
  const std::uint32_t pixel_offset = layout.pixel_offset;
  const std::size_t row_bytes = layout.row_bytes;

  UprightPicture picture(int(width), int(height), Orientation::Normal, nullptr);
  RowWriter writer(picture);
  const int w = int(width);
  for (int y = 0; y < int(height); ++y) {
    const std::uint8_t* in =
        data + pixel_offset + row_bytes * std::size_t(top_down ? y : height - 1 - y);
    std::uint8_t* out = writer.Begin(y, 1)[0];
    if (bits == 24) {
      std::memcpy(out, in, std::size_t(w) * 3);
    } else if (palette) {
      const int per_byte = 8 / bits;
      const int mask = (1 << bits) - 1;
      for (int x = 0; x < w; ++x, out += 3) {
        const int shift = 8 - bits * (x % per_byte + 1);
        const int index = (in[x / per_byte] >> shift) & mask;
        if (index < table_size) {
          std::memcpy(out, table[index], 3);
        } else {
          out[0] = out[1] = out[2] = 0;
        }
      }
    } else {
      const int step = bits / 8;
      for (int x = 0; x < w; ++x, in += step, out += 3) {
        const std::uint32_t p = bits == 16 ? Le16(in) : Le32(in);
        const int b = blue.Value(p), g = green.Value(p), r = red.Value(p);
        if (alpha.mask == 0) {
          out[0] = std::uint8_t(b);
          out[1] = std::uint8_t(g);
          out[2] = std::uint8_t(r);
        } else {
          const int a = alpha.Value(p);
          out[0] = std::uint8_t(OverWhite(b, a));
          out[1] = std::uint8_t(OverWhite(g, a));
          out[2] = std::uint8_t(OverWhite(r, a));
        }
      }
    }
    writer.End(1);
  }
  return BitmapPicture(picture);
}

core::Picture ReadBmpInPlace(const std::string& path, const LoadContext& context) {
  const runtime::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // The headers, with room for the largest and its masks.
  std::uint8_t head[14 + 124 + 16];
  const std::size_t size = std::size_t(info.st_size);
  const std::size_t head_size = std::min(size, sizeof head);
  if (pread(fd.Get(), head, head_size, 0) != ssize_t(head_size)) return {};
  BmpLayout layout;
  if (!ReadBmpLayout(head, head_size, context, layout) || layout.bits != 24 ||
      !HoldsEveryRow(layout, size)) {
    return {};
  }
  const int height = int(layout.height);
  UprightPicture picture(int(layout.width), height, Orientation::Normal, nullptr);
  RowWriter writer(picture);
  std::uint8_t* const* rows = writer.Begin(0, height);
  // Each row of the file straight into its place, its padding into a scrap;
  // the last row's padding is not read, since it may be missing.
  std::uint8_t padding[3];
  const std::size_t pixels = layout.last_row_bytes;
  std::vector<iovec> pieces;
  pieces.reserve(std::size_t(height) * 2);
  for (int i = 0; i < height; ++i) {
    pieces.push_back({rows[layout.top_down ? i : height - 1 - i], pixels});
    if (i + 1 < height && layout.row_bytes > pixels) {
      pieces.push_back({padding, layout.row_bytes - pixels});
    }
  }
  // A file that shrank since it was measured goes the ordinary way, which
  // then says what is wrong with it.
  if (!ReadPiecesAt(fd.Get(), pieces, off_t(layout.pixel_offset))) return {};
  writer.End(height);
  return BitmapPicture(picture);
}

}  // namespace orvane::io::detail
