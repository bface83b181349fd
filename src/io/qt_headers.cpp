// The sizes of pictures read from their headers by us first, before a
// decoder sees the file: Qt's readers (and libraries) take whatever size a
// file declares and allocate it, so a file of a few bytes could ask for
// gigabytes and minutes of decoding. A header we cannot read is a file we do
// not hand over. WebP and TIFF, read by libwebp and libtiff, have the
// same check, which refuses a file before either library parses it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "qt_reader_internal.h"

namespace orvane::io::detail {
namespace {

[[noreturn]] void Refuse(const char* format, const LoadContext& context,
                         const std::string& reason) {
  throw core::GraphicError(core::msg::CannotReadPicture(format, context.path, reason));
}

inline std::uint32_t Le24(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}
inline std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t(p[0] << 8 | p[1]); }
inline std::uint64_t Le64(const std::uint8_t* p) {
  return std::uint64_t(Le32(p)) | std::uint64_t(Le32(p + 4)) << 32;
}
inline std::uint64_t Be64(const std::uint8_t* p) {
  return std::uint64_t(Be32(p)) << 32 | Be32(p + 4);
}

}  // namespace

void CheckWebpHeader(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  // "RIFF", the length, "WEBP", then the first chunk's name and length, and
  // as much of the chunk as holds the size: 10 bytes of a lossy or extended
  // one, 5 of a lossless one (a picture of one colour is not much more).
  const auto holds = [&](std::size_t bytes) {
    if (size < 20 + bytes) Refuse("WebP", context, core::msg::PictureFileEndsEarly());
  };
  holds(0);
  const std::uint8_t* chunk = data + 20;
  long long width = 0, height = 0;
  if (std::memcmp(data + 12, "VP8 ", 4) == 0) {
    holds(10);
    // A lossy key frame: a 3-byte frame tag, the start code, then 14-bit
    // width and height (the top two bits are scaling hints).
    if (chunk[3] != 0x9D || chunk[4] != 0x01 || chunk[5] != 0x2A) {
      Refuse("WebP", context, core::msg::PictureSizeUnknown());
    }
    width = Le16(chunk + 6) & 0x3FFF;
    height = Le16(chunk + 8) & 0x3FFF;
  } else if (std::memcmp(data + 12, "VP8L", 4) == 0) {
    holds(5);
    // Lossless: a signature byte, then width - 1 and height - 1 in 14 bits each.
    if (chunk[0] != 0x2F) Refuse("WebP", context, core::msg::PictureSizeUnknown());
    const std::uint32_t bits = Le32(chunk + 1);
    width = (bits & 0x3FFF) + 1;
    height = ((bits >> 14) & 0x3FFF) + 1;
  } else if (std::memcmp(data + 12, "VP8X", 4) == 0) {
    holds(10);
    // Extended: the canvas, which every frame of the file fills, as
    // width - 1 and height - 1 in 24 bits each after 4 bytes of flags.
    width = Le24(chunk + 4) + 1LL;
    height = Le24(chunk + 7) + 1LL;
  } else {
    Refuse("WebP", context, core::msg::PictureSizeUnknown());
  }
  CheckDeclaredSize(context, width, height);
}

void CheckTiffHeader(const ReadBytesAt& read, std::uint64_t size, const LoadContext& context) {
  std::uint8_t head[16];
  if (size < 8 || !read(0, 8, head)) Refuse("TIFF", context, core::msg::PictureFileEndsEarly());
  const bool little = head[0] == 'I';
  const auto u16 = [&](const std::uint8_t* p) { return little ? Le16(p) : Be16(p); };
  const auto u32 = [&](const std::uint8_t* p) { return little ? Le32(p) : Be32(p); };
  const auto u64 = [&](const std::uint8_t* p) { return little ? Le64(p) : Be64(p); };
  // Classic TIFF: 32-bit offsets, 12-byte entries; BigTIFF: 64-bit offsets,
  // 20-byte entries. The picture is the first directory's.
  const bool big = u16(head + 2) == 43;
  if (big && (size < 16 || !read(0, 16, head)))
    Refuse("TIFF", context, core::msg::PictureFileEndsEarly());
  const std::uint64_t directory = big ? u64(head + 8) : u32(head + 4);
  const std::size_t count_bytes = big ? 8 : 2, entry_bytes = big ? 20 : 12;
  std::uint8_t count_field[8];
  if (directory > size || size - directory < count_bytes ||
      !read(directory, count_bytes, count_field)) {
    Refuse("TIFF", context, core::msg::PictureFileEndsEarly());
  }
  const std::uint64_t count = big ? u64(count_field) : u16(count_field);
  if (count > (size - directory - count_bytes) / entry_bytes) {
    Refuse("TIFF", context, core::msg::PictureFileEndsEarly());
  }
  long long width = -1, height = -1;
  // The entries a block at a time: a BigTIFF directory may be as long as the file.
  constexpr std::uint64_t kBlockEntries = 1024;
  std::vector<std::uint8_t> block(std::size_t(std::min(count, kBlockEntries)) * entry_bytes);
  for (std::uint64_t first = 0; first < count; first += kBlockEntries) {
    const std::size_t n = std::size_t(std::min(kBlockEntries, count - first));
    if (!read(directory + count_bytes + first * entry_bytes, n * entry_bytes, block.data()))
      Refuse("TIFF", context, core::msg::PictureFileEndsEarly());
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* entry = block.data() + i * entry_bytes;
      const std::uint32_t tag = u16(entry);
      if (tag != 256 && tag != 257) continue;
      // A SHORT or LONG (or, in BigTIFF, LONG8) value, stored in the entry.
      const std::uint32_t type = u16(entry + 2);
      const std::uint8_t* value = entry + (big ? 12 : 8);
      long long v = -1;
      if (type == 3) {
        v = u16(value);
      } else if (type == 4) {
        v = u32(value);
      } else if (type == 16 && big) {
        // Far beyond any limit, and still a number the check can multiply.
        v = (long long)std::min<std::uint64_t>(u64(value), 1ULL << 40);
      }
      (tag == 256 ? width : height) = v;
    }
  }
  if (width < 0 || height < 0) Refuse("TIFF", context, core::msg::PictureSizeUnknown());
  CheckDeclaredSize(context, width, height);
}

void CheckTiffHeader(const FileBytes& file, const LoadContext& context) {
  CheckTiffHeader(
      [&](std::uint64_t offset, std::size_t length, std::uint8_t* out) {
        if (offset > file.Size() || file.Size() - offset < length) return false;
        std::memcpy(out, file.Data() + offset, length);
        return true;
      },
      file.Size(), context);
}

void CheckBmpHeader(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  if (size < 26) Refuse("BMP", context, core::msg::PictureFileEndsEarly());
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

}  // namespace orvane::io::detail
