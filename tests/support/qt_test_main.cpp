// main() for the tests of Qt code: an application object (offscreen unless the caller chose a
// platform, so the tests need no display) around the usual Google Test run.
#include <gtest/gtest.h>

#include <QApplication>

#include "run_selected_tests.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return orvane::testing::RunSelectedTests();
}
