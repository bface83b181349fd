// The errors of setting a wallpaper. Every one names the desktop and what failed; callers show
// what() as they show any other error.
#pragma once

#include "core/errors.h"

namespace orvane::wallpaper {

// The desktop could not be told to show the picture (a service, schema, program or display
// missing, or a call that failed). The desktop still shows what it showed before.
class WallpaperError : public core::Error {
 public:
  using core::Error::Error;
};

// No setter knows this desktop. The pictures were saved; the text names them so that the user
// can set them by hand.
class UnsupportedDesktopError : public WallpaperError {
 public:
  using WallpaperError::WallpaperError;
};

}  // namespace orvane::wallpaper
