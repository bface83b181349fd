// The individual format writers behind SaveImageByExtension. Each writes a
// complete file to an open stdio stream and throws core::FileError on
// failure; the C libraries' error exits are kept inside each writer.
#pragma once

#include <cstdio>
#include <string>

#include "core/bitmap.h"

namespace orvane::io::detail {

void WriteBmp(const core::Bitmap& picture, std::FILE* out, const std::string& name);
void WriteJpeg(const core::Bitmap& picture, std::FILE* out, const std::string& name, int quality);
// Deflate `level`, on all cores (png_writer_parallel.cpp).
void WritePng(const core::Bitmap& picture, std::FILE* out, const std::string& name, int level);
void WriteGif(const core::Bitmap& picture, std::FILE* out, const std::string& name);

}  // namespace orvane::io::detail
