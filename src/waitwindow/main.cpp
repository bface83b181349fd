// Pendrel, the "Now Processing..." window Orvane shows while it works.
#include <QApplication>
#include <QStringList>

#include "pendrel_startup.h"

int main(int argc, char** argv) {
  // Read the arguments before Qt takes out the ones it understands: positions matter here.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QApplication app(argc, argv);
  orvane::waitwindow::RunPendrel(args);
  return 0;
}
