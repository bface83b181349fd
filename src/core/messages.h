// The texts of the engine's errors, and the one catalogue mechanism every library's texts use.
// Each library keeps its own user-facing texts in its own catalogue (io/messages.h,
// cli/cli_messages.h, wallpaper/messages.h, ...), built from their parameters in one place so
// that throw sites never spell texts and tests compare exact strings; a text lives here only
// when the engine itself says it or libraries below and beside each other share it (a file
// that cannot be opened or created, the system's reason, running out of memory).
#pragma once

#include <initializer_list>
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
// Whether texts are to be given in English; what every catalogue asks.
bool InEnglish();
// The parts, in order, as one text. (Chains of operator+ on temporaries trip a false
// -Wrestrict warning in GCC 12.)
std::string Join(std::initializer_list<std::string_view> parts);

// The language for a locale name as the environment gives it ("ja_JP.UTF-8",
// "en_GB", "C"): Japanese for Japanese; English for every other language and
// for the plain C/POSIX locale (or none), whose untranslated texts are English.
Language LanguageForLocale(std::string_view locale_name);

// The language for the locale of messages the environment names: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as the C library would take it.
Language LanguageFromEnvironment();

// The system's reason for a failed file operation, from its error number (errno): the
// system's own English description, or its Japanese text (the common ones; a general text
// naming the number for the rest), so that a Japanese message never carries the C library's
// English, which is all it speaks under the C locale.
std::string SystemReason(int error_number);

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
// "ファイル %s を作成できません。 %s" — name, then the system's reason.
std::string CannotCreateFile(std::string_view name, std::string_view reason);
std::string OutOfMemory();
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
}  // namespace orvane::core::msg
