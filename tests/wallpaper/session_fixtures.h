// What the wallpaper tests stand up around a setter: environment variables set for one test,
// a private D-Bus session bus, a private X server, and stand-in programs on PATH that record how
// they were called.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scoped_state.h"
#include "wallpaper/program_runner.h"
#include "wallpaper/setter.h"

namespace orvane::wallpaper::testing {

namespace fs = std::filesystem;

// A monitor as the size list names it (`label`), at a place on the desktop.
inline Screen TestScreen(std::string label, std::string connector, int x, int y, int width,
                         int height) {
  Screen screen;
  screen.label = std::move(label);
  screen.connector = std::move(connector);
  screen.x = x;
  screen.y = y;
  screen.width = width;
  screen.height = height;
  return screen;
}

using orvane::testing::ScopedEnv;

// A folder of the test's own, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvane-wallpaper.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A server process of the test's: started with its standard output on a pipe, from which the
// first line (a bus address, a display number) is read; ended and reaped when destroyed.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& argv) {
    const auto program = FindProgram(argv.at(0));
    int fds[2];
    if (!program || pipe(fds) != 0) return;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // The server must not outlive a test program that crashes: it would hold the test's
      // output open and keep whoever reads it waiting.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(fds[1], 1);
      close(fds[0]);
      execv(program->c_str(), args.data());
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') first_line_ += c;
    close(fds[0]);
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Running() const { return pid_ > 0 && !first_line_.empty(); }
  const std::string& FirstLine() const { return first_line_; }

 private:
  pid_t pid_ = -1;
  std::string first_line_;
};

// A session bus of our own. `activation`: the bus starts the services installed on the system
// (xfconfd) when they are first called; without it no service can be started.
class PrivateBus {
 public:
  PrivateBus(const fs::path& folder, bool activation)
      : daemon_(Command(folder, activation)),
        address_("DBUS_SESSION_BUS_ADDRESS",
                 daemon_.Running() ? std::optional(daemon_.FirstLine()) : std::nullopt) {}
  bool Running() const { return daemon_.Running(); }

 private:
  static std::vector<std::string> Command(const fs::path& folder, bool activation) {
    if (activation) return {"dbus-daemon", "--session", "--nofork", "--print-address=1"};
    const fs::path config = folder / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir="
                          << folder.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    return {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"};
  }
  ServerProcess daemon_;
  ScopedEnv address_;
};

// An X server of our own, of `width` x `height` at 24 bits, and DISPLAY pointing at it.
class PrivateXServer {
 public:
  PrivateXServer(int width, int height)
      : server_({"Xvfb", "-displayfd", "1", "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"}),
        display_("DISPLAY",
                 server_.Running() ? std::optional(":" + server_.FirstLine()) : std::nullopt) {}
  bool Running() const { return server_.Running(); }

 private:
  ServerProcess server_;
  ScopedEnv display_;
};

// A stand-in for `program` in a folder put first on PATH: it appends each argument on a line of
// its own, then "--", to `log`; answers `-t get_outputs` style queries (first argument "-t")
// with the contents of `answer`; and exits with the number in `exit_code_file` when that file
// exists, printing "failed on purpose" to its error stream.
class StandIn {
 public:
  StandIn(const fs::path& folder, const std::string& program)
      : bin_(folder / "bin"),
        log_(folder / (program + ".log")),
        answer_(folder / (program + ".answer")),
        exit_code_(folder / (program + ".exit")),
        hang_(folder / (program + ".hang")),
        path_("PATH", bin_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
    fs::create_directories(bin_);
    const fs::path script = bin_ / program;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log_.string()
                          << "'; done\necho -- >> '" << log_.string() << "'\n"
                          << "if [ -f '" << hang_.string() << "' ]; then exec sleep 600; fi\n"
                          << "if [ \"$1\" = -t ]; then cat '" << answer_.string()
                          << "'; exit 0; fi\n"
                          << "if [ -f '" << exit_code_.string()
                          << "' ]; then echo 'failed on purpose' >&2; exit $(cat '"
                          << exit_code_.string() << "'); fi\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  void Answer(const std::string& text) const { std::ofstream(answer_) << text; }
  void FailWith(int code) const { std::ofstream(exit_code_) << code; }
  // From now on the program never finishes (until it is killed).
  void Hang() const { std::ofstream(hang_) << "1"; }
  // Every call's arguments.
  std::vector<std::vector<std::string>> Calls() const {
    std::vector<std::vector<std::string>> calls(1);
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      if (line == "--") {
        calls.emplace_back();
      } else {
        calls.back().push_back(line);
      }
    }
    calls.pop_back();
    return calls;
  }

 private:
  fs::path bin_, log_, answer_, exit_code_, hang_;
  ScopedEnv path_;
};

inline bool Installed(const char* program) { return FindProgram(program).has_value(); }

}  // namespace orvane::wallpaper::testing
