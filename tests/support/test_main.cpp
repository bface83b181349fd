// main() for the tests of code without Qt.
#include <gtest/gtest.h>

#include "run_selected_tests.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return orvane::testing::RunSelectedTests();
}
