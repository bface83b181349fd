// Where a test finds the programs it runs (the command line, the wait window, a peer process):
// an environment variable when one is set, for running the tests against another build or an
// installation; otherwise a path relative to the test's own executable, so that the build tree
// can move without the tests carrying its old absolute path.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvane::testing {

// The folder of the running test executable.
inline std::filesystem::path TestExecutableFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path();
}

// `variable`'s value when set and not empty, else `relative` resolved against the folder of the
// test executable.
inline std::string TestProgram(const char* variable, const char* relative) {
  if (const char* chosen = std::getenv(variable); chosen && *chosen) return chosen;
  return (TestExecutableFolder() / relative).lexically_normal().string();
}

}  // namespace orvane::testing
