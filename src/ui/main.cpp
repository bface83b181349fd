// Orvane's entry point: the command line, the application and its main window, and the picture
// named on the command line (a file manager's "Open with" passes one).
#include <QApplication>
#include <cstdio>

#include "application.h"
#include "core/messages.h"
#include "main_window.h"
#include "platform/display_session.h"

#ifndef ORVANE_VERSION
#define ORVANE_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  // Help, the version and a mistyped option are answered before Qt looks for a display.
  orvane::core::msg::SetLanguage(orvane::core::msg::LanguageFromEnvironment());
  using Kind = orvane::ui::StartUpRequest::Kind;
  const orvane::ui::StartUpRequest request = orvane::ui::ParseStartUpArguments(argc, argv);
  switch (request.kind) {
    case Kind::Help:
      std::fputs(orvane::ui::WindowUsage("orvane").c_str(), stdout);
      return 0;
    case Kind::Version:
      std::puts("orvane " ORVANE_VERSION);
      return 0;
    case Kind::UsageError:
      std::fprintf(stderr, "orvane: %s\n%s", request.problem.c_str(),
                   orvane::ui::WindowUsage("orvane").c_str());
      return 2;
    case Kind::Run:
      break;
  }
  // Qt picks its window-system back end when the application is made.
  orvane::platform::ChooseQtPlatform();
  QApplication app(argc, argv);
  orvane::ui::SetUpApplication(app);
  orvane::ui::MainWindow window;
  window.show();
  orvane::ui::LoadStartUpPicture(window, QCoreApplication::arguments());
  return app.exec();
}
