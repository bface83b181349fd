// What every Orvane window needs from the application before it is built:
// the program's name and icon, the design's fonts, the desktop's colours as
// the system colours, and Qt's own dialogs in the user's language.
#pragma once

#include <QLocale>

class QApplication;

namespace orvane::ui {

// Call once, after the QApplication exists and before the first window.
void SetUpApplication(QApplication& app);

// Loads Qt's translations of its own texts (standard buttons, the open and
// save dialogs) for `locale`; false when none are installed for it.
bool InstallQtTranslations(const QLocale& locale);

}  // namespace orvane::ui
