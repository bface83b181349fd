// Starting, ending and waiting for child programs.
//
// A ProcessHandle owns one child. Whatever way the child ends, it is reaped: TerminateProcess
// and WaitForProcess reap it on the spot; closing the handle reaps a child that has already
// ended and hands one that still runs to a detached reaper thread, which waits for that one
// pid only (so other code's children, and Qt's own, are never taken from under it). No
// SIGCHLD handler is installed.
#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

namespace orvane::platform {

class ProcessHandle {
 public:
  ProcessHandle() = default;
  explicit ProcessHandle(pid_t pid) : pid_(pid) {}
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle() { Close(); }

  // False for "none" (nothing was started, or the handle was closed).
  explicit operator bool() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The exit code once the child has been reaped: its own exit status, the code given to
  // TerminateProcess, or 128 + signal number for a child killed by someone else.
  std::optional<int> ExitCode() const { return exit_code_; }

  // Lets go of the child (see the file comment); the handle becomes none.
  void Close();

 private:
  friend bool TerminateProcess(ProcessHandle& process, std::uint32_t exit_code);
  friend std::optional<int> WaitForProcess(ProcessHandle& process,
                                           std::chrono::milliseconds timeout);

  // Reaps the child if it has ended (or, with `block`, once it ends). True when reaped.
  bool Reap(bool block);

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<int> exit_code_;
};

// Splits a command line the way Windows programs split theirs: the first token is the program
// and ends at the next blank, or at the closing quote when it starts with one (backslashes are
// plain there); in the rest, blanks separate arguments outside quotes, 2n backslashes before a
// quote give n backslashes and the quote opens or closes quoting, 2n+1 give n and a literal
// quote, other backslashes are literal, and "" inside quotes is a literal quote.
QStringList SplitCommandLine(const QString& command_line);

// Starts the program named by the quoted `path` with the command line
// "\"path\" arguments", split by SplitCommandLine, without a shell, with the caller's
// environment and current folder and no descriptors beyond 0, 1 and 2. `show_mode` is accepted
// for the caller's sake; programs place their own windows here. Returns none when the program
// cannot be started (missing, not executable); nothing is reported.
ProcessHandle LaunchProcess(const QString& path, const QString& arguments, std::uint16_t show_mode);

// Kills the child at once and reaps it; its exit code becomes `exit_code`. False for none or a
// child that had already been reaped.
bool TerminateProcess(ProcessHandle& process, std::uint32_t exit_code);

// Waits up to `timeout` for the child to end and reaps it. Returns its exit code, or nullopt
// when it still runs (or the handle is none).
std::optional<int> WaitForProcess(ProcessHandle& process, std::chrono::milliseconds timeout);

}  // namespace orvane::platform
