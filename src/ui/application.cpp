// The application's set-up shared by the program and its tools.
#include "application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <string_view>
#include <vector>

#include "controls/system_colors.h"
#include "core/messages.h"
#include "error_box.h"
#include "main_window.h"
#include "platform/fonts.h"

namespace orvane::ui {
namespace {

// The translators ChooseLanguage installed, so that a later choice replaces
// them. They live as long as the application: Qt looks texts up in them
// whenever a window or dialog is built.
std::vector<QTranslator*>& Installed() {
  static std::vector<QTranslator*> installed;
  return installed;
}

bool Install(const QString& file, const QLocale* locale = nullptr) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const bool loaded = locale ? translator->load(*locale, file, "_",
                                                QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             : translator->load(file);
  if (!loaded) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  Installed().push_back(translator);
  return true;
}

// The options every Qt program takes (QGuiApplication and QApplication read them), by whether a
// value follows.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "qwindowtitle",
                                                    "qwindowicon",
                                                    "display",
                                                    "geometry",
                                                    "style",
                                                    "stylesheet",
                                                    "session",
                                                    "name",
                                                    "title",
                                                    "qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "sync",
                                         "nograb",  "dograb",      "testability"};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

StartUpRequest ParseStartUpArguments(int argc, const char* const* argv) {
  StartUpRequest request;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;  // a picture, or "-"
    if (arg == "--help" || arg == "-h") return {StartUpRequest::Kind::Help, {}};
    if (arg == "--version" || arg == "-v") return {StartUpRequest::Kind::Version, {}};
    // Qt takes its options with one dash or two, and a value after '=' or as the next argument.
    std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = name.find('=');
    const bool value_attached = equals != std::string_view::npos;
    name = name.substr(0, equals);
    if (IsOneOf(name, kQtOptionsWithValue)) {
      if (!value_attached) ++i;
      continue;
    }
    if (IsOneOf(name, kQtFlags) && !value_attached) continue;
    request.kind = StartUpRequest::Kind::UsageError;
    request.problem = UnknownWindowOption(arg);
    return request;
  }
  return request;
}

bool InstallQtTranslations(const QLocale& locale) { return Install("qtbase", &locale); }

void ChooseLanguage(const QLocale& locale) {
  ChooseLanguage(core::msg::LanguageForLocale(locale.name().toStdString()));
}

void ChooseLanguage(core::msg::Language language) {
  core::msg::SetLanguage(language);
  for (QTranslator* translator : Installed()) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
  Installed().clear();
  if (language == core::msg::Language::Japanese) {
    InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan));
  } else {
    // Qt's own texts are English already; ours come from the translation.
    Install(":/i18n/orvane_en.qm");
  }
}

void SetUpApplication(QApplication& app) {
  app.setApplicationName("Orvane");
  // The id ties the windows to the installed desktop entry, whose icon and
  // name the desktop shows for them.
  app.setDesktopFileName(QStringLiteral(ORVANE_APP_ID));
  QIcon icon;
  for (const QFileInfo& size : QDir(QStringLiteral(":/icons")).entryInfoList())
    icon.addFile(size.filePath());
  app.setWindowIcon(icon);
  platform::InstallFontSubstitutes();
  controls::LoadSystemColors();
  // The engine's one reading of the locale variables, which the command line and the messages
  // printed before the window exist follow too; Qt's system locale reads other variables.
  ChooseLanguage(core::msg::LanguageFromEnvironment());
}

QString StartUpPicture(const QStringList& arguments) {
  int first = 1;
  if (arguments.size() > first && arguments[first] == QLatin1String("--")) ++first;
  if (arguments.size() <= first || arguments[first].isEmpty()) return {};
  const QString& argument = arguments[first];
  const QUrl url(argument);
  const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
  return QFileInfo(path).absoluteFilePath();
}

void LoadStartUpPicture(MainWindow& window, const QStringList& arguments) {
  const QString picture = StartUpPicture(arguments);
  if (picture.isEmpty()) return;
  QTimer::singleShot(0, &window, [&window, picture] {
    Guarded(&window, [&] { window.loadSourceFile(picture); });
  });
}

std::string WindowUsage(std::string_view program) {
  if (core::msg::InEnglish())
    return core::msg::Join(
        {"Usage: ", program, " [QT-OPTIONS] [--] [FILE]\n",
         "Opens Orvane's window; FILE (a path or a file: URL) is loaded at start-up.\n", "\n",
         "  -h, --help     show this help and exit\n",
         "  -v, --version  show the version and exit\n",
         "  --             the next argument is the picture, even if it starts with '-'\n", "\n",
         "Qt's standard options (-platform NAME, -style NAME, -reverse, ...) are accepted.\n",
         "orvane-cli does the same job from the command line; see orvane-cli --help.\n"});
  return core::msg::Join(
      {"使い方: ", program, " [Qt のオプション] [--] [ファイル]\n",
       "Orvane のウィンドウを開きます。ファイル (パスか file: URL) を起動時に読み込みます。\n",
       "\n", "  -h, --help     この説明を表示して終了する\n",
       "  -v, --version  バージョンを表示して終了する\n",
       "  --             次の引数は '-' で始まっていても画像のファイル名\n", "\n",
       "Qt の標準のオプション (-platform 名前, -style 名前, -reverse など) も使えます。\n",
       "コマンドラインで同じ処理をするには orvane-cli を使います (orvane-cli --help)。\n"});
}

std::string UnknownWindowOption(std::string_view option) {
  if (core::msg::InEnglish()) return core::msg::Join({"unknown option '", option, "'"});
  return core::msg::Join({"不明なオプション '", option, "'"});
}

}  // namespace orvane::ui
