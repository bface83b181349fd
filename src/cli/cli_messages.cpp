// The command line's texts. Option names, file names and numbers stay as
// typed in both languages, so a message can be searched for either way.
#include "cli_messages.h"

#include "core/messages.h"
#include "core/picture_limits.h"
#include "core/span.h"

namespace orvane::cli::msg {
namespace {

// Picks the language for the texts below: each function asks here when it is called, builds one
// sentence from its arguments and returns it as a string of its own, so the views passed in need
// not outlive the call. Only Language::English selects the English wording; any other value falls
// through to the Japanese. Nothing is cached or printed here, so a change of language takes effect
// with the next text that is built.
bool English() { return core::msg::CurrentLanguage() == core::msg::Language::English; }

// Joining with + needs a std::string on one side, and before C++26 it has no form that takes a
// string_view, so the views are copied into strings first.
std::string S(std::string_view s) { return std::string(s); }

// Taking long long lets int limits and cast counts share one function. The digits come out without
// grouping marks, so a number reads the same in both languages.
std::string N(long long n) { return std::to_string(n); }

// The range of a destination's side, as the texts show it.
std::string OutputSides() {
  // Built from the limits themselves, so the size errors and the help follow when a limit changes.
  // Limits of 10 and 500, say, would show as "10..500".
  return N(core::limits::kMinOutputSide) + ".." + N(core::limits::kMaxOutputSide);
}

}  // namespace

// Like the other short texts, this carries no line break at its end; printing one is left to the
// caller. The help is different and ends with its own.
std::string UsageHint() {
  return English() ? "Try 'orvane-cli --help'." : "使い方は 'orvane-cli --help' で表示されます。";
}

// The option is passed with its dashes, as it was typed: "--mode" and "tall" give "unknown --mode:
// tall". The Japanese sentence puts the option first, so the two wordings cannot share one
// pattern.
std::string UnknownValue(std::string_view option, std::string_view value) {
  if (English()) return "unknown " + S(option) + ": " + S(value);
  return S(option) + " に指定された値は使えません: " + S(value);
}

// The names in known arrive already joined into one string and go in unchanged, so the separator
// between them is the caller's choice in both languages.
std::string UnknownDesktop(std::string_view value, std::string_view known) {
  if (English()) return "unknown --desktop: " + S(value) + " (known: " + S(known) + ")";
  return "--desktop に指定された値は使えません: " + S(value) + " (使えるもの: " + S(known) + ")";
}

// The value is taken as text, not as a number, so input that is no number at all can be quoted
// back too. "--warp", 1, 7 and "9" give "--warp wants a level 1..7: 9", while an option such as
// "--jobs" would get "wants a number".
std::string NumberWanted(std::string_view option, int lo, int hi, std::string_view value) {
  // The designed wording of the levels names them as levels.
  const bool level = option == "--warp" || option == "--sharp";
  if (English()) {
    // The parentheses around the choice are needed: + binds tighter than ?:, so without them the
    // joined string would become the condition.
    return S(option) + (level ? " wants a level " : " wants a number ") + N(lo) + ".." + N(hi) +
           ": " + S(value);
  }
  // In Japanese the range stands before the word for level or number, so each branch holds the
  // whole phrase, range included, instead of only the differing word.
  return S(option) +
         (level ? " には " + N(lo) + ".." + N(hi) + " のレベルを指定してください: "
                : " には " + N(lo) + ".." + N(hi) + " の数を指定してください: ") +
         S(value);
}

// The word original stays in Latin letters in the Japanese text because it is what the user has to
// type.
std::string BadSize(std::string_view value) {
  if (English())
    return "--size wants WxH with each side " + OutputSides() + ", or original: " + S(value);
  return "--size には 幅x高さ (各辺 " + OutputSides() +
         ") か original を指定してください: " + S(value);
}

// The range 1..64 is written out in both wordings instead of being passed in as in NumberWanted,
// so a change to the accepted numbers has to be made in both strings.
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

// An empty argument has nothing to quote back, so the text describes the case instead of ending in
// a value. It is kept apart from NoSource, which is for a command line with no SOURCE at all.
std::string EmptySource() {
  return English() ? "an empty argument is not a SOURCE" : "空の引数は SOURCE になりません";
}

std::string WallpaperOptionsAlone() {
  return English() ? "--monitor and --desktop go with --set-wallpaper"
                   : "--monitor と --desktop は --set-wallpaper と一緒に使います";
}

std::string WallpaperTakesOneSource() {
  return English() ? "--set-wallpaper takes one SOURCE"
                   : "--set-wallpaper に指定できる SOURCE は 1 つだけです";
}

// Gives the reason before the option: since --span works out a size for each monitor, an option
// that also settles the size contradicts it. The option is a parameter so that one text serves
// every such clash.
std::string SpanExcludes(std::string_view option) {
  if (English()) return "--span sizes every monitor itself; it does not go with " + S(option);
  return "--span はモニターごとの大きさで作るため、" + S(option) + " と一緒には使えません";
}

std::string SpanTakesOneSource() {
  return English() ? "--span takes one SOURCE" : "--span に指定できる SOURCE は 1 つだけです";
}

std::string SpanNeedsTarget() {
  return English() ? "--span goes with --set-wallpaper or -o FOLDER"
                   : "--span は --set-wallpaper か -o フォルダと一緒に使います";
}

// The two branches are literals of different lengths; both turn into plain character pointers, and
// the chosen one becomes the returned string. The last Japanese piece starts with a space because
// adjacent literals are joined with nothing between them.
std::string SpanMode() {
  return English()
             ? "--span takes --mode sidecut (fill every monitor) or box (the whole picture)"
             : "--span で使える --mode は sidecut (すべてのモニターを埋める) か box (画像全体)"
               " です";
}

std::string BezelWithoutSpan() {
  return English() ? "--bezel goes with --span" : "--bezel は --span と一緒に使います";
}

// The accepted names are listed here and again in both help texts, so a new name has to be added
// in four places. They stay English in the Japanese wording, since they are typed that way.
std::string BadPosition(std::string_view value) {
  if (English())
    return "--position wants X,Y, each 0..1 or 0%..100% (0,0 the top-left), a name (center, "
           "top, bottom, left, right, top-left, top-right, bottom-left, bottom-right) or auto: " +
           S(value);
  // Split so that the long list fits the source width. Each piece carries its own spaces at the
  // joins; dropping one would run two names together.
  return "--position には X,Y (各 0..1 か 0%..100%、0,0 が左上)、名前 (center, top, bottom, "
         "left, right, top-left, top-right, bottom-left, bottom-right) か auto "
         "を指定してください: " +
         S(value);
}

// The limits 1 and 8 are fixed in the wording and repeated in the help under --zoom, so all of
// them change together.
std::string BadZoom(std::string_view value) {
  if (English()) return "--zoom wants a factor 1..8: " + S(value);
  return "--zoom には 1..8 の倍率を指定してください: " + S(value);
}

std::string BadFormat(std::string_view value) {
  if (English()) return "--format wants png, jpg, bmp or gif: " + S(value);
  return "--format には png、jpg、bmp か gif を指定してください: " + S(value);
}

// Explains which results take their format from --format: those the program names itself. With -o
// FILE the extension already decides, so the option would have no say there.
std::string FormatWithoutNamedResults() {
  return English() ? "--format sets the format of the results orvane-cli names (several SOURCEs "
                     "or a folder, -o FOLDER, no -o, --span); for -o FILE its extension says it"
                   : "--format は orvane-cli が名前を付ける結果 (複数の SOURCE かフォルダ、"
                     "-o フォルダ、-o なし、--span) の形式を決めます。-o ファイルでは拡張子で"
                     "決まります";
}

// Worded as a notice and not as an error: it ends by saying that the option is not used, and the
// help likewise promises only a warning for a run without a JPEG result.
std::string QualityUnused() {
  return English() ? "--quality is for JPEG results (.jpg, .jpeg, --format jpg) and no result "
                     "of this run is one; it is not used"
                   : "--quality は JPEG の結果 (.jpg、.jpeg、--format jpg) に使うもので、"
                     "今回の結果には JPEG がないため使われません";
}

std::string BadBezel(std::string_view value) {
  // The range is the same in both languages, so it is built once before the choice. The cast keeps
  // whole millimetres only: a limit of 12.5 would be shown as 12.
  const std::string range = "0.." + N((long long)core::kMaxBezelMm);
  if (English()) return "--bezel wants millimetres, " + range + ": " + S(value);
  return "--bezel にはミリメートルを " + range + " で指定してください: " + S(value);
}

std::string SizeRequired() {
  return English() ? "--size is required" : "--size を指定してください";
}

std::string OutputFolderMissing(std::string_view folder) {
  if (English()) return "the folder of --output does not exist: " + S(folder);
  return "--output のフォルダがありません: " + S(folder);
}

std::string OutputMustBeFolder(std::string_view output) {
  if (English()) return "with several SOURCEs, --output must be an existing folder: " + S(output);
  return "SOURCE が複数のとき、--output は既にあるフォルダでなければなりません: " + S(output);
}

std::string OutputExtension(const std::vector<std::string>& extensions, std::string_view output) {
  std::string list;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    // The separator goes in front of each entry but the first, so a single extension comes out
    // bare and nothing has to be trimmed from the end.
    if (i > 0) {
      if (English()) {
        // True only at the last entry. With three entries, i = 1 gives 2 == 3 and a comma, and i =
        // 2 gives 3 == 3 and " or "; with two entries the only separator is " or ".
        list += i + 1 == extensions.size() ? " or " : ", ";
      } else {
        // The Japanese list needs no special last separator, because the closing phrase already
        // says that one of them is wanted.
        list += "、";
      }
    }
    list += extensions[i];
  }
  if (English()) return "the output name must end in " + list + ": " + S(output);
  return "出力ファイル名の拡張子は " + list + " のどれかにしてください: " + S(output);
}

// The choices come as one ready-made string, as in UnknownDesktop. They close the sentence in both
// languages, so a long list does not split it.
std::string NoPresetNamed(std::string_view name, std::string_view choices) {
  if (English()) return "no preset named " + S(name) + "; the presets are: " + S(choices);
  return "プリセット " + S(name) + " はありません。プリセットは次のとおりです: " + S(choices);
}

// Takes the numbers themselves, because this size was read from the picture and not typed. It is
// shown in the WxH form that --size accepts, 3000 and 2000 giving "3000x2000".
std::string OwnSizeOutOfRange(int width, int height) {
  const std::string size = N(width) + "x" + N(height);
  if (English()) return "its own size " + size + " is outside " + OutputSides() + "; give --size";
  return "原寸 " + size + " は " + OutputSides() +
         " の範囲を超えています。--size を指定してください";
}

std::string OutputOverwritesSource(std::string_view output) {
  if (English()) return "the output would overwrite its source: " + S(output);
  return "出力がソースを上書きしてしまいます: " + S(output);
}

// Three names take part: the source, the usual name its result would have had, and the name
// written instead. Showing all of them lets the user match a numbered file to its picture; the
// final Summary gives only the count.
std::string Renamed(std::string_view source, std::string_view usual, std::string_view name) {
  if (English()) {
    return S(source) + ": " + S(usual) + " is a source or another result of this run; writing " +
           S(name);
  }
  return S(source) + ": " + S(usual) + " はこの実行のソースか別の結果なので、" + S(name) +
         " に書き出します";
}

// The space after the colon belongs to the prefix in both languages, so a message can be appended
// to it directly.
std::string WarningPrefix() { return English() ? "warning: " : "警告: "; }

std::string WallpaperSet(std::string_view desktop, std::string_view file) {
  if (English()) return "wallpaper set (" + S(desktop) + "): " + S(file);
  return "壁紙を設定しました (" + S(desktop) + "): " + S(file);
}

std::string GivenTwice(std::string_view source) {
  if (English()) return S(source) + " is given more than once; it is made once";
  return S(source) + " は 2 回以上指定されています。1 回だけ処理します";
}

// The reason is inserted as it comes and is not translated here, so its language is whatever the
// caller obtained.
std::string FolderUnreadable(std::string_view folder, std::string_view reason) {
  if (English()) return "the folder " + S(folder) + " cannot be read, skipped: " + S(reason);
  return "フォルダ " + S(folder) + " は読めないので飛ばします: " + S(reason);
}

// The folder is named by the path that led back, and the text says it was skipped, so the user can
// tell that the search went on instead of stopping at the loop.
std::string FolderLoop(std::string_view folder) {
  if (English()) {
    return S(folder) + " leads back to a folder already searched (a loop of links), skipped";
  }
  return S(folder) + " はすでに調べたフォルダに戻るリンク (ループ) なので飛ばします";
}

// This is for links met while reading a folder; OutputThroughLink below is the counterpart for
// writing results.
std::string LinkLeavesFolder(std::string_view link) {
  if (English()) return S(link) + " is a link out of the folder being read, skipped";
  return S(link) + " は読んでいるフォルダの外へのリンクなので飛ばします";
}

std::string OutputThroughLink(std::string_view link) {
  if (English()) return "the result is not written through the link " + S(link);
  return "リンク " + S(link) + " を通して結果を書くことはしません";
}

// Names both the refused path and the folder it has to stay in, since the path alone would not
// show which boundary it crosses.
std::string OutputOutsideFolder(std::string_view output, std::string_view folder) {
  if (English()) return S(output) + " would lie outside the folder " + S(folder) + "; not written";
  return S(output) + " はフォルダ " + S(folder) + " の外になるので書きません";
}

std::string NoSuchSource(std::string_view source) {
  if (English()) return S(source) + ": no such file or folder";
  return S(source) + ": そのようなファイルやフォルダはありません";
}

std::string NoPicturesInFolder(std::string_view folder) {
  if (English()) return "the folder " + S(folder) + " holds no picture Orvane reads";
  return "フォルダ " + S(folder) + " には読める画像がありません";
}

// An empty remaining means that there is no estimate yet, and the second half is then left out
// with its comma. "0:12" and "0:48" give "0:12 elapsed, about 0:48 left"; "0:12" and an empty text
// give "0:12 elapsed". Both times arrive already formatted.
std::string ProgressTimes(std::string_view elapsed, std::string_view remaining) {
  if (English()) {
    return S(elapsed) + " elapsed" + (remaining.empty() ? "" : ", about " + S(remaining) + " left");
  }
  return "経過 " + S(elapsed) + (remaining.empty() ? "" : "、残り約 " + S(remaining));
}

// Builds the closing line from independent counts: failed is printed as given and not derived from
// failed_names, so the caller has to keep the two in step. With 5 written, 2 failed, the names
// a.png and b.png, and 1 renamed, it reads "5 written, 2 failed (a.png, b.png), 1 renamed to avoid
// overwriting".
std::string Summary(std::size_t written, std::size_t failed,
                    const std::vector<std::string>& failed_names, std::size_t renamed) {
  std::string names;
  // The string built so far tells whether a separator is due: it is empty before the first name,
  // so the list does not start with a comma.
  for (const std::string& name : failed_names) names += (names.empty() ? "" : ", ") + name;
  if (English()) {
    // N takes a signed long long while the counts are unsigned size_t, so the conversion is
    // spelled out.
    std::string text = N((long long)written) + " written, " + N((long long)failed) + " failed";
    // Without failed names the parentheses are left out as well, so a run with no failures does
    // not show an empty pair.
    if (!names.empty()) text += " (" + names + ")";
    text += ", " + N((long long)renamed) + " renamed to avoid overwriting";
    return text;
  }
  std::string text = N((long long)written) + " 件書き出し、" + N((long long)failed) + " 件失敗";
  if (!names.empty()) text += " (" + names + ")";
  text += "、上書きを避けて別名にしたもの " + N((long long)renamed) + " 件";
  return text;
}

namespace {

// The help, with {sides} where the range of a side goes.
std::string HelpTemplate() {
  // Both versions are raw literals: line breaks, indentation and quotes are printed exactly as
  // they stand, and only the two characters that close the literal must not appear in the text.
  // Apart from {sides}, the ranges and defaults are plain words, so a change to an option has to
  // be carried into both languages by hand.
  if (English()) {
    // The text starts on the same line as the opening delimiter; starting it one line lower would
    // print an empty line first.
    return R"(Usage: orvane-cli [options] SOURCE...
Resizes pictures into wallpapers of the size you choose. A SOURCE is a picture
file or a folder: a folder gives the pictures directly in it that Orvane
reads (by their extension), in name order. A picture is read by its extension:
.jpg .jpeg .png .gif .bmp .ico .webp .tif .tiff, and the phone formats .heic
.heif .avif (HEIF) and .jxl (JPEG XL).

  -o, --output PATH    one SOURCE file: the output file (format by its
                       extension: .png .jpg .jpeg .gif .bmp); several SOURCEs
                       or a folder: an existing folder, each result named
                       SOURCE-NAME_HD.png (--format). Without -o each result is
                       written beside its source that way. A result is never
                       written over a source: it is numbered instead (_HD-2.png).
      --format FORMAT  png | jpg | bmp | gif: the format of the results named
                       SOURCE-NAME_HD (several SOURCEs, a folder, -o FOLDER, no
                       -o) and of --span's pictures               (default png)
  -s, --size WxH       destination size, each {sides}; "original" means the
                       source's own size (required, but for --set-wallpaper)
  -m, --mode MODE      none | box | sidecut | stretch | fit       (default box)
      --position X,Y   where the picture falls on a canvas of another shape,
                       each 0..1 or 0%..100% from the left/top (default 0.5,0.5);
                       or center, top, bottom, left, right, top-left, top-right,
                       bottom-left, bottom-right; or auto: keep the subject
      --zoom Z         sidecut: enlarge 1..8 times beyond filling the canvas
      --fill FILL      color | frosted                            (default frosted)
      --color COLOR    box colour: #RRGGBB or one of the 16 standard colour
                       names                                      (default black)
  -f, --filter NAME    Box | Triangle | Hermite | Bell | B-Spline | Lanczos3 |
                       Mitchell, any case                         (default Lanczos3)
      --warp LEVEL     warp sharpen on at 1..7 (default: on at 5); --no-warp
      --warp-boost     double the warp strength
      --sharp LEVEL    sharpen on at 1..7 (default: off; level 3); --no-sharp
      --always-filter  run the post-filters also when the picture is reduced
      --preset NAME    take the five filter settings from that preset of
                       filterpreset.ini: your own in ~/.config/orvane/, else
                       the one installed with the program; or --presets FILE.
                       A shipped preset goes by its English name too (Standard)
      --quality N      JPEG quality 1..100 of .jpg/.jpeg results  (default 20);
                       a run without a JPEG result warns that it is not used
      --report         print the result log as the main window shows it, then
                       the gauge value
      --no-auto-orient keep a photograph as stored instead of turning it
                       upright as its EXIF orientation says
  -r, --recursive      a folder SOURCE gives the pictures of its subfolders too;
                       with -o, the subfolders are made again under the output
                       folder. Links that lead back are reported and skipped.
  -j, --jobs N         sources processed in parallel (default: the number of cores)
  -q, --quiet          no progress line and no summary, only errors
      --set-wallpaper  make the one SOURCE the desktop's wallpaper: without -s
                       at the chosen monitor's size; the picture is kept under
                       $XDG_DATA_HOME/orvane/wallpapers (and written to -o too
                       when given)
      --monitor N|all  the monitor, numbered from 1 left to right, then top to
                       bottom (as the main window's size list lists them), or
                       every monitor at its own size               (default 1)
      --desktop NAME   set it the way this desktop takes it instead of the one
                       detected: gnome, unity, budgie, pantheon, cinnamon, mate,
                       xfce, kde, sway or x11
      --span           spread the one SOURCE over every monitor as one picture:
                       each monitor shows the part behind it, at its own pixel
                       density. With --set-wallpaper, and with -o FOLDER (a file
                       per monitor named by its output, and one of the whole
                       desktop). --mode sidecut fills them all (default),
                       --mode box shows the whole picture
      --bezel MM       with --span: millimetres of frame between neighbouring
                       monitors, left out of the picture           (default 0)
  -h, --help           this text
      --version        the program's version

With several SOURCEs or a folder, a line on a terminal shows how many are
done, the file being made, the time so far and the time left; at the end a
summary says how many results were written, how many failed (and which) and
how many were renamed so as not to overwrite. Messages are in Japanese under
a Japanese locale, in English otherwise (the C and POSIX locales included).

Exit status: 0 when every output was written (and the wallpaper set), 1 when
any source failed (or the wallpaper could not be set), 2 for bad usage.
)";
    // The break before the closing delimiter is part of the literal, so the help ends with a
    // complete line.
    ;
  }
  // The columns are set for a terminal that draws a Japanese character two cells wide, so
  // descriptions and defaults line up there even though the character counts of the lines differ.
  // Count cells, not characters, when editing.
  return R"(使い方: orvane-cli [オプション] SOURCE...
画像を指定した大きさの壁紙にします。SOURCE は画像ファイルかフォルダです。
フォルダはその直下にある Orvane が読める画像 (拡張子で判断) を名前順に渡します。
画像の形式は拡張子で決まります: .jpg .jpeg .png .gif .bmp .ico .webp .tif .tiff、
スマートフォンの形式 .heic .heif .avif (HEIF) と .jxl (JPEG XL)。

  -o, --output PATH    SOURCE がファイル 1 つのとき: 出力ファイル (形式は拡張子
                       .png .jpg .jpeg .gif .bmp で決まります)。SOURCE が複数か
                       フォルダのとき: 既にあるフォルダで、結果はそれぞれ
                       SOURCE名_HD.png (--format) になります。-o がなければ結果は
                       ソースの隣にその名前で書き出します。ソースを上書きすることは
                       なく、その場合は番号付きの名前 (_HD-2.png) にします。
      --format FORMAT  png | jpg | bmp | gif: SOURCE名_HD と名付ける結果 (複数の
                       SOURCE、フォルダ、-o フォルダ、-o なし) と --span の画像の
                       形式                                       (既定 png)
  -s, --size WxH       出力の大きさ、各辺 {sides}。"original" はソースの原寸
                       (--set-wallpaper 以外では必須)
  -m, --mode MODE      none | box | sidecut | stretch | fit       (既定 box)
      --position X,Y   形の違うキャンバスのどこに画像を置くか。各 0..1 か
                       0%..100% で左・上から (既定 0.5,0.5)。center, top, bottom,
                       left, right, top-left, top-right, bottom-left,
                       bottom-right の名前か、被写体を残す auto
      --zoom Z         sidecut: キャンバスを埋める大きさからさらに 1..8 倍に拡大
      --fill FILL      color | frosted                            (既定 frosted)
      --color COLOR    ボックスの余白の色: #RRGGBB か 16 の標準色名 (既定 black)
  -f, --filter NAME    Box | Triangle | Hermite | Bell | B-Spline | Lanczos3 |
                       Mitchell、大文字小文字は問いません         (既定 Lanczos3)
      --warp LEVEL     ワープシャープを 1..7 で有効に (既定: 5 で有効); --no-warp
      --warp-boost     ワープの強さを 2 倍に
      --sharp LEVEL    シャープを 1..7 で有効に (既定: 無効、レベル 3); --no-sharp
      --always-filter  縮小するときも後処理フィルタをかける
      --preset NAME    filterpreset.ini のそのプリセットから 5 つのフィルタ設定を
                       取る: ~/.config/orvane/ にあるご自分のもの、なければ
                       プログラムと一緒にインストールされたもの; または
                       --presets FILE。付属のプリセットは英語名 (Standard) でも可
      --quality N      .jpg/.jpeg の結果の JPEG 品質 1..100      (既定 20)。
                       JPEG の結果がない実行では使われないことを警告する
      --report         メインウィンドウと同じ結果ログとゲージの値を表示する
      --no-auto-orient 写真を EXIF の向きに従って起こさず、保存されたままにする
  -r, --recursive      フォルダの SOURCE はサブフォルダの画像も渡す。-o があれば
                       出力フォルダの下に同じサブフォルダを作る。元に戻るリンクは
                       知らせて飛ばす
  -j, --jobs N         並列に処理するソースの数 (既定: コアの数)
  -q, --quiet          進み具合の行もまとめも出さず、エラーだけを出す
      --set-wallpaper  SOURCE 1 つをデスクトップの壁紙にする: -s がなければ選んだ
                       モニターの大きさで。画像は $XDG_DATA_HOME/orvane/wallpapers
                       に残す (-o があればそこにも書き出す)
      --monitor N|all  モニター。左から右へ、次に上から下へ 1 から数えた番号
                       (メインウィンドウのサイズ一覧の順) か、すべてのモニターを
                       それぞれの大きさで                          (既定 1)
      --desktop NAME   検出したデスクトップではなくこのデスクトップの方法で設定
                       する: gnome, unity, budgie, pantheon, cinnamon, mate,
                       xfce, kde, sway, x11
      --span           SOURCE 1 つをすべてのモニターにまたがる 1 枚の画像にする:
                       各モニターには後ろにある部分をそのモニターの画素密度で
                       出す。--set-wallpaper と、-o フォルダ (モニターごとに出力名
                       を付けたファイルと、デスクトップ全体のファイル) で使う。
                       --mode sidecut ですべてを埋め (既定)、--mode box で画像全体
      --bezel MM       --span で、隣り合うモニターの枠の幅 (ミリメートル)。その
                       分は画像から除く                            (既定 0)
  -h, --help           この説明
      --version        プログラムのバージョン

SOURCE が複数かフォルダのとき、端末には終わった数と全体の数、処理中のファイル、
経過時間と残り時間を 1 行で表示します。最後のまとめには、書き出した数、失敗した
数 (とそのファイル)、上書きを避けて別名にした数が出ます。メッセージは日本語の
ロケールでは日本語、それ以外 (C と POSIX ロケールも) では英語です。

終了ステータス: すべて書き出せたとき (と壁紙を設定できたとき) 0、失敗したソースが
あったとき (か壁紙を設定できなかったとき) 1、使い方の誤りは 2。
)";
  ;
}

}  // namespace

// Fills the side limits into the chosen template. The range is put in at run time because a raw
// literal cannot take in the value of a constant.
std::string HelpText() {
  std::string text = HelpTemplate();
  const std::string_view slot = "{sides}";
  // Each search resumes where the last replacement began. That ends only because the inserted
  // range, digits around two dots, can never contain the slot again; a replacement that held
  // "{sides}" would loop forever. A template without the slot passes through unchanged.
  for (auto at = text.find(slot); at != std::string::npos; at = text.find(slot, at))
    text.replace(at, slot.size(), OutputSides());
  return text;
}

}  // namespace orvane::cli::msg
