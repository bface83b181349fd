// The command line's texts. Option names, file names and numbers stay as
// typed in both languages, so a message can be searched for either way.
#include "cli_messages.h"

#include "core/messages.h"

namespace orvane::cli::msg {
namespace {

bool English() { return core::msg::CurrentLanguage() == core::msg::Language::English; }

std::string S(std::string_view s) { return std::string(s); }

std::string N(long long n) { return std::to_string(n); }

}  // namespace

std::string UsageHint() {
  return English() ? "Try 'orvane-cli --help'." : "使い方は 'orvane-cli --help' で表示されます。";
}

std::string UnknownValue(std::string_view option, std::string_view value) {
  if (English()) return "unknown " + S(option) + ": " + S(value);
  return S(option) + " に指定された値は使えません: " + S(value);
}

std::string UnknownDesktop(std::string_view value, std::string_view known) {
  if (English()) return "unknown --desktop: " + S(value) + " (known: " + S(known) + ")";
  return "--desktop に指定された値は使えません: " + S(value) + " (使えるもの: " + S(known) + ")";
}

std::string NumberWanted(std::string_view option, int lo, int hi, std::string_view value) {
  // The designed wording of the levels names them as levels.
  const bool level = option == "--warp" || option == "--sharp";
  if (English()) {
    return S(option) + (level ? " wants a level " : " wants a number ") + N(lo) + ".." + N(hi) +
           ": " + S(value);
  }
  return S(option) + (level ? " には " + N(lo) + ".." + N(hi) + " のレベルを指定してください: "
                            : " には " + N(lo) + ".." + N(hi) + " の数を指定してください: ") +
         S(value);
}

std::string BadSize(std::string_view value) {
  if (English()) return "--size wants WxH with each side 1..4096, or original: " + S(value);
  return "--size には 幅x高さ (各辺 1..4096) か original を指定してください: " + S(value);
}

std::string BadMonitor(std::string_view value) {
  if (English()) return "--monitor wants a monitor number 1..64 or all: " + S(value);
  return "--monitor にはモニターの番号 1..64 か all を指定してください: " + S(value);
}

std::string OptionNeedsValue(std::string_view option) {
  if (English()) return "option needs a value: " + S(option);
  return "オプションに値がありません: " + S(option);
}

std::string UnknownOption(std::string_view option) {
  if (English()) return "unknown option: " + S(option);
  return "知らないオプションです: " + S(option);
}

std::string NoSource() { return English() ? "no SOURCE given" : "SOURCE が指定されていません"; }

std::string WallpaperOptionsAlone() {
  return English() ? "--monitor and --desktop go with --set-wallpaper"
                   : "--monitor と --desktop は --set-wallpaper と一緒に使います";
}

std::string WallpaperTakesOneSource() {
  return English() ? "--set-wallpaper takes one SOURCE"
                   : "--set-wallpaper に指定できる SOURCE は 1 つだけです";
}

std::string SizeRequired() {
  return English() ? "--size is required" : "--size を指定してください";
}

std::string OutputMustBeFolder(std::string_view output) {
  if (English()) return "with several SOURCEs, --output must be an existing folder: " + S(output);
  return "SOURCE が複数のとき、--output は既にあるフォルダでなければなりません: " + S(output);
}

std::string OutputExtension(const std::vector<std::string>& extensions, std::string_view output) {
  std::string list;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) {
      if (English()) {
        list += i + 1 == extensions.size() ? " or " : ", ";
      } else {
        list += "、";
      }
    }
    list += extensions[i];
  }
  if (English()) return "the output name must end in " + list + ": " + S(output);
  return "出力ファイル名の拡張子は " + list + " のどれかにしてください: " + S(output);
}

std::string NoPresetNamed(std::string_view name) {
  if (English()) return "no preset named " + S(name);
  return "プリセット " + S(name) + " はありません";
}

std::string OwnSizeOutOfRange(int width, int height) {
  const std::string size = N(width) + "x" + N(height);
  if (English()) return "its own size " + size + " is outside 1..4096; give --size";
  return "原寸 " + size + " は 1..4096 の範囲を超えています。--size を指定してください";
}

std::string OutputOverwritesSource(std::string_view output) {
  if (English()) return "the output would overwrite its source: " + S(output);
  return "出力がソースを上書きしてしまいます: " + S(output);
}

std::string Renamed(std::string_view source, std::string_view usual, std::string_view name) {
  if (English()) {
    return S(source) + ": " + S(usual) + " is a source or another result of this run; writing " +
           S(name);
  }
  return S(source) + ": " + S(usual) + " はこの実行のソースか別の結果なので、" + S(name) +
         " に書き出します";
}

std::string WarningPrefix() { return English() ? "warning: " : "警告: "; }

std::string WallpaperSet(std::string_view desktop, std::string_view file) {
  if (English()) return "wallpaper set (" + S(desktop) + "): " + S(file);
  return "壁紙を設定しました (" + S(desktop) + "): " + S(file);
}

std::string GivenTwice(std::string_view source) {
  if (English()) return S(source) + " is given more than once; it is made once";
  return S(source) + " は 2 回以上指定されています。1 回だけ処理します";
}

std::string FolderUnreadable(std::string_view folder, std::string_view reason) {
  if (English()) return "the folder " + S(folder) + " cannot be read, skipped: " + S(reason);
  return "フォルダ " + S(folder) + " は読めないので飛ばします: " + S(reason);
}

std::string FolderLoop(std::string_view folder) {
  if (English()) {
    return S(folder) + " leads back to a folder already searched (a loop of links), skipped";
  }
  return S(folder) + " はすでに調べたフォルダに戻るリンク (ループ) なので飛ばします";
}

std::string NoPicturesInFolder(std::string_view folder) {
  if (English()) return "the folder " + S(folder) + " holds no picture Orvane reads";
  return "フォルダ " + S(folder) + " には読める画像がありません";
}

std::string ProgressTimes(std::string_view elapsed, std::string_view remaining) {
  if (English()) {
    return S(elapsed) + " elapsed" + (remaining.empty() ? "" : ", about " + S(remaining) + " left");
  }
  return "経過 " + S(elapsed) + (remaining.empty() ? "" : "、残り約 " + S(remaining));
}

std::string Summary(std::size_t written, std::size_t failed,
                    const std::vector<std::string>& failed_names, std::size_t renamed) {
  std::string names;
  for (const std::string& name : failed_names) names += (names.empty() ? "" : ", ") + name;
  if (English()) {
    std::string text = N((long long)written) + " written, " + N((long long)failed) + " failed";
    if (!names.empty()) text += " (" + names + ")";
    text += ", " + N((long long)renamed) + " renamed to avoid overwriting";
    return text;
  }
  std::string text = N((long long)written) + " 件書き出し、" + N((long long)failed) + " 件失敗";
  if (!names.empty()) text += " (" + names + ")";
  text += "、上書きを避けて別名にしたもの " + N((long long)renamed) + " 件";
  return text;
}

}  // namespace orvane::cli::msg
