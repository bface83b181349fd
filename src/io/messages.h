// The texts of picture files read and written: why a file cannot be read, and the warnings a
// load gives about metadata it could not use. The language is the run's (core::msg).
#pragma once

#include <string>
#include <string_view>

namespace orvane::io::msg {

// What a picture library was doing when it gave its reason.
enum class LibraryTask { Reading, Writing };
// A reason a picture library gave in its own words (libjpeg's, libpng's, giflib's, Qt's, all
// English): in English, those words; in Japanese, the Japanese for the common ones
// ("JPEG datastream contains no image", "Not a PNG file", ...), and for the rest a general
// reason for `task`, since the library's English must not end up inside a Japanese message.
std::string LibraryReason(std::string_view library_text, LibraryTask task);
// "拡張子 .%s の画像形式は処理できません" — extension without its dot.
std::string UnknownPictureExtension(std::string_view extension);
// A picture file whose reader failed: format name, file name, reader's reason.
std::string CannotReadPicture(std::string_view format, std::string_view name,
                              std::string_view reason);
// Windows metafiles have no reader here.
std::string MetafileNotSupported(std::string_view name);
// A picture whose declared size is beyond what we are willing to decode.
std::string PictureFileTooLarge(std::string_view name, long long width, long long height);
// A picture whose load is estimated to take more memory than the limit (both in bytes); the
// environment variable that sets the limit is named.
std::string PictureNeedsMoreMemoryThanAllowed(std::string_view name, long long width,
                                              long long height, unsigned long long estimate,
                                              unsigned long long limit);
// The memory limit's environment variable holds no size.
std::string BadMemoryLimit(std::string_view value);
// A picture file whose content is not of the format its extension names;
// `found` is the format it is of, empty when it is none we read.
std::string PictureContentMismatch(std::string_view name, std::string_view named,
                                   std::string_view found);
// Reasons a picture reader gives inside CannotReadPicture.
std::string PictureFileEndsEarly();
std::string PictureHasNoPixels();
std::string PictureDataDamaged();
// A progressive picture split into more passes than we decode.
std::string PictureHasTooManyScans(long long limit);
// A picture made of more parts (a HEIF file's items, a grid's tiles) than any real one has.
std::string PictureHasTooManyParts(long long limit);
// A picture whose decoding ran past its time budget.
std::string PictureTakesTooLong(long long seconds);
// A picture format whose size cannot be read before decoding it.
std::string PictureSizeUnknown();
// A picture whose layout (samples per pixel, a strip, a tile) would have a
// reader take more than `limit_bytes` at once beside the picture.
std::string PictureNeedsTooMuchMemory(long long limit_bytes);
// A picture's recorded orientation that cannot be trusted; the picture is
// then shown as stored.
std::string OrientationIgnored(std::string_view name, std::string_view reason);
std::string ExifDamaged();
std::string NotAnOrientation(long long value);
// An embedded colour profile that cannot be used; the colours are then
// shown unconverted.
std::string ColorProfileIgnored(std::string_view name, std::string_view reason);
std::string ProfileNotReadable();
std::string ProfileTooLarge(long long limit_bytes);
std::string ProfileChunksIncomplete();
// A profile whose tables would take more memory than profiles are given.
std::string ProfileNeedsTooMuchMemory(long long limit_bytes);
std::string ProfileForOtherPixels(std::string_view profile_space, std::string_view picture_space);
// Saving was asked for before there was a picture.
std::string NoPictureToSave();

}  // namespace orvane::io::msg
