// Qt's image readers, for the formats we have no reader of our own for
// (icons, the rarer BMP variants).
#pragma once

#include <string>

#include "reader_internal.h"

namespace orvane::io::detail {

// Reads the file with Qt's reader of `qt_format`, composes transparency over
// white and applies the file's own orientation when the options ask for it.
// Throws core::GraphicError (naming `description`) for a damaged file or a
// picture too large, core::FileError when the file cannot be opened.
core::Picture ReadWithQt(const std::string& path, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadOptions& options);

// An icon file's directory gives every picture a size of at most 256 x 256,
// while the pictures it holds (PNG files or BMP headers) say their own, and
// those are what Qt decodes: throws core::GraphicError (as CheckDeclaredSize)
// when one of them is larger than the load allows.
void CheckIconPictures(const FileBytes& file, const LoadContext& context);

// The same from bytes already read.
core::Picture ReadWithQt(const FileBytes& file, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadContext& context);

}  // namespace orvane::io::detail
