// The BMP reader for the uncompressed bitmaps programs write: 1, 4 and 8
// bits through a colour table, 16 and 32 bits with the standard or given
// channel masks, 24 bits as they are, rows bottom-up or top-down, under
// Windows' headers or OS/2's. 24-bit rows are copied unchanged, so our own
// BMP files read back byte for byte. A channel of fewer (or more) than 8 bits
// is scaled to the full 0..255, rounded, so that its largest value is white.
// The headers are read here for the run-length reader too; JPEG- or
// PNG-holding and otherwise unusual files are left to Qt's reader. One of
// ours whose pixel data falls short is refused, where Qt's reader would have
// shown the missing rows black (or, for an OS/2 file, taken a picture's
// memory first).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "bmp_layout_internal.h"
#include "core/errors.h"
#include "core/messages.h"
#include "file_pieces_internal.h"
#include "messages.h"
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
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t pixel_offset = Le32(data + 10);
  const std::uint32_t header_size = Le32(data + 14);
  // Windows' headers, OS/2 1.x's (12 bytes: 16-bit sizes, 3-byte colour
  // table entries) and OS/2 2.x's (16 or 64 bytes, laid out as Windows'
  // 40-byte header as far as they go).
  const bool os2_core = header_size == 12;
  const bool os2 = os2_core || header_size == 16 || header_size == 64;
  if (!os2 && header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
      header_size != 124) {
    return false;
  }
  if (size < 14 + std::size_t(header_size)) return false;
  const std::uint8_t* info = data + 14;
  long long width = 0, signed_height = 0;
  std::uint32_t planes = 0, compression = kBmpRgb, colors_used = 0;
  int bits = 0;
  if (os2_core) {
    width = Le16(info + 4);
    signed_height = Le16(info + 6);
    planes = Le16(info + 8);
    bits = int(Le16(info + 10));
  } else {
    width = std::int32_t(Le32(info + 4));
    signed_height = std::int32_t(Le32(info + 8));
    planes = Le16(info + 12);
    bits = int(Le16(info + 14));
    if (header_size >= 20) compression = Le32(info + 16);
    if (header_size >= 36) colors_used = Le32(info + 32);
  }
  const long long height = signed_height < 0 ? -signed_height : signed_height;
  if (width > 0 && height > 0) CheckDeclaredSize(context, width, height);
  if (width <= 0 || height <= 0 || planes != 1) return false;
  // OS/2 2.x numbers its own compressions from 3 (Huffman, RLE24), which
  // are left to Qt's reader.
  if (os2 && compression > kBmpRle4) return false;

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
        if (os2) return false;
        red.Set(0x7C00);
        green.Set(0x03E0);
        blue.Set(0x001F);
        break;
      case 24:
        break;
      case 32:
        if (os2) return false;
        red.Set(0xFF0000);
        green.Set(0x00FF00);
        blue.Set(0x0000FF);
        break;
      default:
        return false;
    }
  } else if ((compression == kBmpBitfields || compression == kBmpAlphaBitfields) &&
             (bits == 16 || bits == 32)) {
    // The masks follow a 40-byte header, alpha's too when the compression
    // names it; longer headers hold them inside.
    const std::size_t at = 14 + 40;
    const bool with_alpha = header_size >= 56 || compression == kBmpAlphaBitfields;
    if (size < at + (with_alpha ? 16 : 12)) return false;
    if (!red.Set(Le32(data + at)) || !green.Set(Le32(data + at + 4)) ||
        !blue.Set(Le32(data + at + 8))) {
      return false;
    }
    if (with_alpha && !alpha.Set(Le32(data + at + 12))) return false;
  } else if ((compression == kBmpRle8 && bits == 8) || (compression == kBmpRle4 && bits == 4)) {
    palette = true;
  } else {
    return false;
  }

  // The colour table: after the header (and a 40-byte header's masks), of
  // 4-byte entries, or 3-byte ones under OS/2 1.x's header. OS/2 1.x files
  // give no count: the table is as long as the room before the pixels, up
  // to the depth's number of colours.
  if (palette) {
    const std::size_t entry_bytes = os2_core ? 3 : 4;
    const std::size_t at = 14 + std::size_t(header_size);
    if (os2_core) {
      colors_used = pixel_offset > at ? std::uint32_t((pixel_offset - at) / entry_bytes) : 0;
    }
    if (colors_used == 0 || colors_used > (1u << bits)) colors_used = 1u << bits;
    if (size < at + std::size_t(colors_used) * entry_bytes ||
        at + colors_used * entry_bytes > pixel_offset) {
      return false;
    }
    layout.table_size = int(colors_used);
    for (int i = 0; i < layout.table_size; ++i) {
      const std::uint8_t* entry = data + at + std::size_t(i) * entry_bytes;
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
      (layout.compression != kBmpRgb && layout.compression != kBmpBitfields &&
       layout.compression != kBmpAlphaBitfields)) {
    return core::Picture();
  }
  if (!HoldsEveryRow(layout, size)) {
    throw core::GraphicError(
        msg::CannotReadPicture("BMP", context.path, msg::PictureFileEndsEarly()));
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
  const DecodeDeadline deadline(context, "BMP");
  const int w = int(width);
  for (int y = 0; y < int(height); ++y) {
    deadline.Check();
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
  struct stat info {};
  const runtime::UniqueFd fd = OpenPictureFile(path, info);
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
