// Picture files in and out. The format always follows the file name's
// extension, compared without regard to case; a file whose content is of
// another format is refused rather than guessed at.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/picture.h"
#include "core/picture_limits.h"

namespace orvane::io {

// The largest picture we decode and how long a decode may take: the limits of
// core/picture_limits.h, under the names the readers use.
constexpr long long kMaxSourcePixels = core::limits::kMaxPixels;
constexpr long long kMaxSourceSide = core::limits::kMaxSide;
constexpr std::chrono::milliseconds kDecodeTimeBudget = core::limits::kDecodeTimeBudget;

struct LoadOptions {
  // Turn the picture upright as its EXIF orientation says (JPEG, PNG, WebP;
  // TIFF's orientation tag; the codestream's own in JPEG XL), as photo
  // viewers do. Off: the pixels as stored.
  bool auto_orient = true;
  // The most pixels a picture may have; pictures declaring more are refused
  // before decoding. At most kMaxSourcePixels (a larger value counts as it).
  long long max_pixels = kMaxSourcePixels;
  // The time the decoding may take, counted from the start of the load;
  // zero or less: no limit.
  std::chrono::milliseconds time_budget = kDecodeTimeBudget;
  // When the time budget started counting; unset: when LoadPicture is called.
  std::optional<std::chrono::steady_clock::time_point> started;
  // The most memory the load may take at its peak, in bytes, as estimated from the size the
  // file declares before anything is decoded (each format's peak is a measured multiple of its
  // picture: see PeakPerPicture). Unset: MemoryLimitFromEnvironment(); 0: no limit.
  std::optional<unsigned long long> memory_limit;
};

// The memory limit of loads that set none: ORVANE_MEMORY_LIMIT when it is set (a number of
// bytes, or of K, M, G or T: binary units, "4G", "512M", "1.5G"; 0 for no limit), otherwise half
// of the machine's memory. Throws core::GraphicError (msg::BadMemoryLimit) when the variable
// holds anything else, so that a mistyped limit is said rather than ignored.
unsigned long long MemoryLimitFromEnvironment();

// The memory limit as ORVANE_MEMORY_LIMIT writes it; nullopt for a text that is none.
std::optional<unsigned long long> ParseMemoryLimit(std::string_view text);

// What a load of a file with this extension (".jpg", any case) takes at its peak, as a multiple
// of its picture at 24 bits a pixel; 0 for an extension LoadPicture does not read.
double PeakPerPicture(const std::string& extension);

// Loads a picture by its extension: .bmp/.dib, .ico, .jpg/.jpeg/.jpe/.jfif,
// .gif (first frame), .png, .heic/.heif/.avif (the primary image), .jxl (the
// first frame), and .webp/.tif/.tiff where the readers exist. The file's
// content must be of the format its extension names (.heic, .heif and .avif
// take any HEIF file). Transparent pixels are composed over white. A picture
// with an embedded ICC profile (or, in HEIF, an nclx colour description) is
// converted to sRGB; one without, or tagged sRGB, keeps its values; deeper
// samples are rounded to 8 bits. The picture's size is its upright size:
// HEIF's own rotation and mirror are always applied (never its EXIF
// orientation as well), JPEG XL's orientation as auto_orient says.
//
// Metadata that cannot be used (damaged EXIF, an unusable colour profile)
// does not fail the load: the picture comes as stored, and a line saying so
// is appended to `warnings` when it is given.
//
// Throws core::GraphicError for an unknown extension
// ("拡張子 .%s の画像形式は処理できません"), a metafile, content of another
// format than the extension's, a damaged or truncated file, or a picture
// larger than options.max_pixels or kMaxSourceSide, or estimated to need more memory than the
// memory limit (before decoding it, also for the pictures inside an icon file), or a decode past
// the time budget (also a budget spent before the load starts); core::FileError when the file
// cannot be opened.
core::Picture LoadPicture(const std::string& path, const LoadOptions& options = {},
                          std::vector<std::string>* warnings = nullptr);

// The extensions LoadPicture accepts (lower case, without the dot), in the
// order an open dialog lists them.
std::vector<std::string> ReadableExtensions();
// Those of them whose pictures a run can resize (an icon loads, but no bitmap can be made of it).
std::vector<std::string> ResizableExtensions();

// The JPEG quality results are written at unless the user asks for another.
constexpr int kDesignedJpegQuality = 20;

// Writes the bitmap in the format its name's extension chooses: .bmp (24-bit
// BMP), .jpg/.jpeg (baseline JPEG at `jpeg_quality`, 1..100), .png (deflate level 5, not
// interlaced, compressed on all cores), .gif (one image, optimised palette of
// at most 256 colours with Floyd-Steinberg dithering). Any other extension:
// nothing is written, no error. The file is written beside the target under
// a temporary name and renamed over it, so a failed write never destroys an
// existing file. Throws core::FileError when the file cannot be created or
// written, also past the process's file-size limit: the first save sets
// SIGXFSZ to be ignored for the process, so that such a write fails instead
// of ending it.
void SaveImageByExtension(const core::Bitmap& picture, const std::string& file_name,
                          int jpeg_quality = kDesignedJpegQuality);

// True when SaveImageByExtension would write something for this name.
bool IsWritableExtension(const std::string& file_name);

// The extensions SaveImageByExtension writes (lower case, with the dot), in
// the order they are offered to the user: .png .jpg .jpeg .gif .bmp.
std::vector<std::string> WritableExtensions();

// The file name part of `source_path` without its last extension, plus
// "_HD.png": beach.jpg -> beach_HD.png, a.b.c.png -> a.b.c_HD.png.
std::string SuggestedFileName(const std::string& source_path);

// The extension of the file name part, from its last "." (dot included), or
// empty.
std::string FileExtension(const std::string& path);

}  // namespace orvane::io
