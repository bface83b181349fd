// orvane-cli: the resize job from the command line, for users who turn many
// pictures into wallpapers at once. The defaults are the main window's
// start-up settings, so a picture comes out the same either way.
#include <getopt.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_options.h"
#include "core/errors.h"
#include "core/job.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "output_names.h"
#include "wallpaper_command.h"

namespace {

using namespace orvane;

// Keeps the report and writes the result straight to the output file, so
// that the picture is never copied.
class FileSink : public core::ResultSink {
 public:
  explicit FileSink(std::string output) : output_(std::move(output)) {}
  void ShowReport(const core::ResizeReport& report) override { report_ = report; }
  void ShowResult(const core::Bitmap& result) override {
    io::SaveImageByExtension(result, output_);
  }
  const core::ResizeReport& Report() const { return report_; }

 private:
  std::string output_;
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
        throw core::Error("its own size " + std::to_string(settings.dest_width) + "x" +
                          std::to_string(settings.dest_height) +
                          " is outside 1..4096; give --size");
      }
    }
    FileSink sink(output);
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

// The locale the user's messages follow: LC_ALL, then LC_MESSAGES, then LANG.
std::string MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's errors speak the user's language.
  core::msg::SetLanguage(core::msg::LanguageForLocale(MessagesLocale()));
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
      std::fprintf(stderr, "orvane-cli: %s\nTry 'orvane-cli --help'.\n", problem.c_str());
      return 2;
    case cli::ParseResult::kRun:
      break;
  }
  if (options.set_wallpaper) return cli::RunSetWallpaper(options, argc, argv);

  const std::size_t count = options.sources.size();
  const cli::OutputPlan plan = cli::PlanOutputs(options.sources, options.output);
  if (!plan.problem.empty()) {
    std::fprintf(stderr, "orvane-cli: %s\n", plan.problem.c_str());
    return 2;
  }
  for (const std::string& note : plan.notes) std::fprintf(stderr, "orvane-cli: %s\n", note.c_str());
  const std::vector<std::string>& outputs = plan.outputs;

  std::vector<Outcome> outcomes(count);
  std::atomic<std::size_t> next{0};
  const int jobs = std::max(1, std::min<int>(options.jobs, int(count)));
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      outcomes[i] = Process(options, options.sources[i], outputs[i]);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();

  int status = 0;
  for (std::size_t i = 0; i < count; ++i) {
    for (const std::string& warning : outcomes[i].warnings) {
      std::fprintf(stderr, "orvane-cli: %s: warning: %s\n", options.sources[i].c_str(),
                   warning.c_str());
    }
    if (!outcomes[i].ok) {
      std::fprintf(stderr, "orvane-cli: %s: %s\n", options.sources[i].c_str(),
                   outcomes[i].error.c_str());
      status = 1;
      continue;
    }
    if (options.report) {
      if (count > 1) std::printf("[%s]\n", options.sources[i].c_str());
      std::fputs(outcomes[i].report.c_str(), stdout);
    }
  }
  return status;
}
