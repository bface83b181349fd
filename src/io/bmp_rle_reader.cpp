// Run-length coded BMPs (RLE8 and RLE4), decoded by us straight into the bitmap. Qt's reader
// decoded them into an 8-bit picture first and then converted it, which for the largest
// picture a kilobyte of runs can describe took gigabytes. The colours follow Qt's reader, which
// read these files before: pixels no run reaches keep the first colour of the table, indexes
// beyond the table are black, and a file whose runs stop early keeps what they drew.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bmp_layout_internal.h"
#include "core/errors.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "reader_internal.h"

namespace orvane::io::detail {

core::Picture ReadRleBmp(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  const core::Picture leave_to_qt;
  BmpLayout layout;
  if (!ReadBmpLayout(data, size, context, layout) ||
      (layout.compression != kBmpRle8 && layout.compression != kBmpRle4) ||
      layout.pixel_offset > size) {
    return leave_to_qt;
  }
  // Run-length rows are stored bottom-up only; a file that says otherwise is damaged (Qt's
  // reader took it, at a gigabyte for a picture of a few hundred bytes).
  if (layout.top_down) {
    throw core::GraphicError(
        msg::CannotReadPicture("BMP", context.path, msg::PictureDataDamaged()));
  }
  const int bits = layout.bits;
  const auto& table = layout.table;  // beyond the file's table: black
  const std::uint32_t pixel_offset = layout.pixel_offset;

  const int w = int(layout.width), h = int(layout.height);
  const DecodeDeadline deadline(context, "BMP");
  core::Bitmap bitmap = core::Bitmap::Uninitialized(w, h);
  for (int y = 0; y < h; ++y) {
    if (y % 256 == 0) deadline.Check();
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) std::memcpy(row + 3 * x, table[0], 3);
  }
  // x across, y up from the bottom row; a run past the row's end draws nothing.
  long long x = 0, y = 0;
  const auto put = [&](int index) {
    if (x < w) std::memcpy(bitmap.ScanLine(h - 1 - int(y)) + 3 * x, table[index], 3);
    ++x;
  };
  // Asked every so many runs: a file of runs that never end a row is as long
  // to read as one that does.
  constexpr unsigned kRunsBetweenChecks = 4096;
  unsigned runs = 0;
  std::size_t p = pixel_offset;
  while (p + 2 <= size && y < h) {
    if (++runs % kRunsBetweenChecks == 0) deadline.Check();
    const int count = data[p], value = data[p + 1];
    p += 2;
    if (count > 0) {
      // A run of one index (RLE8), or of two alternating ones (RLE4).
      const int drawn = int(std::min<long long>(count, std::max<long long>(0, w - x)));
      for (int i = 0; i < drawn; ++i) put(bits == 8 ? value : (i % 2 ? value & 15 : value >> 4));
      x += count - drawn;
    } else if (value == 0) {  // end of row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // move right and up
      if (p + 2 > size) break;
      x += data[p];
      y += data[p + 1];
      p += 2;
    } else {
      // `value` indexes as they are, padded to a whole number of 16-bit words.
      const std::size_t bytes = bits == 8 ? std::size_t(value) : std::size_t(value + 1) / 2;
      if (p + bytes > size || y >= h) break;
      for (int i = 0; i < value; ++i) {
        const std::uint8_t byte = data[p + (bits == 8 ? std::size_t(i) : std::size_t(i / 2))];
        put(bits == 8 ? byte : (i % 2 ? byte & 15 : byte >> 4));
      }
      p += bytes + (bytes & 1);
    }
  }
  core::Picture result;
  result.kind = core::GraphicClass::Bitmap;
  result.image = std::move(bitmap);
  return result;
}

core::Picture ReadBmpFile(const FileBytes& file, const LoadContext& context) {
  core::Picture picture = ReadBmp(file, context);
  if (picture.Empty()) picture = ReadRleBmp(file, context);
  return picture;
}

void CheckBmpHeader(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  if (size < 26) RefusePicture("BMP", context, msg::PictureFileEndsEarly());
  long long width = 0, height = 0;
  if (Le32(data + 14) == 12) {
    // The OS/2 header: 16-bit width and height.
    width = Le16(data + 18);
    height = Le16(data + 20);
  } else {
    width = std::llabs(static_cast<std::int32_t>(Le32(data + 18)));
    height = std::llabs(static_cast<std::int32_t>(Le32(data + 22)));
  }
  CheckDeclaredSize(context, width, height);
}

namespace {

bool IsBmpSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

}  // namespace

// Our readers fill the bitmap from the file; the variants Qt reads (embedded JPEG or PNG, masks
// of scattered bits) pass through its 32-bit image first.
const PictureFormat kBmpFormat{"BMP",          {"bmp", "dib"}, core::GraphicClass::Bitmap,
                               IsBmpSignature, CheckBmpHeader, ReadBmpFile,
                               ReadBmpInPlace, "bmp",          2.4};

}  // namespace orvane::io::detail
