// Child processes: command-line splitting, start, exit codes, termination, and reaping.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <ostream>
#include <thread>

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

// The state letter of /proc/<pid>/stat ('Z' for a zombie), or 0 once the pid is gone.
char ProcState(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  QByteArray text = stat.readAll();
  // The program name stands in parentheses and may itself hold blanks or a ')', so the search runs
  // from the end. In "1234 (sh) S 1" the last ')' is at index 8 and the state letter two further
  // on, at 10.
  qsizetype close = text.lastIndexOf(')');
  return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

// A zombie still has a state letter, so true means the child was reaped, not merely that it ended.
// The state is read before the clock, so even a zero timeout gets one look.
bool GoneWithin(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ProcState(pid) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The name serves both as the test's suffix, where Google Test allows no blanks or punctuation,
// and as what a failure prints.
struct SplitCase {
  const char* name;
  QString line;
  QStringList args;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeWindowsPrograms) {
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args) << GetParam().line.toStdString();
}

// The program name follows its own rule: backslashes in it are literal, even before the closing
// quote. In later arguments they count only before a quote: an even run is halved and the quote
// toggles quoting, while an odd run also makes the quote literal, so a\\\"b gives a\"b. A lone ""
// is an empty argument, but an empty line gives no arguments at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"CallerLine",
                  R"("/opt/o v/utils/pendrel.dll" /Kgotefthzc 918 /show)",
                  {"/opt/o v/utils/pendrel.dll", "/Kgotefthzc", "918", "/show"}},
        SplitCase{"ProgramKeepsBackslashBeforeClosingQuote", R"("C:\dir\" x)", {R"(C:\dir\)", "x"}},
        SplitCase{"UnquotedProgramEndsAtBlank", R"(C:\a\p.exe  x)", {R"(C:\a\p.exe)", "x"}},
        SplitCase{"QuotesGroupAndBlanksSeparate", "\"p\" \"a b\"\tc  ", {"p", "a b", "c"}},
        SplitCase{"BackslashesWithoutQuoteAreLiteral", R"("p" a\\b\)", {"p", R"(a\\b\)"}},
        SplitCase{"OddBackslashesEscapeQuote", R"("p" a\"b a\\\"b)", {"p", R"(a"b)", R"(a\"b)"}},
        SplitCase{"EvenBackslashesThenQuoteToggles", R"("p" a\\"b c")", {"p", R"(a\b c)"}},
        SplitCase{"DoubledQuoteInsideQuotes", R"("p" "a""b" "")", {"p", R"(a"b)", ""}},
        SplitCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchProcessTest, MissingProgramGivesNone) {
  ProcessHandle h = LaunchProcess(QStringLiteral("/nonexistent/utils/pendrel.dll"),
                                  QStringLiteral("/Kgotefthzc 1 /show"), 5);
  // A failed start shows only as a false handle, and the other calls must accept such a handle.
  // The wait's nullopt is the same answer a timeout gives.
  EXPECT_FALSE(h);
  EXPECT_FALSE(TerminateProcess(h, 0));
  EXPECT_EQ(WaitForProcess(h, 10ms), std::nullopt);
}

TEST(LaunchProcessTest, ArgumentsArriveSplitWithoutShellAndExitCodeIsReported) {
  // The script checks its own arguments; the outer program is run directly, so nothing but our
  // splitting decides what $1 and $2 are.
  ProcessHandle h = LaunchProcess(
      QStringLiteral("/bin/sh"),
      QStringLiteral(
          R"(-c "test \"$1\" = 'a b' && test \"$2\" = 'c\"d$HOME' && exit 3" sh "a b" c\"d$HOME)"),
      5);
  // The word after the script becomes $0, so "a b" is $1 and c"d$HOME is $2. Had a shell expanded
  // $HOME on the way, the second test would fail and the exit code would be 1 instead of 3.
  ASSERT_TRUE(h);
  EXPECT_EQ(WaitForProcess(h, 30s), 3);
}

TEST(LaunchProcessTest, DescriptorsOtherThanStandardOnesAreNotInherited) {
  int fd = ::fcntl(0, F_DUPFD, 57);  // no close-on-exec
  ASSERT_GE(fd, 57);
  // The descriptor is closed only after the launch, so it was open when the child started. The
  // script exits 0 only if the child has no such number.
  ProcessHandle h = LaunchProcess(QStringLiteral("/bin/sh"),
                                  QStringLiteral("-c \"test ! -e /proc/self/fd/%1\"").arg(fd), 5);
  ::close(fd);
  ASSERT_TRUE(h);
  EXPECT_EQ(WaitForProcess(h, 30s), 0);
}

TEST(LaunchProcessTest, TerminateKillsAndReapsWithTheGivenCode) {
  ProcessHandle h = LaunchProcess(QStringLiteral("/bin/sleep"), QStringLiteral("30"), 5);
  ASSERT_TRUE(h);
  const pid_t pid = h.Pid();
  EXPECT_EQ(WaitForProcess(h, 50ms), std::nullopt);
  EXPECT_TRUE(TerminateProcess(h, 0));
  EXPECT_EQ(h.ExitCode(), 0);
  // A killed but unreaped child would still read 'Z' here.
  EXPECT_EQ(ProcState(pid), 0) << "terminated child left behind";
  EXPECT_FALSE(TerminateProcess(h, 0));
}

TEST(LaunchProcessTest, ClosingLeavesNoZombieWhetherTheChildEndedOrNot) {
  {
    ProcessHandle ended = LaunchProcess(QStringLiteral("/bin/true"), QString(), 5);
    ASSERT_TRUE(ended);
    const pid_t pid = ended.Pid();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Watching /proc instead of calling WaitForProcess leaves the child unreaped, so that Close()
    // has a zombie to collect.
    while (ProcState(pid) != 'Z' && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(2ms);
    ASSERT_EQ(ProcState(pid), 'Z');
    ended.Close();
    EXPECT_FALSE(ended);
    EXPECT_EQ(ProcState(pid), 0);
  }
  pid_t running;
  {
    ProcessHandle h = LaunchProcess(QStringLiteral("/bin/sleep"), QStringLiteral("30"), 5);
    ASSERT_TRUE(h);
    running = h.Pid();
    // A wait of 0 ms only polls.
    ASSERT_EQ(WaitForProcess(h, 0ms), std::nullopt) << "the child must still run";
  }  // closed by the destructor while the child still runs
  // Destroying the handle must not kill the child.
  EXPECT_NE(ProcState(running), 0);
  // It ends later, on its own account; nobody is left to leave it a zombie.
  ASSERT_EQ(::kill(running, SIGTERM), 0);
  // This process is still the parent, so an unreaped child would stay 'Z' and the wait would run
  // out.
  EXPECT_TRUE(GoneWithin(running, 30s)) << "state " << ProcState(running);
}

}  // namespace
}  // namespace orvane::platform
