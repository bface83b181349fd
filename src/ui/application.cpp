// The application's set-up shared by the program and its tools.
#include "application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <vector>

#include "controls/system_colors.h"
#include "core/messages.h"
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
  app.setWindowIcon(QIcon(":/images/icon.png"));
  platform::InstallFontSubstitutes();
  controls::LoadSystemColors();
  ChooseLanguage(QLocale::system());
}

}  // namespace orvane::ui
