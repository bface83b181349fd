// Picture: what an image view holds — pixels plus the kind of graphic they
// were loaded as. The kind matters because not every graphic can become a
// bitmap: icons and metafiles refuse, as users of the original program knew.
#pragma once

#include <string_view>

#include "bitmap.h"

namespace orvane::core {

enum class GraphicClass { None, Bitmap, Jpeg, Png, Gif, Icon, Metafile, Other };

// The class name users see in error texts ("TBitmap", "TJPEGImage", ...).
std::string_view GraphicClassName(GraphicClass kind);

struct Picture {
  GraphicClass kind = GraphicClass::None;
  Bitmap image;  // the pixels as loaded; empty for None

  bool Empty() const { return kind == GraphicClass::None; }
};

// Whether pictures of this kind can become bitmaps, and so be resized: all but icons and
// metafiles.
bool CanBecomeBitmap(GraphicClass kind);

// The picture converted to a 24-bit bitmap (a deep copy). No graphic gives
// an empty bitmap; an icon or metafile throws GraphicError
// ("TIcon を TBitmap に代入することはできません").
Bitmap PictureToBitmap(const Picture& picture);

}  // namespace orvane::core
