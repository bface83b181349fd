// Orvane's entry point: the application and its main window.
#include <QApplication>

#include "application.h"
#include "main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  orvane::ui::SetUpApplication(app);
  orvane::ui::MainWindow window;
  window.show();
  return app.exec();
}
