// The progress line of a batch on a terminal: one line that rewrites itself
// with done/total, the file being made, the time so far and the time left.
// Every other line the run writes to the same stream goes through Print, so
// a message never lands inside the progress line: the line is wiped, the
// message written on its own line, and the progress drawn again below it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::cli {

class Progress {
 public:
  // `shown` false: Print writes the lines and nothing else ever appears.
  Progress(std::FILE* stream, bool shown, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // A job begins on `name` / a job has ended.
  void Started(const std::string& name);
  void Finished();
  // Writes one whole line (no newline in `line`) above the progress line.
  void Print(const std::string& line);
  // Wipes the progress line for good; later Prints are plain lines.
  void Close();

  // "m:ss", or "h:mm:ss" from an hour on.
  static std::string FormatSeconds(long long seconds);

 private:
  void DrawLocked();
  void WipeLocked();
  int Columns() const;

  std::FILE* stream_;
  bool shown_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::string current_;
  bool drawn_ = false;
  bool closed_ = false;
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread ticker_;  // redraws once a second, so the clock moves during a long picture
};

// A line for the terminal: bytes that are not UTF-8 become \xNN, and control
// characters (a name with a newline or an escape in it) become \xNN too.
std::string PrintableText(const std::string& text);

}  // namespace orvane::cli
