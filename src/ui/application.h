// What every Orvane window needs from the application before it is built:
// the program's name and icon, the design's fonts, the desktop's colours as
// the system colours, and one language for everything on screen: the
// designed Japanese under a Japanese or the plain C/POSIX locale, English
// under any other.
#pragma once

#include <QLocale>

class QApplication;

namespace orvane::ui {

// Call once, after the QApplication exists and before the first window.
void SetUpApplication(QApplication& app);

// Puts the window, the engine's messages and Qt's own dialogs into the
// language `locale` calls for (see core::msg::LanguageForLocale).
void ChooseLanguage(const QLocale& locale);

// Loads Qt's translations of its own texts (standard buttons, the open and
// save dialogs) for `locale`; false when none are installed for it.
bool InstallQtTranslations(const QLocale& locale);

}  // namespace orvane::ui
