// What the fuzz targets share: the libFuzzer entry's declaration, a check that stops the run
// where a property of ours does not hold, and turning an input into a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Aborts with the failed condition, so that libFuzzer (or the corpus replay) records the input
// as a crash: a property that does not hold is as much a fault as a bad memory access.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace orvane::fuzz {

// The arguments of a command line written one per line: a NUL or a newline ends each, so
// empty arguments are possible; text after the last separator is one more argument.
inline std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\0' || data[i] == '\n') {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current += char(data[i]);
    }
  }
  if (!current.empty()) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace orvane::fuzz
