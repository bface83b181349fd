// The wallpaper texts. They carry the names the user would search for (the desktop, the schema,
// the service, the program) so that a failure can be followed up without reading our code. The
// language is the run's, chosen once through core::msg::SetLanguage.
#include "messages.h"

#include "core/messages.h"

namespace orvane::wallpaper::msg {
namespace {

// Builds each text as a finished string from the caller's parameters, with an English and a
// Japanese wording side by side. The choice between them is made when a function is called, and
// every language other than English gets the Japanese text. Parameters go in unchanged, so
// trimming or turning an index into a number is the caller's part. The views are copied into
// strings first because the texts are joined with +, which needs a std::string on one side.
std::string Str(std::string_view s) { return std::string(s); }

// Asks for the current language on each call and keeps no copy, so a text that has already been
// built does not change if the language is set later.
bool English() { return core::msg::CurrentLanguage() == core::msg::Language::English; }

}  // namespace

// Puts each path on a line of its own after the heading, with no newline at the end. SetWallpaper
// calls this only after saving, so the paths listed are files the user can open.
std::string UnsupportedDesktop(std::string_view desktop, const std::vector<std::string>& files) {
  std::string text;
  if (English()) {
    text = "Orvane cannot set the wallpaper on the desktop \"" + Str(desktop) +
           "\"; set it by hand from ";
    // Exactly one file takes the singular; two or more, and also an empty list, take the plural.
    // The Japanese sentence has one form for every count.
    text += files.size() == 1 ? "this file:" : "these files:";
  } else {
    text = "Orvane はデスクトップ \"" + Str(desktop) +
           "\" の壁紙を設定できません。次のファイルから手で設定してください:";
  }
  for (const std::string& file : files) text += "\n" + file;
  return text;
}

std::string SchemaMissing(std::string_view desktop, std::string_view schema) {
  if (English()) {
    return Str(desktop) + ": the settings schema " + Str(schema) +
           " is not installed, so the wallpaper cannot be set";
  }
  return Str(desktop) + ": 設定スキーマ " + Str(schema) +
         " がインストールされていないため、壁紙を設定できません";
}

// Schema and key stand apart with a space, the way the gsettings command takes them, so the pair
// can be pasted after "gsettings get".
std::string KeyNotWritable(std::string_view desktop, std::string_view schema,
                           std::string_view key) {
  if (English()) {
    return Str(desktop) + ": the setting " + Str(schema) + " " + Str(key) + " cannot be written";
  }
  return Str(desktop) + ": 設定 " + Str(schema) + " " + Str(key) + " に書き込めません";
}

std::string NoSessionBus(std::string_view desktop, std::string_view reason) {
  if (English()) {
    return Str(desktop) + ": no D-Bus session bus to reach the desktop through (" + Str(reason) +
           ")";
  }
  return Str(desktop) + ": デスクトップに届く D-Bus セッションバスがありません (" + Str(reason) +
         ")";
}

std::string ServiceMissing(std::string_view desktop, std::string_view service) {
  if (English()) return Str(desktop) + ": the D-Bus service " + Str(service) + " is not running";
  return Str(desktop) + ": D-Bus サービス " + Str(service) + " が動いていません";
}

// The call is free text that has to read well before "failed". SetWallpaper passes "spreading the
// picture", which gives "NAME: spreading the picture failed: one picture per monitor was not
// made".
std::string CallFailed(std::string_view desktop, std::string_view call, std::string_view reason) {
  if (English()) return Str(desktop) + ": " + Str(call) + " failed: " + Str(reason);
  return Str(desktop) + ": " + Str(call) + " に失敗しました: " + Str(reason);
}

// The quotes keep an empty display name visible as "" where the sentence would otherwise show a
// gap.
std::string NoXDisplay(std::string_view desktop, std::string_view display) {
  if (English()) return Str(desktop) + ": cannot open the X display \"" + Str(display) + "\"";
  return Str(desktop) + ": X ディスプレイ \"" + Str(display) + "\" を開けません";
}

std::string ProgramMissing(std::string_view desktop, std::string_view program) {
  if (English()) return Str(desktop) + ": the program " + Str(program) + " is not installed";
  return Str(desktop) + ": プログラム " + Str(program) + " がインストールされていません";
}

std::string ProgramFailed(std::string_view desktop, std::string_view program, int exit_code,
                          std::string_view output) {
  // The code is printed as given, so a program ended by a signal shows 128 plus its number:
  // SIGTERM, 15, reads "exit code 143".
  std::string text = English() ? Str(desktop) + ": " + Str(program) + " failed with exit code " +
                                     std::to_string(exit_code)
                               : Str(desktop) + ": " + Str(program) + " が終了コード " +
                                     std::to_string(exit_code) + " で失敗しました";
  // With no output the text ends after the exit code, with no colon left hanging. The output is
  // not trimmed here; CheckProgramResult strips its trailing whitespace first.
  if (!output.empty()) text += ": " + Str(output);
  return text;
}

std::string ProgramTimedOut(std::string_view desktop, std::string_view program, int seconds) {
  if (English()) {
    return Str(desktop) + ": " + Str(program) + " did not finish within " +
           std::to_string(seconds) + " seconds";
  }
  return Str(desktop) + ": " + Str(program) + " が " + std::to_string(seconds) +
         " 秒以内に終わりませんでした";
}

std::string BadAnswer(std::string_view desktop, std::string_view program) {
  if (English()) return Str(desktop) + ": the answer of " + Str(program) + " could not be read";
  return Str(desktop) + ": " + Str(program) + " の答えを読み取れませんでした";
}

std::string MonitorNotFound(std::string_view desktop, std::string_view monitor) {
  if (English()) return Str(desktop) + ": the desktop has no monitor \"" + Str(monitor) + "\"";
  return Str(desktop) + ": デスクトップにモニター \"" + Str(monitor) + "\" がありません";
}

std::string UnsafePath(std::string_view desktop, std::string_view path) {
  if (English()) {
    return Str(desktop) + ": the path " + Str(path) +
           " has characters that cannot be passed to the desktop safely";
  }
  return Str(desktop) + ": パス " + Str(path) + " にはデスクトップに安全に渡せない文字があります";
}

// The number counts from 1, while Request::monitor is an index from 0, so SetWallpaper adds one.
// Index 2 with two monitors gives "there is no monitor 3 (2 monitors)".
std::string NoSuchMonitor(int number, int count) {
  if (English()) {
    return "there is no monitor " + std::to_string(number) + " (" + std::to_string(count) +
           (count == 1 ? " monitor)" : " monitors)");
  }
  return "モニター " + std::to_string(number) + " はありません (モニターは " +
         std::to_string(count) + " 台)";
}

std::string NoMonitorSize() {
  if (English()) return "no monitors were found to size the wallpaper by; give --size";
  return "壁紙の大きさを決めるモニターが見つかりません。--size を指定してください";
}

std::string CannotMakeFolder(std::string_view folder, std::string_view reason) {
  if (English()) return "the wallpaper folder " + Str(folder) + " cannot be made: " + Str(reason);
  return "壁紙のフォルダ " + Str(folder) + " を作れません: " + Str(reason);
}

}  // namespace orvane::wallpaper::msg
