// orvane-cli: the resize job from the command line, for users who turn many
// pictures into wallpapers at once. The defaults are the main window's
// start-up settings, so a picture comes out the same either way.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_messages.h"
#include "cli_options.h"
#include "core/job.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "job_runner.h"
#include "output_names.h"
#include "progress.h"
#include "runtime/large_block.h"
#include "source_list.h"
#include "wallpaper_command.h"

namespace {

using namespace orvane;

struct Outcome {
  bool ok = false;
  std::string report;  // the --report lines
  std::string error;
  std::vector<std::string> warnings;  // metadata the load could not use
};

Outcome Process(const cli::Options& options, const std::string& source, const std::string& output,
                const std::optional<cli::OutputFolder>& within) {
  Outcome outcome;
  try {
    const cli::LoadedSource loaded = cli::LoadSource(options, source);
    outcome.warnings = cli::WarningLines(source, loaded);
    const core::ResizeSettings settings = cli::JobSettings(options, loaded.picture);
    outcome.report =
        core::ReportText(cli::RunJob(settings, loaded.picture, options, output, within).report);
    outcome.ok = true;
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// Names of failed sources the summary lists; more are left to the lines above.
constexpr std::size_t kFailuresListed = 10;

}  // namespace

int main(int argc, char** argv) {
  // Every text of the run, the engine's and our own, speaks the user's language.
  core::msg::SetLanguage(core::msg::LanguageFromEnvironment());
  cli::Options options;
  std::string problem;
  switch (cli::ParseOptions(argc, argv, options, problem)) {
    case cli::ParseResult::kHelp:
      std::fputs(cli::HelpText().c_str(), stdout);
      return 0;
    case cli::ParseResult::kVersion:
      std::puts("orvane-cli " ORVANE_VERSION);
      return 0;
    case cli::ParseResult::kUsageError:
      std::fprintf(stderr, "orvane-cli: %s\n%s\n", cli::PrintableText(problem).c_str(),
                   cli::msg::UsageHint().c_str());
      return 2;
    case cli::ParseResult::kList: {
      const std::vector<std::string> names =
          options.list_kind == "monitors"
              ? cli::MonitorChoices(argc, argv)
              : cli::CompletionList(options.list_kind, options.preset_file);
      for (const std::string& name : names) std::puts(name.c_str());
      return 0;
    }
    case cli::ParseResult::kRun:
      break;
  }
  if (options.span) return cli::RunSpan(options, argc, argv);
  if (options.set_wallpaper) return cli::RunSetWallpaper(options, argc, argv);

  const cli::SourceList list =
      cli::ListSources(options.sources, options.recursive, io::ReadableExtensions());
  const std::size_t count = list.files.size();
  std::vector<std::string> sources, subfolders;
  for (const cli::SourceFile& file : list.files) {
    sources.push_back(file.path);
    subfolders.push_back(file.subfolder);
  }
  // Several results are made whenever a folder is among the SOURCEs, even
  // when it holds one picture: its result is never named like -o.
  const bool batch = options.sources.size() > 1 || cli::AnySourceIsFolder(options.sources);
  cli::OutputPlan plan;
  if (batch && options.output.empty()) {
    plan = cli::PlanOutputs(sources, std::string(), {}, options.result_extension);
  } else if (batch) {
    plan = cli::PlanOutputs(sources, options.output, subfolders, options.result_extension);
  } else {
    plan = cli::PlanOutputs(sources, options.output, {}, options.result_extension);
  }
  if (!plan.problem.empty()) {
    std::fprintf(stderr, "orvane-cli: %s\n", cli::PrintableText(plan.problem).c_str());
    return 2;
  }
  const std::vector<std::string>& outputs = plan.outputs;
  // A folder run's results stay under -o DIR, or beside their sources inside the SOURCE folder,
  // whatever links on the way say.
  std::vector<std::optional<cli::OutputFolder>> within(count);
  for (std::size_t i = 0; i < count && batch; ++i) {
    if (!options.output.empty()) {
      within[i] = cli::OutputFolder{options.output, list.files[i].subfolder};
    } else if (!list.files[i].source_folder.empty()) {
      within[i] = cli::OutputFolder{list.files[i].source_folder, std::string()};
    }
  }

  cli::Progress progress(stderr, batch && !options.quiet && isatty(fileno(stderr)) != 0, count);
  const auto say = [&](const std::string& line) { progress.Print("orvane-cli: " + line); };
  for (const std::string& note : list.notes) say(note);
  for (const std::string& text : list.problems) say(text);
  for (const std::string& note : plan.notes) say(note);
  if (const std::string unused = cli::UnusedQualityWarning(options, outputs); !unused.empty())
    say(unused);

  std::vector<Outcome> outcomes(count);
  std::atomic<std::size_t> next{0};
  const int jobs = std::max(1, std::min<int>(options.jobs, int(count)));
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      progress.Started(std::filesystem::path(sources[i]).filename().string());
      outcomes[i] = Process(options, sources[i], outputs[i], within[i]);
      for (const std::string& warning : outcomes[i].warnings) say(warning);
      if (!outcomes[i].ok) say(sources[i] + ": " + outcomes[i].error);
      progress.Finished();
    }
  };
  // The pictures after the first take the large blocks the ones before gave back.
  const runtime::KeepBlocks keep_blocks(count > 1);
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  progress.Close();

  std::size_t written = 0;
  std::vector<std::string> failed;
  for (std::size_t i = 0; i < count; ++i) {
    if (!outcomes[i].ok) {
      failed.push_back(sources[i]);
      continue;
    }
    ++written;
    if (options.report) {
      if (batch) std::printf("[%s]\n", sources[i].c_str());
      std::fputs(outcomes[i].report.c_str(), stdout);
    }
  }
  const std::size_t failures = failed.size() + list.problems.size();
  if (batch && !options.quiet) {
    std::fflush(stdout);
    if (failed.size() > kFailuresListed) failed.clear();
    for (std::string& name : failed) name = std::filesystem::path(name).filename().string();
    say(cli::msg::Summary(written, failures, failed, plan.notes.size()));
  }
  return failures == 0 ? 0 : 1;
}
