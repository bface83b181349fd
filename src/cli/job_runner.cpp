// The command line's one way through a job.
#include "job_runner.h"

#include <filesystem>
#include <utility>

#include "cli_messages.h"
#include "core/errors.h"
#include "core/picture_limits.h"
#include "io/picture_io.h"
#include "output_names.h"

namespace orvane::cli {
namespace {

// Keeps the report, and writes the result straight to the output file (so that the picture is
// never copied) or keeps it.
class JobSink : public core::ResultSink {
 public:
  // The sink keeps references, not copies, to the two optionals and to `kept`, so all three must
  // outlive it. RunJob sees to that by holding them in its own frame or parameters until the
  // resize has returned.
  JobSink(const std::optional<std::string>& output, const std::optional<OutputFolder>& within,
          int jpeg_quality, JobResult& kept)
      : output_(output), within_(within), jpeg_quality_(jpeg_quality), kept_(kept) {}
  void ShowReport(const core::ResizeReport& report) override { kept_.report = report; }
  void ShowResult(const core::Bitmap& result) override {
    if (!output_) {
      kept_.result = result;
      return;
    }
    // A folder mirrored from the sources' tree is made when its first result is; a failure
    // here shows as the file's own.
    if (within_) {
      PrepareOutputFolder(*output_, within_->folder, within_->subfolder);
    } else {
      std::error_code error;
      const auto folder = std::filesystem::path(*output_).parent_path();
      // A bare file name such as "a.png" has no parent path, so there is nothing to make.
      if (!folder.empty()) std::filesystem::create_directories(folder, error);
    }
    io::SaveImageByExtension(result, *output_, jpeg_quality_);
  }

 private:
  const std::optional<std::string>& output_;
  const std::optional<OutputFolder>& within_;
  int jpeg_quality_;
  JobResult& kept_;
};

}  // namespace

LoadedSource LoadSource(const Options& options, const std::string& path) {
  LoadedSource source;
  source.picture = io::LoadPicture(path, options.load, &source.warnings);
  return source;
}

std::vector<std::string> WarningLines(const std::string& path, const LoadedSource& source) {
  std::vector<std::string> lines;
  for (const std::string& warning : source.warnings)
    lines.push_back(path + ": " + msg::WarningPrefix() + warning);
  return lines;
}

core::ResizeSettings JobSettings(const Options& options, const core::Picture& picture,
                                 std::optional<std::pair<int, int>> fallback) {
  core::ResizeSettings settings = options.settings;
  // --size original wins over everything else. Otherwise `fallback` applies only without -s, and
  // when neither case holds the destination already in `options.settings` stands.
  if (options.original_size) {
    settings.dest_width = picture.image.Width();
    settings.dest_height = picture.image.Height();
    // The picture's size is known only once it is loaded, so this range check cannot happen at
    // parsing. In a batch the throw becomes this one source's error, and the other sources go on.
    if (!core::limits::IsOutputSide(settings.dest_width) ||
        !core::limits::IsOutputSide(settings.dest_height))
      throw core::Error(msg::OwnSizeOutOfRange(settings.dest_width, settings.dest_height));
  } else if (!options.size_given && fallback) {
    settings.dest_width = fallback->first;
    settings.dest_height = fallback->second;
  }
  return settings;
}

JobResult RunJob(const core::ResizeSettings& settings, const core::Picture& picture,
                 const Options& options, const std::optional<std::string>& output,
                 const std::optional<OutputFolder>& within) {
  JobResult done;
  // `done` is declared before the sink because the sink fills it through a reference while
  // RunResize runs. An exception from resizing or saving passes straight to the caller, and no
  // JobResult is returned.
  JobSink sink(output, within, options.jpeg_quality, done);
  core::RunResize(settings, picture, sink);
  return done;
}

}  // namespace orvane::cli
