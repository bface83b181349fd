// Embedded ICC profiles: pixels described by a profile converted to sRGB
// with Little CMS 2 as they are decoded, so that a photograph tagged with
// Display P3, Adobe RGB or ProPhoto shows its own colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvane::io::detail {

// Profiles beyond this size are refused before Little CMS reads them (the
// largest printer profiles stay well below it).
constexpr std::size_t kMaxProfileBytes = std::size_t(16) << 20;

// The memory Little CMS may hold for one converter: the profile read into
// its tables, the transform, and the optimised pipeline. The largest
// printer profiles need a few megabytes; a profile whose tables would take
// more (a 255-point grid of 15 channels asks for 497 MB) is refused before
// the allocation happens.
constexpr std::size_t kMaxProfileMemory = std::size_t(64) << 20;

// What the pixels of a file are, before conversion.
enum class PixelModel { Gray, Rgb, Cmyk, InvertedCmyk };

class ColorConverter {
 public:
  // The converter for pixels of `model` described by the profile. Gray and
  // Rgb pixels arrive as blue, green, red rows (a grey picture's channels
  // equal); a grey profile reads one of them, an RGB profile all three. CMYK
  // pixels arrive as four bytes, InvertedCmyk with every value inverted as
  // Adobe's applications store it.
  //
  // Returns nullptr with `problem` empty when nothing needs converting: the
  // profile is sRGB, or close enough that no 8-bit value would move by more
  // than one level (every variant of the sRGB profile in use). Returns
  // nullptr with `problem` set when the profile cannot be used: unreadable,
  // too large, or for pixels of another model.
  //
  // The rendering intent is perceptual where the profile carries a perceptual
  // table, otherwise relative colorimetric with black-point compensation
  // (the only choice a matrix-shaper profile such as Adobe RGB, Display P3 or
  // ProPhoto offers).
  static std::unique_ptr<ColorConverter> Create(const std::uint8_t* icc, std::size_t size,
                                                PixelModel model, std::string& problem);
  ~ColorConverter();
  ColorConverter(const ColorConverter&) = delete;
  ColorConverter& operator=(const ColorConverter&) = delete;

  // Gray and Rgb models: converts `count` pixels of blue, green, red in
  // place. Safe to call from several threads at once.
  void ConvertBgr(std::uint8_t* pixels, std::size_t count) const;
  // Cmyk models: converts `count` four-byte pixels into blue, green, red.
  void ConvertCmyk(const std::uint8_t* cmyk, std::uint8_t* bgr, std::size_t count) const;

  // Little CMS's memory for this converter (defined where it is used).
  struct Memory;

 private:
  ColorConverter();
  std::unique_ptr<Memory> memory_;  // the memory account, and the context charged to it
  void* transform_ = nullptr;       // cmsHTRANSFORM
};

}  // namespace orvane::io::detail
