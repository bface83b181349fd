// Texts of the engine's errors.
#include "messages.h"

#include <atomic>
#include <initializer_list>
#include <string>

namespace orvane::core::msg {
namespace {

// Appends the parts in order. (Chains of operator+ on temporaries trip a
// false -Wrestrict warning in GCC 12.)
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p.data(), p.size());
  return out;
}

std::atomic<Language> g_language{Language::Japanese};

// The designed text, or its English translation.
bool English() { return g_language.load(std::memory_order_relaxed) == Language::English; }

}  // namespace

void SetLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }

Language CurrentLanguage() { return g_language.load(std::memory_order_relaxed); }

Language LanguageForLocale(std::string_view locale_name) {
  if (locale_name.empty() || locale_name == "C" || locale_name == "POSIX" ||
      locale_name.substr(0, 2) == "C." || locale_name.substr(0, 2) == "ja")
    return Language::Japanese;
  return Language::English;
}

std::string SourceBitmapTooSmall() { return "Source bitmap too small"; }

std::string NoPictureToSave() { return "There is no picture to save"; }

std::string FramePictureMissing() { return "The window's frame picture is missing"; }

std::string FloatZeroDivide() {
  return English() ? "Floating point division by zero" : "0 による浮動小数点数除算";
}

std::string FloatInvalidOp() {
  return English() ? "Invalid floating point operation" : "不正な浮動小数点数演算命令";
}

std::string GBlurNeeds24Bit() { return "GBlur only works for 24-bit bitmaps"; }

std::string CannotAssign(std::string_view from, std::string_view to) {
  if (English()) return Join({"Cannot assign a ", from, " to a ", to});
  return Join({from, " を ", to, " に代入することはできません"});
}

std::string NotAnInteger(std::string_view text) {
  if (English()) return Join({"'", text, "' is not a valid integer value"});
  return Join({"'", text, "' は整数ではありません"});
}

std::string ListIndexOutOfBounds(long long index) {
  if (English()) return Join({"List index out of bounds (", std::to_string(index), ")"});
  return Join({"リストのインデックスが範囲を超えています (", std::to_string(index), ")"});
}

std::string CannotOpenFile(std::string_view name, std::string_view reason) {
  if (English()) return Join({"Cannot open file ", name, ". ", reason});
  return Join({"ファイル ", name, " は開けません。 ", reason, " "});
}

std::string UnknownPictureExtension(std::string_view extension) {
  if (English()) return Join({"Unknown picture file extension (.", extension, ")"});
  return Join({"拡張子 .", extension, " の画像形式は処理できません"});
}

std::string CannotCreateFile(std::string_view name, std::string_view reason) {
  if (English()) return Join({"Cannot create file ", name, ". ", reason});
  return Join({"ファイル ", name, " を作成できません。 ", reason});
}

std::string CannotReadPicture(std::string_view format, std::string_view name,
                              std::string_view reason) {
  return Join({"The ", format, " picture ", name, " cannot be read: ", reason});
}

std::string MetafileNotSupported(std::string_view name) {
  return Join({"Windows metafile pictures (WMF/EMF) cannot be read on this system: ", name});
}

std::string PictureFileTooLarge(std::string_view name, long long width, long long height) {
  return Join({"The picture ", name, " is ", std::to_string(width), " x ", std::to_string(height),
               " pixels, more than Orvane can open"});
}

std::string PictureContentMismatch(std::string_view name, std::string_view named,
                                   std::string_view found) {
  if (found.empty()) {
    return Join({"The name of ", name, " says ", named,
                 ", but its content is in no picture format Orvane reads"});
  }
  return Join(
      {"The name of ", name, " says ", named, ", but it holds a picture in ", found, " format"});
}

std::string PictureFileEndsEarly() { return "the file ends before the picture does"; }

std::string PictureHasNoPixels() { return "the picture has no pixels"; }

std::string PictureHasTooManyScans(long long limit) {
  if (English()) return Join({"it is split into more than ", std::to_string(limit), " scans"});
  return Join({"スキャンの数が ", std::to_string(limit), " を超えています"});
}

std::string PictureTakesTooLong(long long seconds) {
  if (English()) return Join({"decoding it takes longer than ", std::to_string(seconds), " s"});
  return Join({"デコードに ", std::to_string(seconds), " 秒以上かかります"});
}

std::string PictureSizeUnknown() {
  if (English()) return "its size cannot be read from its header";
  return "ヘッダーから画像のサイズを読み取れません";
}

std::string OrientationIgnored(std::string_view name, std::string_view reason) {
  return Join({"The orientation recorded in ", name, " cannot be used (", reason,
               "); the picture is shown as stored"});
}

std::string ExifDamaged() { return "the EXIF data is damaged"; }

std::string NotAnOrientation(long long value) {
  return Join({"the value ", std::to_string(value), " is not an orientation"});
}

std::string ColorProfileIgnored(std::string_view name, std::string_view reason) {
  return Join({"The colour profile embedded in ", name, " cannot be used (", reason,
               "); its colours are shown unconverted"});
}

std::string ProfileNotReadable() { return "it is not a readable ICC profile"; }

std::string ProfileTooLarge(long long limit_bytes) {
  return Join({"it is larger than ", std::to_string(limit_bytes / (1024 * 1024)), " MiB"});
}

std::string ProfileNeedsTooMuchMemory(long long limit_bytes) {
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"its tables would take more than ", mib, " MiB"});
  return Join({"テーブルに ", mib, " MiB を超えるメモリが必要です"});
}

std::string ProfileChunksIncomplete() { return "some of its pieces are missing or repeated"; }

std::string ProfileForOtherPixels(std::string_view profile_space, std::string_view picture_space) {
  return Join(
      {"it describes ", profile_space, " colours, the picture has ", picture_space, " pixels"});
}

std::string OutOfMemory() { return English() ? "Out of memory" : "メモリが不足しています"; }

std::string PictureTooLarge(long long width, long long height) {
  return Join({"The scaled picture would be ", std::to_string(width), " x ", std::to_string(height),
               " pixels, more than Orvane can hold in memory"});
}

}  // namespace orvane::core::msg
