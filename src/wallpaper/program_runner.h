// Running a desktop's command-line tool: the program and its arguments as a list, never through
// a shell, so a file name is always one argument however it is spelled.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvane::wallpaper {

struct ProgramResult {
  bool started = false;    // false: the program was not found or could not be run
  bool timed_out = false;  // killed after the time allowed
  int exit_code = -1;      // its exit status, or 128 + signal
  std::string output;      // standard output
  std::string errors;      // standard error
};

// Runs `argv` (argv[0] looked up in PATH) with standard input from /dev/null, collecting both
// output streams, and waits for it at most `timeout`; a program still running then is killed.
ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// The full path of `name` found in PATH as an executable file, or nullopt.
std::optional<std::string> FindProgram(const std::string& name);

}  // namespace orvane::wallpaper
