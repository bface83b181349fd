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

}  // namespace

bool InstallQtTranslations(const QLocale& locale) { return Install("qtbase", &locale); }

void ChooseLanguage(const QLocale& locale) {
  const core::msg::Language language = core::msg::LanguageForLocale(locale.name().toStdString());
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
  ChooseLanguage(QLocale::system());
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

}  // namespace orvane::ui
