// Fuzz target: orvane-cli's command line. The input is the arguments after the program's name,
// one per line (fuzz_support.h).
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  std::vector<std::string> arguments = fuzz::SplitArguments(data, size);
  arguments.insert(arguments.begin(), "orvane-cli");
  // getopt_long reorders argv, so it gets pointers of its own into our strings.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  cli::Options options;
  std::string problem;
  const cli::ParseResult result =
      cli::ParseOptions(int(arguments.size()), argv.data(), options, problem);
  switch (result) {
    case cli::ParseResult::kRun:
      FUZZ_CHECK(!options.sources.empty());
      FUZZ_CHECK(options.jobs >= 1);
      // The sizes the help text promises.
      if (options.size_given && !options.original_size) {
        FUZZ_CHECK(options.settings.dest_width >= 1 && options.settings.dest_width <= 4096);
        FUZZ_CHECK(options.settings.dest_height >= 1 && options.settings.dest_height <= 4096);
      }
      FUZZ_CHECK(options.settings.warp_level >= 1 && options.settings.warp_level <= 7);
      FUZZ_CHECK(options.settings.sharp_level >= 1 && options.settings.sharp_level <= 7);
      FUZZ_CHECK(options.monitor >= 0 && options.monitor <= 64);
      break;
    case cli::ParseResult::kUsageError:
      FUZZ_CHECK(!problem.empty());
      break;
    case cli::ParseResult::kHelp:
    case cli::ParseResult::kVersion:
      break;
  }
  return 0;
}
