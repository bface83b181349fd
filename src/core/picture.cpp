// Conversion of a loaded picture into the engine's bitmap.
#include "picture.h"

#include "errors.h"
#include "messages.h"

namespace orvane::core {

// Turns a loaded picture into a 24-bit bitmap, its kind deciding the outcome: nothing loaded gives
// an empty bitmap, a refused kind throws an error naming both classes.
std::string_view GraphicClassName(GraphicClass kind) {
  switch (kind) {
    case GraphicClass::None:
      return "";
    case GraphicClass::Bitmap:
      return "TBitmap";
    case GraphicClass::Jpeg:
      return "TJPEGImage";
    case GraphicClass::Png:
      return "TPNGObject";
    case GraphicClass::Gif:
      return "TGIFImage";
    case GraphicClass::Icon:
      return "TIcon";
    case GraphicClass::Metafile:
      return "TMetafile";
    case GraphicClass::Other:
      return "TWICImage";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// None passes too, so true does not promise pixels.
bool CanBecomeBitmap(GraphicClass kind) {
  return kind != GraphicClass::Icon && kind != GraphicClass::Metafile;
}

Bitmap PictureToBitmap(const Picture& picture) {
  if (picture.kind == GraphicClass::None) return Bitmap();
  if (!CanBecomeBitmap(picture.kind))
    throw GraphicError(msg::CannotAssign(GraphicClassName(picture.kind), "TBitmap"));
  Bitmap copy = picture.image;
  // Converting the copy leaves the caller's picture in its loaded format.
  copy.SetFormat(PixelFormat::Bits24);
  return copy;
}

}  // namespace orvane::core
