// The stand-in for libFuzzer's main() where there is no libFuzzer (gcc builds): every file of
// the folders and files named on the command line goes to LLVMFuzzerTestOneInput once, in
// name order, each in a buffer of exactly its size so that AddressSanitizer sees any read past
// its end. Nothing to run is a failure, so that a corpus that went missing never passes.
// -rss_limit_mb=N, as libFuzzer's, fails the run when the process's peak resident memory
// passes N MiB (not under the sanitizers, whose own memory counts in); other options are
// libFuzzer's and ignored.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sanitized.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  long rss_limit_mb = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("-rss_limit_mb=", 0) == 0) {
      rss_limit_mb = std::atol(argument.c_str() + 14);
      continue;
    }
    if (argument.rfind("-", 0) == 0) continue;
    const fs::path named(argv[i]);
    std::error_code error;
    if (fs::is_directory(named, error)) {
      for (const auto& entry : fs::directory_iterator(named))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else if (fs::is_regular_file(named, error)) {
      inputs.push_back(named);
    } else {
      std::fprintf(stderr, "no such corpus folder or file: %s\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to run\n");
    return 2;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 2;
    }
    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    // Named before it runs, so that a crash says which input it was.
    std::fprintf(stderr, "running %s (%zu bytes)\n", input.c_str(), bytes.size());
    const auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!orvane::testing::kSanitized && rss_limit_mb > 0 && usage.ru_maxrss / 1024 > rss_limit_mb) {
      std::fprintf(stderr, "%s: peak resident memory %ld MiB, more than %ld\n", input.c_str(),
                   long(usage.ru_maxrss / 1024), rss_limit_mb);
      return 1;
    }
  }
  std::fprintf(stderr, "%zu inputs ran\n", inputs.size());
  return 0;
}
