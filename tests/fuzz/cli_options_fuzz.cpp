// Fuzz target: orvane-cli's command line and the output names a run settles on before it starts.
// The input is the arguments after the program's name, one per line (fuzz_support.h). The names
// are only looked up in the file system, never written.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/output_names.h"
#include "core/job.h"
#include "core/picture_limits.h"
#include "fuzz_support.h"

namespace orvane::fuzz {
namespace {

// A batch never writes over one of its sources, nor twice to one file: whatever else the plan
// decides, no output is named like a source or like another output.
void CheckPlan(const cli::Options& options) {
  const cli::OutputPlan plan = cli::PlanOutputs(options.sources, options.output);
  if (!plan.problem.empty()) return;
  FUZZ_CHECK(plan.outputs.size() == options.sources.size());
  std::vector<std::string> names = plan.outputs;
  std::sort(names.begin(), names.end());
  FUZZ_CHECK(std::adjacent_find(names.begin(), names.end()) == names.end());
  for (const std::string& source : options.sources)
    FUZZ_CHECK(!std::binary_search(names.begin(), names.end(), source));
}

}  // namespace
}  // namespace orvane::fuzz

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
        FUZZ_CHECK(core::limits::IsOutputSide(options.settings.dest_width));
        FUZZ_CHECK(core::limits::IsOutputSide(options.settings.dest_height));
      }
      FUZZ_CHECK(options.settings.position_x >= 0 && options.settings.position_x <= 1);
      FUZZ_CHECK(options.settings.position_y >= 0 && options.settings.position_y <= 1);
      FUZZ_CHECK(options.settings.zoom >= core::kMinZoom &&
                 options.settings.zoom <= core::kMaxZoom);
      FUZZ_CHECK(options.settings.warp_level >= 1 && options.settings.warp_level <= 7);
      FUZZ_CHECK(options.settings.sharp_level >= 1 && options.settings.sharp_level <= 7);
      FUZZ_CHECK(options.monitor >= 0 && options.monitor <= 64);
      FUZZ_CHECK(options.jpeg_quality >= 1 && options.jpeg_quality <= 100);
      fuzz::CheckPlan(options);
      break;
    case cli::ParseResult::kUsageError:
      FUZZ_CHECK(!problem.empty());
      break;
    case cli::ParseResult::kList:
      FUZZ_CHECK(!options.list_kind.empty());
      break;
    case cli::ParseResult::kHelp:
    case cli::ParseResult::kVersion:
      break;
  }
  return 0;
}
