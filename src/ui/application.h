// What every Orvane window needs from the application before it is built:
// the program's name, desktop entry and icon, the design's fonts, the
// desktop's colours as the system colours, one language for everything on
// screen (the designed Japanese under a Japanese locale, English under any
// other, the plain C/POSIX locale included); and the picture named on the command line.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <string>

#include "core/messages.h"

class QApplication;

namespace orvane::ui {

class MainWindow;

// What the program's command line asks for, read before any window system is reached, so that
// --help and --version work without a display.
struct StartUpRequest {
  enum class Kind { Run, Help, Version, UsageError };
  Kind kind = Kind::Run;
  std::string problem;  // for UsageError: what was wrong, in the messages' language
};

// Reads argv: --help/-h and --version/-v; Qt's own options (with their values) are left to Qt;
// "--" ends the options; any other argument starting with '-' is a usage error. Anything else
// is a picture (StartUpPicture takes the first).
StartUpRequest ParseStartUpArguments(int argc, const char* const* argv);

// Call once, after the QApplication exists and before the first window.
void SetUpApplication(QApplication& app);

// Puts the window, the engine's messages and Qt's own dialogs into
// `language`.
void ChooseLanguage(core::msg::Language language);
// The same for the language `locale` calls for (see
// core::msg::LanguageForLocale).
void ChooseLanguage(const QLocale& locale);

// Loads Qt's translations of its own texts (standard buttons, the open and
// save dialogs) for `locale`; false when none are installed for it.
bool InstallQtTranslations(const QLocale& locale);

// The picture named on Orvane's command line, as a file manager's "Open
// with" passes it: the first argument after the program's name (after "--"
// when that comes first), `arguments` as QCoreApplication::arguments() gives
// them with Qt's own options taken out. A file: URL stands for its local
// file, and a relative path is made absolute against the working folder.
// Empty when no picture is named.
QString StartUpPicture(const QStringList& arguments);

// Loads the picture StartUpPicture() names into `window` once the event
// loop runs (the window is on screen by then), with the steps and the error
// box of a drop; nothing when none is named.
void LoadStartUpPicture(MainWindow& window, const QStringList& arguments);

// The window program's command line: its usage (for --help, and after an error), and the
// error for an option it does not know.
std::string WindowUsage(std::string_view program);
std::string UnknownWindowOption(std::string_view option);

}  // namespace orvane::ui
