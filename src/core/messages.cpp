// Texts of the engine's errors.
#include "messages.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace orvane::core::msg {
namespace {

std::atomic<Language> g_language{Language::Japanese};

// The designed text, or its English translation.
bool English() { return InEnglish(); }

}  // namespace

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p.data(), p.size());
  return out;
}

bool InEnglish() { return g_language.load(std::memory_order_relaxed) == Language::English; }

void SetLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }

Language CurrentLanguage() { return g_language.load(std::memory_order_relaxed); }

Language LanguageForLocale(std::string_view locale_name) {
  // Only a locale that asks for Japanese gets it; the C and POSIX locales (and none at all)
  // carry the untranslated texts, which users of every other program expect in English.
  return locale_name.substr(0, 2) == "ja" ? Language::Japanese : Language::English;
}

Language LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return LanguageForLocale(value);
  }
  return LanguageForLocale("");
}

std::string SystemReason(int error_number) {
  if (English()) {
    // The C library's own English, whatever locale the process runs in.
    const char* text = strerrordesc_np(error_number);
    return text ? text : Join({"error ", std::to_string(error_number)});
  }
  switch (error_number) {
    case ENOENT:
      return "ファイルまたはフォルダーがありません";
    case EACCES:
      return "アクセスが拒否されました";
    case EPERM:
      return "操作は許可されていません";
    case ENOTDIR:
      return "フォルダーではありません";
    case EISDIR:
      return "フォルダーです";
    case EROFS:
      return "読み取り専用のファイルシステムです";
    case ENOSPC:
      return "ディスクに空きがありません";
    case EDQUOT:
      return "ディスクの使用量の上限を超えました";
    case EFBIG:
      return "ファイルが大きすぎます";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます";
    case EEXIST:
      return "ファイルが既にあります";
    case EIO:
      return "入出力エラーです";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます";
    case ENOMEM:
      return "メモリが不足しています";
    case ELOOP:
      return "シンボリックリンクの階層が多すぎます";
    case EBUSY:
    case ETXTBSY:
      return "ファイルが使用中です";
    case EINVAL:
      return "引数が正しくありません";
    default:
      return Join({"システムエラー (", std::to_string(error_number), ")"});
  }
}

std::string SourceBitmapTooSmall() { return "Source bitmap too small"; }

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

std::string NotARegularFile() {
  return English() ? "it is not a regular file" : "通常のファイルではありません";
}

std::string FileLongerThan(long long kib) {
  if (English()) return Join({"it is longer than ", std::to_string(kib), " KiB"});
  return Join({std::to_string(kib), " KiB を超えています"});
}

std::string CannotCreateFile(std::string_view name, std::string_view reason) {
  if (English()) return Join({"Cannot create file ", name, ". ", reason});
  return Join({"ファイル ", name, " を作成できません。 ", reason});
}

std::string OutOfMemory() { return English() ? "Out of memory" : "メモリが不足しています"; }

std::string PictureTooLarge(long long width, long long height) {
  if (English()) {
    return Join({"The scaled picture would be ", std::to_string(width), " x ",
                 std::to_string(height), " pixels, more than Orvane can hold in memory"});
  }
  return Join({"拡大縮小した画像は ", std::to_string(width), " x ", std::to_string(height),
               " ピクセルになり、Orvane がメモリに置ける大きさを超えます"});
}

namespace {

// Millimetres as people write them: up to one decimal, none when whole.
std::string Millimetres(double mm) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", mm);
  std::string out = text;
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out;
}

}  // namespace

std::string SpanNoMonitors() {
  return English() ? "There is no monitor to spread the picture over"
                   : "壁紙を広げるモニターがありません";
}

std::string SpanMonitorWithoutPixels(std::string_view monitor) {
  if (English()) return Join({"Monitor ", monitor, " reports no size in pixels"});
  return Join({"モニター ", monitor, " の大きさ (ピクセル数) が分かりません"});
}

std::string SpanMonitorsOverlap(std::string_view first, std::string_view second) {
  if (English()) {
    return Join({"Monitors ", first, " and ", second,
                 " partly cover the same desktop area; one picture cannot be spread over them"});
  }
  return Join({"モニター ", first, " と ", second,
               " がデスクトップの一部で重なっているため、1 枚の画像を広げられません"});
}

std::string SpanBadBezel(double bezel_mm) {
  if (English())
    return Join({"The bezel must be 0 mm or more (given: ", Millimetres(bezel_mm), ")"});
  return Join({"ベゼル幅は 0 mm 以上で指定してください (指定値: ", Millimetres(bezel_mm), ")"});
}

std::string SpanBezelTooWide(double bezel_mm, std::string_view monitor, double side_mm) {
  if (English()) {
    return Join({"A bezel of ", Millimetres(bezel_mm), " mm is not narrower than monitor ", monitor,
                 " (", Millimetres(side_mm), " mm on its shorter side)"});
  }
  return Join({"ベゼル幅 ", Millimetres(bezel_mm), " mm がモニター ", monitor, " の短い辺 (",
               Millimetres(side_mm), " mm) 以上です"});
}

}  // namespace orvane::core::msg
