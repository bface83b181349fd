// Where each result of a run goes, decided before any job starts, so that a
// batch never writes over one of its own sources or twice to one file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::cli {

struct OutputPlan {
  std::vector<std::string> outputs;  // one per source, in the sources' order
  // One line per result that could not have its usual name, saying the name
  // it gets instead.
  std::vector<std::string> notes;
  std::string problem;  // non-empty: the run must not start
};

// The name orvane-cli gives the result of `source`: io's suggested name
// (<name>_HD.png) with `extension` (".png", ".jpg", ...) in place of its own.
std::string ResultFileName(const std::string& source, const std::string& extension);

// Names the result of every source: `output` itself for one source (a file
// name), `output`/<name>_HD<extension> for several, or <name>_HD<extension>
// beside each source when `output` is empty. A usual name that is one of the run's
// sources, or an earlier result's, becomes <name>_HD-2.png, -3, ...; an
// output file named outright that is its own source is a problem. Files are
// compared as the same file (links, "./" and ".." included) where they exist,
// by their absolute paths where they do not.
// `subfolders`, when given, holds one folder per source, relative to
// `output`, that the result goes into (for a tree of folders mirrored under
// -o DIR); it is not used without `output`.
OutputPlan PlanOutputs(const std::vector<std::string>& sources, const std::string& output,
                       const std::vector<std::string>& subfolders = {},
                       const std::string& extension = ".png");

// Whether `path` is `folder` or lies below it, both resolved (no links, no "." or "..").
bool IsWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Readies the folder a result of a folder run goes into, just before it is written: the folders
// of `subfolder` below `folder` are made where missing, and a result whose folder, resolved,
// lies outside `folder` is refused. A folder of `subfolder` that is a link is refused even when
// it leads back inside, since whoever made it there chose where our results would go. `output`
// names the result in messages. Throws core::FileError.
void PrepareOutputFolder(const std::string& output, const std::string& folder,
                         const std::string& subfolder);

}  // namespace orvane::cli
