// What the picture readers share: the file's bytes, the options and warnings
// of one load, the size check every reader makes before it takes pixel
// memory, and the entry of each of our own readers.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/picture.h"
#include "picture_io.h"
#include "runtime/large_block.h"
#include "runtime/unique_fd.h"

namespace orvane::io::detail {

class ColorConverter;

// The longest picture file we read: the largest picture we open (kMaxSourcePixels) stored raw
// at 16 bits a sample with alpha. Asked before a byte is read, so a file that says nothing
// about its picture until it has been read whole cannot make us take more.
constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t(kMaxSourcePixels) * 8;

// Opens a picture file for reading and fills `info` with its status. Throws core::FileError
// naming the file when it cannot be opened, is not a regular file (a FIFO, a device, a socket,
// a folder) or is longer than kMaxPictureFileBytes; never waits on the file.
runtime::UniqueFd OpenPictureFile(const std::string& path, struct stat& info);

// A whole file in memory. The bytes are not cleared before reading; a file
// is read once and whole, the way every reader here wants it. A large file
// lies in huge pages: a camera's 15 MB photograph costs 8 page faults
// instead of nearly 4000.
class FileBytes {
 public:
  // Throws core::FileError when the file cannot be opened or read.
  static FileBytes Read(const std::string& path);
  // A copy of the given bytes (tests build files in memory).
  static FileBytes Copy(const void* data, std::size_t size);

  const std::uint8_t* Data() const { return data_.Data(); }
  std::size_t Size() const { return size_; }

 private:
  runtime::ScratchBlock data_;
  std::size_t size_ = 0;
};

// Copies `length` bytes of a file from `offset` to `out`; false when the
// file ends first or cannot be read.
using ReadBytesAt =
    std::function<bool(std::uint64_t offset, std::size_t length, std::uint8_t* out)>;

// One load: the file name for messages, the options, where warnings go.
struct LoadContext {
  std::string path;
  LoadOptions options;
  std::vector<std::string>* warnings = nullptr;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // What a load of this format takes at once, as a multiple of its picture at 24 bits (the
  // format's peak_per_picture), and the most the load may take in bytes, 0 for no limit: the
  // loader sets both, and CheckDeclaredSize refuses a picture whose estimate is over the limit.
  double peak_per_picture = 1.1;
  std::uint64_t memory_limit = 0;

  // When the decoding must have finished (options.time_budget after the
  // start); time_point::max() when there is no limit.
  std::chrono::steady_clock::time_point Deadline() const {
    using std::chrono::steady_clock;
    constexpr auto kNoLimitBeyond = std::chrono::hours(24 * 365);
    if (options.time_budget.count() <= 0 || options.time_budget > kNoLimitBeyond)
      return steady_clock::time_point::max();
    return started + options.time_budget;
  }

  void Warn(std::string text) const {
    if (warnings) warnings->push_back(std::move(text));
  }
};

// Unsigned integers stored in a file, little- and big-endian.
inline std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8); }
inline std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t(p[0] << 8 | p[1]); }
inline std::uint32_t Le24(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}
inline std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
inline std::uint64_t Le64(const std::uint8_t* p) {
  return std::uint64_t(Le32(p)) | std::uint64_t(Le32(p + 4)) << 32;
}
inline std::uint64_t Be64(const std::uint8_t* p) {
  return std::uint64_t(Be32(p)) << 32 | Be32(p + 4);
}

// A colour channel x with alpha a (both 0..255) composed over white, with
// the rounding of Qt's painter, which composed our pictures before:
// x * a / 255 rounded its way, plus the white that shows through.
inline int OverWhite(int x, int a) {
  const int t = x * a;
  return ((t + (t >> 8) + 0x80) >> 8) + 255 - a;
}

// A classic or big TIFF's signature, in either byte order, at the start of
// `size` bytes.
inline bool IsTiffSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 4 &&
         ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
          (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43)));
}

// Throws core::GraphicError naming the size when a declared picture is larger
// than the load's max_pixels, kMaxSourcePixels or kMaxSourceSide, and
// (msg::PictureNeedsMoreMemoryThanAllowed) when its memory estimate is over the load's memory
// limit. Every reader calls it with the size its header declares before it (or
// the library under it) takes pixel memory. (Each reader refuses a picture without pixels as a
// damaged file.)
void CheckDeclaredSize(const LoadContext& context, long long width, long long height);
// The same for a variant of the format whose peak is not the format's (a JPEG XL picture with
// alpha), as a multiple of its picture at 24 bits.
void CheckDeclaredSize(const LoadContext& context, long long width, long long height,
                       double peak_per_picture);

// The bytes a load of a width x height picture is estimated to take at its peak.
std::uint64_t EstimatedLoadBytes(long long width, long long height, double peak_per_picture);

// Throws core::GraphicError (msg::CannotReadPicture of `format`, naming the load's file, with
// `reason`).
[[noreturn]] void RefusePicture(const char* format, const LoadContext& context,
                                const std::string& reason);

// The reason inside CannotReadPicture for a decode that ran past the load's
// time budget, which names the budget in whole seconds.
std::string TimeBudgetReason(const LoadContext& context);

// The most a reader (or a library under it) may take at once beside the
// picture for a block whose size comes from the file: a row of samples, a
// strip, a tile, a frame's worth of a decoder's own. Far above what any real
// file needs, far below what a header of a few bytes could otherwise make a
// reader take (and clear) before the first pixel is read.
constexpr std::size_t kMaxReaderBlock = std::size_t(64) << 20;

// Throws core::GraphicError (msg::CannotReadPicture of `format`, with
// msg::PictureNeedsTooMuchMemory) when a block of `bytes` is more than
// kMaxReaderBlock; asked before the block is taken.
void CheckReaderBlock(const LoadContext& context, const char* format, std::uint64_t bytes);

// The load's time budget as a reader checks it between rows, tiles, bands or
// frames: Check throws core::GraphicError (msg::CannotReadPicture of
// `format`, with TimeBudgetReason) once the deadline has passed. The one
// place every reader asks; libjpeg's progress monitor asks the same deadline.
class DecodeDeadline {
 public:
  DecodeDeadline(const LoadContext& context, const char* format)
      : context_(context), format_(format), deadline_(context.Deadline()) {}
  bool Passed() const { return std::chrono::steady_clock::now() > deadline_; }
  void Check() const {
    if (Passed()) Fail();
  }
  [[noreturn]] void Fail() const;

 private:
  const LoadContext& context_;
  const char* format_;
  std::chrono::steady_clock::time_point deadline_;
};

// The size checks that run before a decoder (Qt's, libwebp, libtiff) sees a
// file, from the format's header: throw core::GraphicError as CheckDeclaredSize does for a
// picture too large, and (msg::CannotReadPicture) when the header is cut
// short or of a kind whose size we cannot read cheaply.
void CheckWebpHeader(const FileBytes& file, const LoadContext& context);
void CheckTiffHeader(const FileBytes& file, const LoadContext& context);
// The same for a TIFF file of `size` bytes read piece by piece.
void CheckTiffHeader(const ReadBytesAt& read, std::uint64_t size, const LoadContext& context);
void CheckBmpHeader(const FileBytes& file, const LoadContext& context);

// Our own readers. Each decodes straight into the 24-bit bitmap, composing
// transparency over white, and throws core::GraphicError
// (msg::CannotReadPicture) for a damaged or truncated file.
core::Picture ReadJpeg(const FileBytes& file, const LoadContext& context);
core::Picture ReadPng(const FileBytes& file, const LoadContext& context);
core::Picture ReadGif(const FileBytes& file, const LoadContext& context);
// Uncompressed BMPs of 1, 4, 8, 16, 24 and 32 bits, under Windows' headers or
// OS/2's. Returns an empty picture (kind None) for the variants it leaves to
// others: RLE (ReadRleBmp), embedded JPEG or PNG, masks of scattered bits.
core::Picture ReadBmp(const FileBytes& file, const LoadContext& context);
// HEIF files of either codec, HEIC (HEVC) and AVIF (AV1), through libheif:
// the primary image only, its own rotation, mirror and crop applied.
core::Picture ReadHeif(const FileBytes& file, const LoadContext& context);
// The primary image of a HEIF file decoded by our own code over libde265 when it is an HEVC
// image or a grid of HEVC tiles of 8-bit samples without alpha or a clean aperture: each tile
// straight into the upright bitmap, tiles side by side on every core, the load's time budget
// checked between tiles. `width` x `height` is the upright size libheif reports for the
// primary image, `color` the conversion to sRGB or null; `format` names the format in
// messages. Returns an empty picture (kind None) for what it leaves to libheif. Throws
// core::GraphicError (msg::CannotReadPicture) for a damaged or cut file, a grid without all of
// its tiles, or a decode past the time budget.
core::Picture ReadHevcImage(const FileBytes& file, const LoadContext& context,
                            const std::string& format, int width, int height,
                            const ColorConverter* color);
// Gives libheif an HEVC decoder that uses every core; called once, before
// the first HEIF file is read.
void RegisterHevcDecoder();
// JPEG XL, bare codestream or container, through libjxl: the first frame.
core::Picture ReadJxl(const FileBytes& file, const LoadContext& context);
// WebP through libwebp: the first frame, on the canvas of an animation.
core::Picture ReadWebp(const FileBytes& file, const LoadContext& context);
// TIFF through libtiff: the first directory's picture, its orientation tag
// applied when the options ask for it.
core::Picture ReadTiff(const FileBytes& file, const LoadContext& context);
// The same read from the file at `path` as it is decoded, with CheckTiffHeader
// first, so that an uncompressed file, as large as its picture, is not held
// in memory beside it. Throws OpenPictureFile's errors; returns an empty
// picture for a file without a TIFF signature: the ordinary way then reads
// it or says what it is.
core::Picture ReadTiffInPlace(const std::string& path, const LoadContext& context);
// RLE8 and RLE4 BMPs; an empty picture for any other kind.
core::Picture ReadRleBmp(const FileBytes& file, const LoadContext& context);
// ReadBmp, then ReadRleBmp for what it leaves; empty for what both leave to
// Qt's reader (embedded JPEG or PNG, masks of scattered bits, OS/2's own
// compressions).
core::Picture ReadBmpFile(const FileBytes& file, const LoadContext& context);
// The commonest BMP, 24 bits uncompressed and whole, read from the file at
// `path` with its rows going straight into the bitmap. Returns an empty
// picture for any other file, or when the file cannot be read so: ReadBmp
// then reads it and says what is wrong. Throws OpenPictureFile's errors,
// and ReadBmp's for a picture declared too large.
core::Picture ReadBmpInPlace(const std::string& path, const LoadContext& context);

}  // namespace orvane::io::detail
