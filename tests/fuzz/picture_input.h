// How an input of the picture loader's fuzz target is laid out; the target and the seed maker
// both follow it. The first byte says what the rest is: a file of one of the formats we read
// (loaded by its extension, as the program loads it), or an EXIF block or an ICC profile for
// the metadata readers, which a mutated picture rarely reaches past its format's own checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::fuzz {

enum class PictureInput : std::uint8_t {
  Bmp,
  Icon,
  Jpeg,
  Gif,
  Png,
  WebP,
  Tiff,
  ExifBlock,   // rest: a JPEG's APP1 payload, "Exif\0\0" and the TIFF structure
  IccProfile,  // rest: one byte choosing the pixel model, then the profile
  Heic,
  Avif,
  Jxl,
};
inline constexpr int kPictureInputCount = 12;

// The file name extension of the file inputs; null for the metadata blocks.
inline const char* InputExtension(PictureInput input) {
  constexpr const char* kExtensions[kPictureInputCount] = {
      "bmp", "ico", "jpg", "gif", "png", "webp", "tif", nullptr, nullptr, "heic", "avif", "jxl"};
  return kExtensions[int(input)];
}

// The first byte: its value modulo the number of inputs is the input; the next digit in that
// base, when odd, turns the loader's automatic orientation off.
inline PictureInput InputOf(std::uint8_t first) { return PictureInput(first % kPictureInputCount); }
inline bool AutoOrientOf(std::uint8_t first) { return (first / kPictureInputCount) % 2 == 0; }
inline std::uint8_t FirstByte(PictureInput input, bool auto_orient) {
  return std::uint8_t(int(input) + (auto_orient ? 0 : kPictureInputCount));
}

}  // namespace orvane::fuzz
