// The limits every part of Orvane holds a picture to, in one place: the window's size boxes, the
// command line's options, the readers and the job all ask here.
#pragma once

#include <chrono>

namespace orvane::core::limits {

// Each side of a destination (a wallpaper) the user may ask for: room for the largest screens and
// for a wallpaper spread over several of them.
inline constexpr int kMinOutputSide = 1;
inline constexpr int kMaxOutputSide = 16384;

// The largest picture decoded or made: 2^28 pixels (16384 x 16384) and 65535 on a side. A
// reader checks the size a file declares against it before taking any pixel memory, and the
// job checks every picture it is about to make.
inline constexpr long long kMaxPixels = 1LL << 28;
inline constexpr int kMaxSide = 65535;

// Every canvas the user may ask for is a picture the job may make, so that the limit on pictures
// bounds a run's memory whatever the size asked for.
static_assert((long long)kMaxOutputSide * kMaxOutputSide <= kMaxPixels &&
              kMaxOutputSide <= kMaxSide);

// How long one picture may take to decode before it is refused. The count limits of each format
// stop the known ways of making a small file cost minutes; this is the backstop for the ones
// nobody has thought of. A picture at the size limit decodes in about 15 s on one busy core at
// worst (a progressive JPEG of noise), so honest pictures stay well inside.
inline constexpr std::chrono::milliseconds kDecodeTimeBudget{60'000};

inline constexpr bool IsOutputSide(long long side) {
  return side >= kMinOutputSide && side <= kMaxOutputSide;
}

// Whether a picture of width x height is within what is decoded or made.
inline constexpr bool WithinPictureLimits(long long width, long long height) {
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

}  // namespace orvane::core::limits
