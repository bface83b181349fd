// Orvane's entry point: the application and its main window, and the picture
// named on the command line (a file manager's "Open with" passes one).
#include <QApplication>

#include "application.h"
#include "main_window.h"
#include "platform/display_session.h"

int main(int argc, char** argv) {
  // Qt picks its window-system back end when the application is made.
  orvane::platform::ChooseQtPlatform();
  QApplication app(argc, argv);
  orvane::ui::SetUpApplication(app);
  orvane::ui::MainWindow window;
  window.show();
  orvane::ui::LoadStartUpPicture(window, QCoreApplication::arguments());
  return app.exec();
}
