// orvane-cli run as a child process, its error stream either a pipe-like file or the slave side
// of a pseudo-terminal, in a chosen language. Shared by the command line's process tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/messages.h"
#include "scoped_state.h"
#include "test_programs.h"

namespace orvane::testing {

struct CliResult {
  int status = -1;  // the exit status, -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error (with a terminal: everything the terminal got)
};

// The command-line program under test (see test_programs.h).
inline std::string CliPath() { return TestProgram("ORVANE_TEST_CLI", CLI_RELATIVE); }

// LC_ALL values of the two languages. The program reads the name alone, so the locale need not
// be installed.
inline const char* const kJapaneseLocale = "ja_JP.UTF-8";
inline const char* const kEnglishLocale = "en_US.UTF-8";

inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// This process's environment with LC_ALL set to `locale`.
inline std::vector<std::string> EnvironmentWith(const std::string& locale) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("LC_ALL=", 0) != 0) env.emplace_back(*e);
  env.push_back("LC_ALL=" + locale);
  return env;
}

inline std::string SlurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program with its output streams in files under `scratch` (so not a terminal).
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& locale,
                        const std::string& scratch) {
  std::vector<std::string> argv = {CliPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = EnvironmentWith(locale);
  const std::string out_path = scratch + "/cli-stdout", err_path = scratch + "/cli-stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  CliResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                                  Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = SlurpFile(out_path);
  result.err = SlurpFile(err_path);
  return result;
}

// Runs the program with its standard error (and input) on a pseudo-terminal of 100 columns;
// standard output goes to a file under `scratch`. `on_output` sees the terminal's output so far
// after every read, so a test can act while the run goes on.
inline CliResult RunCliOnTerminal(const std::vector<std::string>& args, const std::string& locale,
                                  const std::string& scratch,
                                  const std::function<void(const std::string&)>& on_output = {}) {
  std::vector<std::string> argv = {CliPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = EnvironmentWith(locale);
  const std::string out_path = scratch + "/cli-stdout";
  std::vector<char*> argv_pointers = Pointers(argv), env_pointers = Pointers(env);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 100;
  int master = -1;
  CliResult result;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return result;
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0) _exit(127);
    execve(argv_pointers[0], argv_pointers.data(), env_pointers.data());
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      result.err.append(buffer, std::size_t(n));
      if (on_output) on_output(result.err);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child's side is closed
    }
  }
  close(master);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = SlurpFile(out_path);
  return result;
}

}  // namespace orvane::testing
