// A picture format as one unit: everything the loader needs to know of a format, exported by the
// file that reads it, and the list of them. Adding a format is writing its reader and its record
// and listing the record in kPictureFormats (picture_io.cpp); nothing else learns of it.
//
// The loader, not the reader, holds every load to its limits: it refuses a load whose time
// budget is already spent before the reader starts, hands the reader a LoadContext that carries
// the pixel, side and memory limits and the deadline, and CheckDeclaredSize (which every reader
// calls with the size its header declares, before it takes pixel memory) applies them all,
// the memory estimate included, from the record's peak.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/picture.h"
#include "reader_internal.h"

namespace orvane::io::detail {

struct PictureFormat {
  // The format's name in messages ("JPEG", "HEIF"), and what a file whose signature is of this
  // format is said to hold.
  const char* name;
  // The file name extensions that choose it, lower case, without the dot; unused ones null.
  std::array<const char*, 4> extensions;
  core::GraphicClass kind;
  // Whether the file's first `size` bytes are of this format. The loader refuses a file whose
  // content is of another format than its extension names rather than have a reader guess.
  bool (*signature)(const std::uint8_t* data, std::size_t size);
  // Reads the size the header declares and calls CheckDeclaredSize, before any decoder sees the
  // file; null when the reader does so itself. Every format Qt may read needs one: Qt allocates
  // whatever a file declares.
  void (*check_header)(const FileBytes& file, const LoadContext& context) = nullptr;
  // Decodes the file; an empty picture leaves it to Qt's reader of `qt_format`. Null: Qt reads
  // every file of the format.
  core::Picture (*read)(const FileBytes& file, const LoadContext& context) = nullptr;
  // Decodes straight from the file at `path` without holding the file in memory first; an empty
  // picture leaves the file to `read`. Null: always `read`.
  core::Picture (*read_in_place)(const std::string& path, const LoadContext& context) = nullptr;
  // Qt's name for the format, for what `read` leaves; null when Qt reads none of it.
  const char* qt_format = nullptr;
  // The most a load of this format takes at once, as a multiple of its picture at 24 bits a
  // pixel (the bitmap it becomes): measured on the largest pictures, with the library's own
  // buffers beside ours. The loader's memory estimate is this times the declared picture.
  double peak_per_picture = 1.1;
};

extern const PictureFormat kBmpFormat;
extern const PictureFormat kIconFormat;
extern const PictureFormat kJpegFormat;
extern const PictureFormat kGifFormat;
extern const PictureFormat kPngFormat;
extern const PictureFormat kHeifFormat;
extern const PictureFormat kAvifFormat;
extern const PictureFormat kJxlFormat;
extern const PictureFormat kWebpFormat;
extern const PictureFormat kTiffFormat;

// True for an ISO base media file whose file-type box names a HEIF brand (HEVC, AV1 or any
// codec); both the HEIF and the AVIF record take any such file.
bool IsHeifSignature(const std::uint8_t* data, std::size_t size);

}  // namespace orvane::io::detail
