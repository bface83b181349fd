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
#include "core/errors.h"
#include "core/job.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "output_names.h"
#include "progress.h"
#include "source_list.h"
#include "wallpaper_command.h"

namespace {

using namespace orvane;

// Keeps the report and writes the result straight to the output file, so
// that the picture is never copied.
class FileSink : public core::ResultSink {
 public:
  FileSink(std::string output, int jpeg_quality)
      : output_(std::move(output)), jpeg_quality_(jpeg_quality) {}
  void ShowReport(const core::ResizeReport& report) override { report_ = report; }
  void ShowResult(const core::Bitmap& result) override {
    // A folder mirrored from the sources' tree is made when its first
    // result is; a failure here shows as the file's own.
    std::error_code error;
    const auto folder = std::filesystem::path(output_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    io::SaveImageByExtension(result, output_, jpeg_quality_);
  }
  const core::ResizeReport& Report() const { return report_; }

 private:
  std::string output_;
  int jpeg_quality_;
  core::ResizeReport report_;
};

struct Outcome {
  bool ok = false;
  std::string report;  // the --report lines
  std::string error;
  std::vector<std::string> warnings;  // metadata the load could not use
};

Outcome Process(const cli::Options& options, const std::string& source, const std::string& output) {
  Outcome outcome;
  try {
    const core::Picture picture = io::LoadPicture(source, options.load, &outcome.warnings);
    core::ResizeSettings settings = options.settings;
    if (options.original_size) {
      settings.dest_width = picture.image.Width();
      settings.dest_height = picture.image.Height();
      if (settings.dest_width < 1 || settings.dest_width > 4096 || settings.dest_height < 1 ||
          settings.dest_height > 4096) {
        throw core::Error(cli::msg::OwnSizeOutOfRange(settings.dest_width, settings.dest_height));
      }
    }
    FileSink sink(output, options.jpeg_quality);
    core::RunResize(settings, picture, sink);
    const core::ResizeReport& r = sink.Report();
    outcome.report =
        "Source Size (x,y)=" + core::FormatSize(r.source_width, r.source_height) +
        "\nDestination Size (x,y)=" + core::FormatSize(r.scaled_width, r.scaled_height) +
        "\nCanvas Size (x,y)=" + core::FormatSize(r.canvas_width, r.canvas_height) +
        "\nScalling Ratio=" + core::FormatRatio(r.scale_ratio) +
        "\nGauge=" + std::to_string(core::GaugeValue(r.scale_ratio)) + "\n";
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
    plan = cli::PlanOutputs(sources, std::string());
  } else if (batch) {
    plan = cli::PlanOutputs(sources, options.output, subfolders);
  } else {
    plan = cli::PlanOutputs(sources, options.output);
  }
  if (!plan.problem.empty()) {
    std::fprintf(stderr, "orvane-cli: %s\n", cli::PrintableText(plan.problem).c_str());
    return 2;
  }
  const std::vector<std::string>& outputs = plan.outputs;

  cli::Progress progress(stderr, batch && !options.quiet && isatty(fileno(stderr)) != 0, count);
  const auto say = [&](const std::string& line) { progress.Print("orvane-cli: " + line); };
  for (const std::string& note : list.notes) say(note);
  for (const std::string& text : list.problems) say(text);
  for (const std::string& note : plan.notes) say(note);

  std::vector<Outcome> outcomes(count);
  std::atomic<std::size_t> next{0};
  const int jobs = std::max(1, std::min<int>(options.jobs, int(count)));
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      progress.Started(std::filesystem::path(sources[i]).filename().string());
      outcomes[i] = Process(options, sources[i], outputs[i]);
      for (const std::string& warning : outcomes[i].warnings)
        say(sources[i] + ": " + cli::msg::WarningPrefix() + warning);
      if (!outcomes[i].ok) say(sources[i] + ": " + outcomes[i].error);
      progress.Finished();
    }
  };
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
