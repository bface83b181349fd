// EXIF orientation: how a camera says its picture is to be turned before it
// is shown, read with libexif from a JPEG's APP1 segment or a PNG's eXIf
// chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::io::detail {

// The eight EXIF values, by what a viewer does to the stored picture.
enum class Orientation {
  Normal = 1,
  MirrorHorizontal = 2,
  Rotate180 = 3,
  MirrorVertical = 4,
  Transpose = 5,   // mirrored about the top-left to bottom-right diagonal
  Rotate90 = 6,    // clockwise
  Transverse = 7,  // mirrored about the other diagonal
  Rotate270 = 8,   // clockwise, that is a quarter turn anticlockwise
};

// True for the orientations whose upright picture has width and height
// swapped.
inline bool SwapsSides(Orientation orientation) { return int(orientation) >= 5; }

// The orientation recorded in an Exif block: "Exif\0\0" followed by a TIFF
// structure. Normal when the block records none. When the block is damaged
// so that no orientation can be read, or the recorded value is not one of the
// eight, returns Normal and sets `problem` to the reason.
Orientation ReadExifOrientation(const std::uint8_t* data, std::size_t size, std::string& problem);

}  // namespace orvane::io::detail
