// posix_spawnp with pipes for the two output streams, read with poll so that neither can fill
// up and stall the child while we wait on the other. The program leads a process group of its
// own, so that a timeout kills whatever it started too, not only the program itself.
#include "program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Runs a child program to its end or to a deadline, and looks programs up in PATH. RunProgram
// starts the child, drains its output until both streams close, then reaps it; one deadline covers
// the reading and the final wait. Failures to start, timeouts and exit codes come back in the
// ProgramResult, and turning them into errors is left to the caller.
extern char** environ;

namespace orvane::wallpaper {
namespace {

// Owns both ends of a pipe; -1 marks an end that is closed or was never opened. Closing twice is
// harmless, so RunProgram can close ends early and leave the rest to the destructor. Pass it by
// reference, since a copy would close the same descriptors again.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
};

// An exit status of 3 stays 3, and death by SIGKILL, signal 9, becomes 137.
int StatusToCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  ProgramResult result;
  if (argv.empty()) return result;
  Pipe out, err;
  if (out.read < 0 || err.read < 0) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The duplicates at 1 and 2 do not inherit close-on-exec, so they survive into the program while
  // the pipe's own descriptors close.
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, which is what lets kill(-pid) below reach the
  // whole group.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While the parent holds a write end, reading never reaches end of file and the loop below would
  // run until the deadline.
  out.CloseWrite();
  err.CloseWrite();
  if (spawned != 0) return result;
  result.started = true;

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (out.read >= 0 || err.read >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    // poll skips negative descriptors, so a stream that is already closed keeps its slot and index
    // 0 stays standard output.
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    const int ready = poll(fds, 2, int(left.count()));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2 && ready > 0; ++i) {
      // A hang-up is read as well, because only a read that returns 0 shows that nothing is left
      // in the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      Pipe& pipe = i == 0 ? out : err;
      if (n > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, std::size_t(n));
      } else if (n == 0 || errno != EINTR) {
        pipe.CloseRead();
      }
    }
  }
  int status = 0;
  if (result.timed_out) {
    kill(-pid, SIGKILL);
    // Reaps the killed child so that no zombie stays behind; a signal arriving in the parent only
    // restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = StatusToCode(status);
    return result;
  }
  // Both streams are closed; a child that closed them early still gets the time that is left.
  for (;;) {
    // waitpid has no timeout of its own, so this asks without blocking and sleeps 10 ms between
    // tries.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // The status could not be had, so exit_code keeps its -1, which CheckProgramResult treats as a
    // failure.
    if (done < 0 && errno != EINTR) return result;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(10000);
  }
  result.exit_code = StatusToCode(status);
  return result;
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const auto colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon - start);
    // An empty PATH entry traditionally means the current directory; it is skipped here.
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + name;
      struct stat info;
      // Directories usually carry execute permission too, so access alone would accept a folder of
      // that name.
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

}  // namespace orvane::wallpaper
