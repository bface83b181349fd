// Orvane's entry point: the application, the desktop's colours for the
// system colours, and the main window.
#include <QApplication>
#include <QIcon>

#include "controls/system_colors.h"
#include "main_window.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvane");
  QApplication::setWindowIcon(QIcon(":/images/icon.png"));
  orvane::platform::InstallFontSubstitutes();
  orvane::controls::LoadSystemColors();
  orvane::ui::MainWindow window;
  window.show();
  return app.exec();
}
