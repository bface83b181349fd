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

#include "controls/system_colors.h"
#include "error_box.h"
#include "main_window.h"
#include "platform/fonts.h"

namespace orvane::ui {

bool InstallQtTranslations(const QLocale& locale) {
  // The translator lives as long as the application: Qt looks texts up in
  // it whenever a dialog is built.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(locale, "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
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
  InstallQtTranslations(QLocale::system());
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
