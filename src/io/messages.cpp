// Texts of picture files read and written.
#include "messages.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/messages.h"

namespace orvane::io::msg {

using core::msg::Join;

namespace {

// Asked again on each call rather than stored, so a text follows the language in force when it is
// built. Whatever is not English gets Japanese: the functions below hold two wordings each, and a
// third language would need a branch in each of them.
bool English() { return core::msg::InEnglish(); }

}  // namespace

namespace {

// std::search returns the end of the text when nothing matches, so an empty text contains nothing,
// not even an empty needle. An empty needle matches in a text of one character or more, so an
// empty phrase in the table below would catch nearly everything.
bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
           // std::tolower is undefined for negative values other than EOF. A plain char may be
           // signed, and bytes of UTF-8 file names are then negative, hence the casts.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

// What the common library reasons of damaged, cut-short and mistaken files come to.
enum class LibraryGist {
  NoImage,
  NotJpeg,
  NotPng,
  NotGif,
  EndsEarly,
  Unsupported,
  TooLarge,
  EmptyFile,
  CannotRead,
  CannotWrite,
  OutOfMemory,
};

// Found by a phrase of the library's text; the first match wins.
struct LibraryPhrase {
  // A view of a string literal, which lives as long as the program, so the table owns nothing.
  std::string_view phrase;
  LibraryGist gist;
};
// Order matters where a text holds two phrases: "Failed to read into memory" would come out as
// CannotRead, because the broad "memory" stands last. A new phrase belongs before any broader one
// that could also match its text.
constexpr LibraryPhrase kLibraryPhrases[] = {
    // libjpeg
    {"contains no image", LibraryGist::NoImage},
    {"Empty JPEG image", LibraryGist::NoImage},
    {"Not a JPEG file", LibraryGist::NotJpeg},
    {"Premature end", LibraryGist::EndsEarly},
    {"Unsupported", LibraryGist::Unsupported},
    {"Maximum supported image dimension", LibraryGist::TooLarge},
    {"Image too big", LibraryGist::TooLarge},
    {"Empty input file", LibraryGist::EmptyFile},
    // libpng
    {"Not a PNG file", LibraryGist::NotPng},
    {"Not enough image data", LibraryGist::EndsEarly},
    {"Read Error", LibraryGist::EndsEarly},
    {"Write Error", LibraryGist::CannotWrite},
    // giflib
    {"not in GIF format", LibraryGist::NotGif},
    {"Failed to read", LibraryGist::CannotRead},
    {"Failed to write", LibraryGist::CannotWrite},
    // any of them
    {"memory", LibraryGist::OutOfMemory},
};

// Called once the language is known not to be English. The gists that other code also reports
// borrow the shared functions, which ask for the language themselves, so one wording serves both.
std::string JapaneseGist(LibraryGist gist) {
  switch (gist) {
    case LibraryGist::NoImage:
      return "画像が入っていません";
    case LibraryGist::NotJpeg:
      return "JPEG ファイルではありません";
    case LibraryGist::NotPng:
      return "PNG ファイルではありません";
    case LibraryGist::NotGif:
      return "GIF ファイルではありません";
    case LibraryGist::EndsEarly:
      return PictureFileEndsEarly();
    case LibraryGist::Unsupported:
      return "対応していない種類の画像です";
    case LibraryGist::TooLarge:
      return "画像が大きすぎます";
    case LibraryGist::EmptyFile:
      return "ファイルが空です";
    case LibraryGist::CannotRead:
      return "ファイルを読めません";
    case LibraryGist::CannotWrite:
      return "ファイルに書き込めません";
    case LibraryGist::OutOfMemory:
      return core::msg::OutOfMemory();
  }
  // Reached just for a value outside the enumerators. The switch has no default, which lets
  // compilers warn when a new gist is left without a text.
  return PictureDataDamaged();
}

}  // namespace

// In English the library's own words pass through unchanged. In Japanese they are reduced to a
// gist: "Premature end of JPEG file" matches "Premature end", becomes EndsEarly and returns the
// text of PictureFileEndsEarly().
std::string LibraryReason(std::string_view library_text, LibraryTask task) {
  if (English() && !library_text.empty()) return std::string(library_text);
  if (!English()) {
    for (const LibraryPhrase& p : kLibraryPhrases)
      if (ContainsNoCase(library_text, p.phrase)) return JapaneseGist(p.gist);
  }
  // Left for an empty text in either language, and for a Japanese text that matched no phrase. The
  // task then decides between a general reading and a general writing failure.
  return task == LibraryTask::Reading
             ? PictureDataDamaged()
             : (English() ? "writing it failed" : "書き込みに失敗しました");
}

// The extension comes without its dot, which the text adds: "xyz" gives "(.xyz)".
std::string UnknownPictureExtension(std::string_view extension) {
  if (English()) return Join({"Unknown picture file extension (.", extension, ")"});
  return Join({"拡張子 .", extension, " の画像形式は処理できません"});
}

// The reason ends the sentence after a colon, so reasons are written as fragments, in English with
// a small first letter and no full stop: "The JPEG XL picture a.jxl cannot be read: the picture
// has no pixels".
std::string CannotReadPicture(std::string_view format, std::string_view name,
                              std::string_view reason) {
  if (English()) return Join({"The ", format, " picture ", name, " cannot be read: ", reason});
  return Join({format, " 画像 ", name, " を読めません: ", reason});
}

std::string MetafileNotSupported(std::string_view name) {
  if (English())
    return Join({"Windows metafile pictures (WMF/EMF) cannot be read on this system: ", name});
  return Join({"Windows メタファイル (WMF/EMF) はこのシステムでは読めません: ", name});
}

std::string PictureFileTooLarge(std::string_view name, long long width, long long height) {
  if (English()) {
    return Join({"The picture ", name, " is ", std::to_string(width), " x ", std::to_string(height),
                 " pixels, more than Orvane can open"});
  }
  return Join({"画像 ", name, " は ", std::to_string(width), " x ", std::to_string(height),
               " ピクセルあり、Orvane で開ける大きさを超えています"});
}

// The estimate and the limit are both in bytes and are shown in MiB.
std::string PictureNeedsMoreMemoryThanAllowed(std::string_view name, long long width,
                                              long long height, unsigned long long estimate,
                                              unsigned long long limit) {
  constexpr unsigned long long kMiB = 1024 * 1024;
  // Rounded up, while the limit below is rounded down, so an estimate over the limit also reads as
  // larger. With a limit of 512 MiB, an estimate one byte above it shows as 513 against 512;
  // rounding both down would show 512 twice.
  const std::string needed = std::to_string((estimate + kMiB - 1) / kMiB);
  const std::string allowed = std::to_string(limit / kMiB);
  if (English()) {
    return Join({"The picture ", name, " is ", std::to_string(width), " x ", std::to_string(height),
                 " pixels; opening it takes about ", needed, " MiB of memory, more than the ",
                 allowed, " MiB Orvane may use (ORVANE_MEMORY_LIMIT)"});
  }
  return Join({"画像 ", name, " は ", std::to_string(width), " x ", std::to_string(height),
               " ピクセルあり、開くのに約 ", needed, " MiB のメモリが必要で、Orvane が使える ",
               allowed, " MiB (ORVANE_MEMORY_LIMIT) を超えています"});
}

std::string BadMemoryLimit(std::string_view value) {
  if (English()) {
    return Join({"ORVANE_MEMORY_LIMIT=", value,
                 " is not an amount of memory (write it as 4G, 512M or a number of bytes)"});
  }
  return Join({"ORVANE_MEMORY_LIMIT=", value,
               " はメモリの量ではありません (4G、512M またはバイト数で指定してください)"});
}

// An empty `found` means the content matched no known format, and selects a wording that names
// none.
std::string PictureContentMismatch(std::string_view name, std::string_view named,
                                   std::string_view found) {
  if (!English()) {
    if (found.empty()) {
      return Join(
          {name, " の名前は ", named, " ですが、中身は Orvane が読めるどの画像形式でもありません"});
    }
    return Join({name, " の名前は ", named, " ですが、中身は ", found, " 形式の画像です"});
  }
  if (found.empty()) {
    return Join({"The name of ", name, " says ", named,
                 ", but its content is in no picture format Orvane reads"});
  }
  return Join(
      {"The name of ", name, " says ", named, ", but it holds a picture in ", found, " format"});
}

std::string PictureFileEndsEarly() {
  return English() ? "the file ends before the picture does"
                   : "画像の途中でファイルが終わっています";
}

std::string PictureHasNoPixels() {
  return English() ? "the picture has no pixels" : "画像にピクセルがありません";
}

// Also the fallback for library errors that nothing more exact describes, so it should stay
// general.
std::string PictureDataDamaged() {
  return English() ? "its picture data is damaged" : "画像のデータが壊れています";
}

// Worded for a count that has passed the limit; a count equal to it would make the text untrue.
std::string PictureHasTooManyScans(long long limit) {
  if (English()) return Join({"it is split into more than ", std::to_string(limit), " scans"});
  return Join({"スキャンの数が ", std::to_string(limit), " を超えています"});
}

std::string PictureHasTooManyParts(long long limit) {
  if (English()) return Join({"it is made of more than ", std::to_string(limit), " parts"});
  return Join({"構成する部分の数が ", std::to_string(limit), " を超えています"});
}

std::string PictureTakesTooLong(long long seconds) {
  if (English()) return Join({"decoding it takes longer than ", std::to_string(seconds), " s"});
  return Join({"デコードに ", std::to_string(seconds), " 秒以上かかります"});
}

std::string PictureSizeUnknown() {
  if (English()) return "its size cannot be read from its header";
  return "ヘッダーから画像のサイズを読み取れません";
}

// The division drops any fraction: 1.5 MiB reads as 1, and less than 1 MiB as 0. Limits in whole
// MiB are shown exactly.
std::string PictureNeedsTooMuchMemory(long long limit_bytes) {
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"a piece of it would take more than ", mib, " MiB to decode"});
  return Join({"デコードに一度に ", mib, " MiB を超えるメモリが必要です"});
}

// A warning, not a failure. The reason stands in brackets, so it must be a fragment: a value of 9
// gives "(the value 9 is not an orientation)".
std::string OrientationIgnored(std::string_view name, std::string_view reason) {
  if (English()) {
    return Join({"The orientation recorded in ", name, " cannot be used (", reason,
                 "); the picture is shown as stored"});
  }
  return Join({name, " に記録された向きは使えません (", reason,
               ")。画像は保存されたままの向きで表示します"});
}

std::string ExifDamaged() {
  return English() ? "the EXIF data is damaged" : "EXIF データが壊れています";
}

std::string NotAnOrientation(long long value) {
  if (English()) return Join({"the value ", std::to_string(value), " is not an orientation"});
  return Join({"値 ", std::to_string(value), " は向きではありません"});
}

// ReadJxl warns with this and goes on loading; the reason is a fragment in brackets here too.
std::string ColorProfileIgnored(std::string_view name, std::string_view reason) {
  if (English()) {
    return Join({"The colour profile embedded in ", name, " cannot be used (", reason,
                 "); its colours are shown unconverted"});
  }
  return Join({name, " に埋め込まれたカラープロファイルは使えません (", reason,
               ")。色は変換せずに表示します"});
}

std::string ProfileNotReadable() {
  return English() ? "it is not a readable ICC profile" : "読める ICC プロファイルではありません";
}

// ReadJxl compares with "greater than", so a profile of exactly the limit is accepted, in keeping
// with "larger than".
std::string ProfileTooLarge(long long limit_bytes) {
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"it is larger than ", mib, " MiB"});
  return Join({mib, " MiB を超えています"});
}

std::string ProfileChunksIncomplete() {
  return English() ? "some of its pieces are missing or repeated"
                   : "一部の断片が欠けているか重複しています";
}

std::string ProfileNeedsTooMuchMemory(long long limit_bytes) {
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"its tables would take more than ", mib, " MiB"});
  return Join({"テーブルに ", mib, " MiB を超えるメモリが必要です"});
}

// Both arguments are views, so swapping them compiles and reverses the meaning: the profile's
// space comes first, then the picture's.
std::string ProfileForOtherPixels(std::string_view profile_space, std::string_view picture_space) {
  if (English()) {
    return Join(
        {"it describes ", profile_space, " colours, the picture has ", picture_space, " pixels"});
  }
  return Join(
      {profile_space, " の色を記述していますが、画像のピクセルは ", picture_space, " です"});
}

// A whole sentence with a capital, unlike the reasons above, so it does not fit after a colon or
// in brackets.
std::string NoPictureToSave() {
  return English() ? "There is no picture to save" : "保存する画像がありません";
}

}  // namespace orvane::io::msg
