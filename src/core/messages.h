// Every user-facing error text of the engine, built from its parameters in one
// place so that throw sites never spell texts and tests compare exact strings.
#pragma once

#include <string>
#include <string_view>

namespace orvane::core::msg {

// The language of the texts below. The designed texts are Japanese (two were
// designed in English and stay so in both languages: SourceBitmapTooSmall,
// GBlurNeeds24Bit); everyone whose desktop speaks another language gets
// English. The command line's and the wallpaper setters' texts follow the
// same choice, so one run speaks one language.
enum class Language { Japanese, English };

// Chooses the language for all later texts; Japanese until it is called.
// Meant to be called once at start-up.
void SetLanguage(Language language);
Language CurrentLanguage();

// The language for a locale name as the environment gives it ("ja_JP.UTF-8",
// "en_GB", "C"): Japanese for Japanese, and for the plain C/POSIX locale (or
// none), so that scripts and tests see the designed texts; English for
// every other language.
Language LanguageForLocale(std::string_view locale_name);

// The language for the locale of messages the environment names: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as the C library would take it.
Language LanguageFromEnvironment();

// The system's reason for a failed file operation, from its error number (errno): the
// system's own English description, or its Japanese text (the common ones; a general text
// naming the number for the rest), so that a Japanese message never carries the C library's
// English, which is all it speaks under the C locale.
std::string SystemReason(int error_number);

// What a picture library was doing when it gave its reason.
enum class LibraryTask { Reading, Writing };
// A reason a picture library gave in its own words (libjpeg's, libpng's, giflib's, Qt's, all
// English): in English, those words; in Japanese, the Japanese for the common ones
// ("JPEG datastream contains no image", "Not a PNG file", ...), and for the rest a general
// reason for `task`, since the library's English must not end up inside a Japanese message.
std::string LibraryReason(std::string_view library_text, LibraryTask task);

std::string SourceBitmapTooSmall();
std::string FloatZeroDivide();
std::string FloatInvalidOp();
std::string GBlurNeeds24Bit();
// "%s を %s に代入することはできません": a picture of class `from` cannot become a `to`.
std::string CannotAssign(std::string_view from, std::string_view to);
// "'%s' は整数ではありません"
std::string NotAnInteger(std::string_view text);
// "リストのインデックスが範囲を超えています (%d)"
std::string ListIndexOutOfBounds(long long index);
// "ファイル %s は開けません。 %s " — name, then the system's reason.
std::string CannotOpenFile(std::string_view name, std::string_view reason);
// Reasons inside CannotOpenFile for a file we refuse to read.
std::string NotARegularFile();
std::string FileLongerThan(long long kib);
// "拡張子 .%s の画像形式は処理できません" — extension without its dot.
std::string UnknownPictureExtension(std::string_view extension);
// "ファイル %s を作成できません。 %s" — name, then the system's reason.
std::string CannotCreateFile(std::string_view name, std::string_view reason);
// A picture file whose reader failed: format name, file name, reader's reason.
std::string CannotReadPicture(std::string_view format, std::string_view name,
                              std::string_view reason);
// Windows metafiles have no reader here.
std::string MetafileNotSupported(std::string_view name);
// A picture whose declared size is beyond what we are willing to decode.
std::string PictureFileTooLarge(std::string_view name, long long width, long long height);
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
std::string OutOfMemory();
// Saving was asked for before there was a picture.
std::string NoPictureToSave();
// A shaped window whose frame picture did not load.
std::string FramePictureMissing();
// A scaled picture we refuse to allocate (too many pixels or too long a side).
std::string PictureTooLarge(long long width, long long height);

// Spreading one picture over several monitors: no monitor at all, a monitor without pixels,
// two monitors that partly cover the same desktop area, a bezel below 0 (or not a number), and
// a bezel not shorter than a monitor's shorter side (`side_mm`).
std::string SpanNoMonitors();
std::string SpanMonitorWithoutPixels(std::string_view monitor);
std::string SpanMonitorsOverlap(std::string_view first, std::string_view second);
std::string SpanBadBezel(double bezel_mm);
std::string SpanBezelTooWide(double bezel_mm, std::string_view monitor, double side_mm);

// The English name of a shipped preset's Japanese section name ("標準", "ソフト", "くっきり",
// "シャープのみ", "フィルタなし"), whatever the language; empty for every other name.
std::string FilterPresetEnglishName(std::string_view section_name);
// The name a filter preset is listed under: a shipped preset's English name in English, every
// other name (the user's own) as it is. Stored files keep the section name; --preset takes
// either.
std::string FilterPresetDisplayName(std::string_view section_name);

// The window program's command line: its usage (for --help, and after an error), and the
// error for an option it does not know.
std::string WindowUsage(std::string_view program);
std::string UnknownWindowOption(std::string_view option);

}  // namespace orvane::core::msg
