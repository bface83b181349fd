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

// Appends the parts in order. (Chains of operator+ on temporaries trip a
// false -Wrestrict warning in GCC 12.)
std::string Join(std::initializer_list<std::string_view> parts) {
  // The parts are only views. Temporaries such as std::to_string results live until the end of the
  // caller's full expression, which is long enough because the text is copied here.
  std::string out;
  for (std::string_view p : parts) out.append(p.data(), p.size());
  return out;
}

// Japanese applies until SetLanguage is called. The atomic lets threads read the language while
// another sets it; relaxed order is enough because no other data is published through it.
std::atomic<Language> g_language{Language::Japanese};

// The designed text, or its English translation.
bool English() { return g_language.load(std::memory_order_relaxed) == Language::English; }

}  // namespace

// Affects only texts built from now on; strings already returned keep the language they were made
// in.
void SetLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }

Language CurrentLanguage() { return g_language.load(std::memory_order_relaxed); }

Language LanguageForLocale(std::string_view locale_name) {
  // Only the start of the name is compared, so "C.UTF-8" and "ja_JP.UTF-8" both give Japanese,
  // while "en_US.UTF-8" falls through to English. The exact test for "C" is needed beside the "C."
  // prefix, which a bare "C" does not have.
  if (locale_name.empty() || locale_name == "C" || locale_name == "POSIX" ||
      locale_name.substr(0, 2) == "C." || locale_name.substr(0, 2) == "ja")
    return Language::Japanese;
  return Language::English;
}

// Returns the choice without storing it; SetLanguage has to be called for it to take effect.
Language LanguageFromEnvironment() {
  // The order is the POSIX precedence for message locales: LC_ALL overrides LC_MESSAGES, which
  // overrides LANG. The first one with a value decides alone.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset. With LC_ALL empty and LANG set to "en_US.UTF-8",
    // the loop goes on and LANG gives English.
    if (value != nullptr && value[0] != '\0') return LanguageForLocale(value);
  }
  // No locale at all is treated like "C", which means Japanese.
  return LanguageForLocale("");
}

// Takes an errno value and gives a phrase without a closing full stop, which fits the reason
// argument of CannotOpenFile and CannotCreateFile.
std::string SystemReason(int error_number) {
  if (English()) {
    // The C library's own English, whatever locale the process runs in.
    const char* text = strerrordesc_np(error_number);
    // The GNU function returns null for a number it does not know; building a std::string from
    // that would be undefined, so the number itself becomes the text.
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
    // The limit of the process and the limit of the whole system share one text.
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
      // A code without a case still shows its number, so the cause can be looked up: 104 gives
      // "システムエラー (104)".
      return Join({"システムエラー (", std::to_string(error_number), ")"});
  }
}

namespace {

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
           // std::tolower is undefined for negative values other than EOF, and a plain char
           // holding a UTF-8 byte can be negative, hence the casts.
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
  std::string_view phrase;
  LibraryGist gist;
};
// LibraryReason tries the entries from the top, so order decides when a text contains several
// phrases. The broad word "memory" stands last so that a more specific phrase wins over it. A new
// entry belongs above any entry whose phrase could also occur in its text.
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

// LibraryReason calls this only when the language is not English, so the literals here are
// Japanese. The cases that call other message functions share their wording, and those functions
// look up the language themselves.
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
      return OutOfMemory();
  }
  // Reached only by a value outside the enumerators. With no default label above, compiler
  // warnings can point out a new gist that lacks a case.
  return PictureDataDamaged();
}

}  // namespace

// English passes the library's text on word for word; Japanese reduces it to a known gist. For
// example, "Not a JPEG file: starts with 0x89 0x50" becomes "JPEG ファイルではありません", and the byte
// values are dropped.
std::string LibraryReason(std::string_view library_text, LibraryTask task) {
  if (English() && !library_text.empty()) return std::string(library_text);
  if (!English()) {
    for (const LibraryPhrase& p : kLibraryPhrases)
      if (ContainsNoCase(library_text, p.phrase)) return JapaneseGist(p.gist);
  }
  // Reached with an empty text in English, or in Japanese when no phrase matched. The task then
  // picks between a damaged picture and a failed write, so the result is not empty either way.
  return task == LibraryTask::Reading
             ? PictureDataDamaged()
             : (English() ? "writing it failed" : "書き込みに失敗しました");
}

// One text for both languages, as in GBlurNeeds24Bit; the language setting has no effect on it.
std::string SourceBitmapTooSmall() { return "Source bitmap too small"; }

std::string NoPictureToSave() {
  return English() ? "There is no picture to save" : "保存する画像がありません";
}

std::string FramePictureMissing() {
  return English() ? "The window's frame picture is missing" : "ウィンドウの枠の画像がありません";
}

std::string FloatZeroDivide() {
  return English() ? "Floating point division by zero" : "0 による浮動小数点数除算";
}

std::string FloatInvalidOp() {
  return English() ? "Invalid floating point operation" : "不正な浮動小数点数演算命令";
}

std::string GBlurNeeds24Bit() { return "GBlur only works for 24-bit bitmaps"; }

// The English wording puts the article "a" before both names, so the names are passed without one.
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

// The reason is put in as it stands and no full stop is added after it.
std::string CannotOpenFile(std::string_view name, std::string_view reason) {
  if (English()) return Join({"Cannot open file ", name, ". ", reason});
  return Join({"ファイル ", name, " は開けません。 ", reason, " "});
}

// A fragment without capital or full stop, meant to be embedded as the reason in a longer message;
// several texts below have the same form.
std::string NotARegularFile() {
  return English() ? "it is not a regular file" : "通常のファイルではありません";
}

// The limit is already in KiB and is printed unchanged, unlike the byte limits that
// PictureNeedsTooMuchMemory and the profile texts convert.
std::string FileLongerThan(long long kib) {
  if (English()) return Join({"it is longer than ", std::to_string(kib), " KiB"});
  return Join({std::to_string(kib), " KiB を超えています"});
}

// The text supplies the dot, so the extension comes without one: "xyz" gives "(.xyz)".
std::string UnknownPictureExtension(std::string_view extension) {
  if (English()) return Join({"Unknown picture file extension (.", extension, ")"});
  return Join({"拡張子 .", extension, " の画像形式は処理できません"});
}

std::string CannotCreateFile(std::string_view name, std::string_view reason) {
  if (English()) return Join({"Cannot create file ", name, ". ", reason});
  return Join({"ファイル ", name, " を作成できません。 ", reason});
}

// The reason follows a colon in both languages, so a fragment such as PictureDataDamaged's
// completes the sentence.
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

// An empty found means that the content matched no readable format, which selects a different
// sentence. Otherwise named "PNG" and found "JPEG" for a.png give "The name of a.png says PNG, but
// it holds a picture in JPEG format".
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

// Also the Japanese text for library errors with the gist EndsEarly, so a change of wording here
// shows up there too.
std::string PictureFileEndsEarly() {
  return English() ? "the file ends before the picture does"
                   : "画像の途中でファイルが終わっています";
}

std::string PictureHasNoPixels() {
  return English() ? "the picture has no pixels" : "画像にピクセルがありません";
}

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

std::string PictureNeedsTooMuchMemory(long long limit_bytes) {
  // Integer division drops any remainder: 67108864 bytes print as 64, but a limit of one and a
  // half MiB would print as 1. Limits in whole MiB are shown exactly.
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"a piece of it would take more than ", mib, " MiB to decode"});
  return Join({"デコードに一度に ", mib, " MiB を超えるメモリが必要です"});
}

// Doubles as LibraryReason's fallback when reading fails for a cause it cannot name.
std::string PictureDataDamaged() {
  return English() ? "its picture data is damaged" : "画像のデータが壊れています";
}

// A complete notice rather than a fragment: the picture is still shown, only unrotated. The reason
// goes inside parentheses, where ExifDamaged and NotAnOrientation fit.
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

// Only words the value; deciding which values count as orientations is left to the caller.
std::string NotAnOrientation(long long value) {
  if (English()) return Join({"the value ", std::to_string(value), " is not an orientation"});
  return Join({"値 ", std::to_string(value), " は向きではありません"});
}

// The colour counterpart of OrientationIgnored: the picture stays usable and the reason, such as
// ProfileNotReadable's, goes in parentheses.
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

std::string ProfileTooLarge(long long limit_bytes) {
  // Whole MiB, rounded down, as in PictureNeedsTooMuchMemory.
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"it is larger than ", mib, " MiB"});
  return Join({mib, " MiB を超えています"});
}

std::string ProfileNeedsTooMuchMemory(long long limit_bytes) {
  const std::string mib = std::to_string(limit_bytes / (1024 * 1024));
  if (English()) return Join({"its tables would take more than ", mib, " MiB"});
  return Join({"テーブルに ", mib, " MiB を超えるメモリが必要です"});
}

std::string ProfileChunksIncomplete() {
  return English() ? "some of its pieces are missing or repeated"
                   : "一部の断片が欠けているか重複しています";
}

// The profile's colour space comes first and the picture's second; swapped arguments would still
// read well but state the opposite. "CMYK" and "RGB" give "it describes CMYK colours, the picture
// has RGB pixels".
std::string ProfileForOtherPixels(std::string_view profile_space, std::string_view picture_space) {
  if (English()) {
    return Join(
        {"it describes ", profile_space, " colours, the picture has ", picture_space, " pixels"});
  }
  return Join(
      {profile_space, " の色を記述していますが、画像のピクセルは ", picture_space, " です"});
}

std::string OutOfMemory() { return English() ? "Out of memory" : "メモリが不足しています"; }

// CheckScaledSize throws this text for a size beyond the picture limits. The sides are long long
// so that a size too large for int is still printed as it is.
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
  // The rounding comes before the test for a whole number: 12.04 prints as "12.0" and ends as
  // "12", while 7.5 stays "7.5". snprintf cuts a huge value to the buffer instead of overrunning
  // it.
  std::snprintf(text, sizeof text, "%.1f", mm);
  std::string out = text;
  // The length test comes first because size() - 2 is unsigned and would wrap on a shorter text.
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

// The two monitors are interchangeable in the sentence, so their order does not matter.
std::string SpanMonitorsOverlap(std::string_view first, std::string_view second) {
  if (English()) {
    return Join({"Monitors ", first, " and ", second,
                 " partly cover the same desktop area; one picture cannot be spread over them"});
  }
  return Join({"モニター ", first, " と ", second,
               " がデスクトップの一部で重なっているため、1 枚の画像を広げられません"});
}

// Zero is a valid bezel according to this text; only values below it are described as wrong. A
// value of -3 is shown as "-3", without a decimal.
std::string SpanBadBezel(double bezel_mm) {
  if (English())
    return Join({"The bezel must be 0 mm or more (given: ", Millimetres(bezel_mm), ")"});
  return Join({"ベゼル幅は 0 mm 以上で指定してください (指定値: ", Millimetres(bezel_mm), ")"});
}

// The wording includes equality: a bezel exactly as wide as the monitor's shorter side is refused
// too. side_mm must be that shorter side, since the text names it so.
std::string SpanBezelTooWide(double bezel_mm, std::string_view monitor, double side_mm) {
  if (English()) {
    return Join({"A bezel of ", Millimetres(bezel_mm), " mm is not narrower than monitor ", monitor,
                 " (", Millimetres(side_mm), " mm on its shorter side)"});
  }
  return Join({"ベゼル幅 ", Millimetres(bezel_mm), " mm がモニター ", monitor, " の短い辺 (",
               Millimetres(side_mm), " mm) 以上です"});
}

// Gives an empty string for a name not in the table, which FilterPresetDisplayName takes as having
// no translation. The Japanese names are compared byte for byte, so renaming a shipped section
// means changing its key here.
std::string FilterPresetEnglishName(std::string_view section_name) {
  static constexpr std::pair<std::string_view, std::string_view> kShipped[] = {
      {"標準", "Standard"},           {"ソフト", "Soft"},
      {"くっきり", "Crisp"},          {"シャープのみ", "Sharpen only"},
      {"フィルタなし", "No filters"},
  };
  for (const auto& [japanese, english] : kShipped)
    if (section_name == japanese) return std::string(english);
  return std::string();
}

std::string FilterPresetDisplayName(std::string_view section_name) {
  if (English()) {
    const std::string english = FilterPresetEnglishName(section_name);
    // A preset without a translation keeps its section name, so it appears under the same name in
    // both languages.
    if (!english.empty()) return english;
  }
  return std::string(section_name);
}

// Both versions list the same options line by line, so an option added to one has to be added to
// the other. Each line carries its own newline, the last one included, so the caller need not add
// one.
std::string WindowUsage(std::string_view program) {
  if (English())
    return Join(
        {"Usage: ", program, " [QT-OPTIONS] [--] [FILE]\n",
         "Opens Orvane's window; FILE (a path or a file: URL) is loaded at start-up.\n", "\n",
         "  -h, --help     show this help and exit\n",
         "  -v, --version  show the version and exit\n",
         "  --             the next argument is the picture, even if it starts with '-'\n", "\n",
         "Qt's standard options (-platform NAME, -style NAME, -reverse, ...) are accepted.\n",
         "orvane-cli does the same job from the command line; see orvane-cli --help.\n"});
  return Join(
      {"使い方: ", program, " [Qt のオプション] [--] [ファイル]\n",
       "Orvane のウィンドウを開きます。ファイル (パスか file: URL) を起動時に読み込みます。\n",
       "\n", "  -h, --help     この説明を表示して終了する\n",
       "  -v, --version  バージョンを表示して終了する\n",
       "  --             次の引数は '-' で始まっていても画像のファイル名\n", "\n",
       "Qt の標準のオプション (-platform 名前, -style 名前, -reverse など) も使えます。\n",
       "コマンドラインで同じ処理をするには orvane-cli を使います (orvane-cli --help)。\n"});
}

// The option is quoted as given, which makes stray spaces or an empty argument visible.
std::string UnknownWindowOption(std::string_view option) {
  if (English()) return Join({"unknown option '", option, "'"});
  return Join({"不明なオプション '", option, "'"});
}

}  // namespace orvane::core::msg
