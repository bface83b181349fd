// The pictures a run works on, from the SOURCEs as typed: files as they are,
// folders opened to the pictures in them. Decided before any job starts, so
// that the progress knows the total and output names are settled in one pass.
#pragma once

#include <string>
#include <vector>

namespace orvane::cli {

struct SourceFile {
  std::string path;
  // The folder, relative to the SOURCE folder it was found under, that the
  // result goes into below -o DIR; empty for files given themselves and for
  // pictures directly in a SOURCE folder.
  std::string subfolder;
  // The SOURCE folder it was found under, as typed; empty for a file given itself.
  std::string source_folder;
};

struct SourceList {
  std::vector<SourceFile> files;
  // Folders that could not be read, and folders with nothing to read: each
  // already a whole message, each a failure.
  std::vector<std::string> problems;
  // Sources named more than once (the file is made once), folders that led
  // back into themselves and links that lead out of their SOURCE folder
  // (passed by): each a whole message, none a failure.
  std::vector<std::string> notes;
};

// A file SOURCE is kept as given (whether or not it exists: reading it will
// say). A folder SOURCE gives the files directly in it whose extension is one
// `readable` lists (lower case, without the dot), sorted by name; with
// `recursive`, those of its subfolders as well, each folder's own pictures
// before its subfolders', subfolders in name order. A folder reached twice
// (links that loop) is searched once. A link in a folder is followed only
// when what it leads to lies inside that SOURCE folder, so that a run never
// reads, nor writes beside, files it was not sent to. The same file named
// twice, however spelt, is kept once.
SourceList ListSources(const std::vector<std::string>& sources, bool recursive,
                       const std::vector<std::string>& readable);

}  // namespace orvane::cli
