// The application's set-up shared by the program and its tools.
#include "application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "controls/system_colors.h"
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
  app.setWindowIcon(QIcon(":/images/icon.png"));
  platform::InstallFontSubstitutes();
  controls::LoadSystemColors();
  InstallQtTranslations(QLocale::system());
}

}  // namespace orvane::ui
