// Child programs started with posix_spawn and reaped by pid.
#include "process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace orvane::platform {
namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Owns the spawn attribute objects so that every return path destroys them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool ok = false;

  SpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attr) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    ok = true;
    // Nothing but the standard descriptors crosses over, like a launch without handle
    // inheritance; sockets of ours that lack close-on-exec must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Start the child with no blocked signals and SIGPIPE/SIGCHLD at their defaults, whatever
    // this process has done to them.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    if (!ok) return;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, false)),
      exit_code_(std::exchange(other.exit_code_, std::nullopt)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, -1);
    reaped_ = std::exchange(other.reaped_, false);
    exit_code_ = std::exchange(other.exit_code_, std::nullopt);
  }
  return *this;
}

bool ProcessHandle::Reap(bool block) {
  if (reaped_) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exit_code_ = ExitCodeOf(status);
    reaped_ = true;
  } else if (r < 0) {
    // ECHILD: someone else collected it; there is nothing left to reap.
    reaped_ = true;
  }
  return reaped_;
}

void ProcessHandle::Close() {
  if (pid_ <= 0) return;
  if (!Reap(false)) {
    // Still running: one detached thread per such child blocks on its pid alone and exits
    // with it. If this process ends first, the child is re-parented and reaped by init.
    std::thread([pid = pid_] {
      int status;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  pid_ = -1;
  reaped_ = false;
  exit_code_.reset();
}

QStringList SplitCommandLine(const QString& command_line) {
  QStringList out;
  const QString& s = command_line;
  const qsizetype n = s.size();
  qsizetype i = 0;
  if (n == 0) return out;

  QString program;
  if (s[0] == u'"') {
    for (i = 1; i < n && s[i] != u'"'; ++i) program += s[i];
    if (i < n) ++i;
  } else {
    for (; i < n && !IsBlank(s[i]); ++i) program += s[i];
  }
  out << program;

  for (;;) {
    while (i < n && IsBlank(s[i])) ++i;
    if (i >= n) break;
    QString arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(s[i]))) {
      if (s[i] == u'\\') {
        qsizetype run = 0;
        for (; i < n && s[i] == u'\\'; ++i) ++run;
        if (i < n && s[i] == u'"') {
          arg += QString(run / 2, u'\\');
          if (run % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg += QString(run, u'\\');
        }
      } else if (s[i] == u'"') {
        if (quoted && i + 1 < n && s[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    out << arg;
  }
  return out;
}

ProcessHandle LaunchProcess(const QString& path, const QString& arguments,
                            std::uint16_t show_mode) {
  static_cast<void>(show_mode);
  QStringList args =
      SplitCommandLine(QStringLiteral("\"") + path + QStringLiteral("\" ") + arguments);
  if (args.isEmpty() || args[0].isEmpty()) return {};

  std::vector<std::string> encoded;
  encoded.reserve(args.size());
  for (const QString& a : args) encoded.push_back(QFile::encodeName(a).toStdString());
  std::vector<char*> argv;
  for (std::string& a : encoded) argv.push_back(a.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (!setup.ok) return {};
  pid_t pid = -1;
  // glibc reports a failed exec (missing file, no permission) as the result of posix_spawn.
  if (posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ) != 0) return {};
  return ProcessHandle(pid);
}

bool TerminateProcess(ProcessHandle& process, std::uint32_t exit_code) {
  if (!process || process.reaped_) return false;
  // The pid cannot have been reused: it stays ours until we reap it below.
  ::kill(process.pid_, SIGKILL);
  process.Reap(true);
  process.exit_code_ = static_cast<int>(exit_code);
  return true;
}

std::optional<int> WaitForProcess(ProcessHandle& process, std::chrono::milliseconds timeout) {
  if (!process) return std::nullopt;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!process.Reap(false)) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return process.exit_code_;
}

}  // namespace orvane::platform
