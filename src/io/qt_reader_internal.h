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

// The size checks that run before a decoder (Qt's, libwebp, libtiff) sees a
// file, from the format's header: throw core::GraphicError as CheckDeclaredSize does for a
// picture too large, and (msg::CannotReadPicture) when the header is cut
// short or of a kind whose size we cannot read cheaply.
void CheckWebpHeader(const FileBytes& file, const LoadContext& context);
void CheckTiffHeader(const FileBytes& file, const LoadContext& context);
// The same for a TIFF file of `size` bytes read piece by piece.
void CheckTiffHeader(const ReadBytesAt& read, std::uint64_t size, const LoadContext& context);
void CheckBmpHeader(const FileBytes& file, const LoadContext& context);

// The same from bytes already read.
core::Picture ReadWithQt(const FileBytes& file, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadContext& context);

}  // namespace orvane::io::detail
