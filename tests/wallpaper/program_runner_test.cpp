// Running a desktop's tool: its output collected, and a tool that does not finish killed at the
// time allowed, whether it holds its output streams itself or has left a child holding them,
// and the children it started killed with it.
#include "wallpaper/program_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "poll_until.h"

namespace orvane::wallpaper {
namespace {

using namespace std::chrono_literals;

struct HangCase {
  const char* name;
  std::vector<std::string> argv;
  friend void PrintTo(const HangCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramThatHangsTest : public ::testing::TestWithParam<HangCase> {};

TEST_P(ProgramThatHangsTest, IsKilledAtItsTimeWithWhatItSaidKept) {
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult r = RunProgram(GetParam().argv, 300ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.exit_code, 128 + 9);
  EXPECT_EQ(r.output, "started\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramThatHangsTest,
    ::testing::Values(HangCase{"Itself", {"sh", "-c", "echo started; exec sleep 600"}},
                      // The child keeps the output pipes open after the program is killed.
                      HangCase{"ThroughAChild", {"sh", "-c", "echo started; sleep 600; true"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gone: no such process, or a zombie that nobody has reaped yet.
bool ProcessIsGone(int pid) {
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto state = line.rfind(") ");
  return state == std::string::npos || line.compare(state + 2, 1, "Z") == 0;
}

TEST(RunProgramTest, ATimeoutKillsWhatTheProgramStartedToo) {
  const ProgramResult r = RunProgram({"sh", "-c", "sleep 600 & echo $!; wait"}, 300ms);
  ASSERT_TRUE(r.timed_out);
  const int child = std::stoi(r.output);
  EXPECT_TRUE(testing::PollUntil([&] { return ProcessIsGone(child); }))
      << "the program's child " << child << " lives on";
  if (!ProcessIsGone(child)) kill(child, SIGKILL);
}

TEST(RunProgramTest, CollectsBothStreamsAndTheExitCode) {
  const ProgramResult r = RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"}, 30s);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.output, "out\n");
  EXPECT_EQ(r.errors, "err\n");
  EXPECT_FALSE(RunProgram({"/nonexistent/program"}, 30s).started);
}

}  // namespace
}  // namespace orvane::wallpaper
