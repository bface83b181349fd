// Pendrel: its command line, its placement, its window's behaviour in this process, and the
// real program talking to this test across processes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "event_pump.h"
#include "platform/process.h"
#include "platform/wait_window_protocol.h"
#include "platform/window_messages.h"
#include "test_programs.h"
#include "waitwindow/pendrel_startup.h"
#include "waitwindow/wait_window.h"

namespace orvane::waitwindow {
namespace {

using namespace std::chrono_literals;
using orvane::testing::PumpUntil;
using platform::WindowHandle;
using platform::WindowRect;

// Checks Pendrel from the inside out: tables for its parsing and placement functions, a WaitWindow
// run in this process, then the program itself started from here. In the process tests a Caller
// owns a message endpoint and its handle goes on Pendrel's command line; Pendrel sends back its
// own window's handle, which the tests then use to query the rectangle or send messages. The order
// is launch, wait for the report, then talk to the window. Only the last test gets no report, and
// finds the window by looking through the endpoint folder.
QString PendrelProgram() {
  return QString::fromStdString(
      orvane::testing::TestProgram("ORVANE_TEST_PENDREL", PENDREL_RELATIVE));
}

struct HandleCase {
  const char* name;
  QStringList args;  // without the program itself
  WindowHandle handle;
  friend void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }
};

class ParseCallerHandleTest : public ::testing::TestWithParam<HandleCase> {};

TEST_P(ParseCallerHandleTest, FindsTheSwitchAndReadsTheHandle) {
  // The first list entry stands for the program's own name, so args begin at argument 1.
  EXPECT_EQ(ParseCallerHandle(QStringList{"pendrel.dll"} + GetParam().args), GetParam().handle);
}

QStringList Filler(int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QStringLiteral("x%1").arg(i);
  return out;
}

// The switch has to match a whole argument, case included, and is looked for in arguments 1 to 10,
// while its value may be argument 11: Filler(9) puts the switch at 10 and gives 77, Filler(10)
// puts it at 11 and gives 0. The search ends at the first match, even if the value after it is
// unusable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCallerHandleTest,
    ::testing::Values(
        HandleCase{"CallerLine", {"/Kgotefthzc", "918", "/show"}, 918},
        HandleCase{"NoArguments", {}, 0}, HandleCase{"SwitchLast", {"/show", "/Kgotefthzc"}, 0},
        HandleCase{"NotANumber", {"/Kgotefthzc", "abc"}, 0},
        HandleCase{"LowerCaseSwitch", {"/kgotefthzc", "918"}, 0},
        HandleCase{"SwitchWithinLongerArgument", {"/Kgotefthzc918"}, 0},
        HandleCase{"AboveInt32", {"/Kgotefthzc", "2147483648"}, 0},
        HandleCase{"Int32Max", {"/Kgotefthzc", "2147483647"}, 2147483647},
        HandleCase{"NegativeCountsAsACaller", {"/Kgotefthzc", "-5"}, -5},
        HandleCase{"SwitchAsArgument11", Filler(10) + QStringList{"/Kgotefthzc", "77"}, 0},
        HandleCase{"Switch10Handle11", Filler(9) + QStringList{"/Kgotefthzc", "77"}, 77},
        HandleCase{"FirstSwitchWins", {"/Kgotefthzc", "1234", "/Kgotefthzc", "5678"}, 1234},
        HandleCase{
            "FirstSwitchWinsEvenWithABadHandle", {"/Kgotefthzc", "zz", "/Kgotefthzc", "5"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntCase {
  const char* name;
  const char* text;
  std::int32_t value;  // with -1 as the default
  friend void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }
};

class StrToIntDefTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntDefTest, ReadsIntegersOrGivesTheDefault) {
  EXPECT_EQ(StrToIntDef(QString::fromLatin1(GetParam().text), -1), GetParam().value);
}

// Decimal text is limited to the int32 range, so one below INT32_MIN gives the default. Hex takes
// a $ or 0X prefix and up to 32 bits, with an optional sign: $1F is 1 x 16 + 15 = 31. Blanks may
// lead but not trail.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntDefTest,
    ::testing::Values(IntCase{"Plain", "918", 918}, IntCase{"LeadingBlanks", " \t 42", 42},
                      IntCase{"Signs", "+7", 7}, IntCase{"Minus", "-2147483648", INT32_MIN},
                      IntCase{"BelowInt32", "-2147483649", -1}, IntCase{"DollarHex", "$1F", 31},
                      IntCase{"ZeroXHex", "0X1f", 31},
                      IntCase{"HexTakesAll32Bits", "$FFFFFFFF", -1},
                      IntCase{"NegativeHex", "-$10", -16}, IntCase{"HexTooLong", "$100000000", -1},
                      IntCase{"PrefixOnly", "0x", -1}, IntCase{"Empty", "", -1},
                      IntCase{"TrailingBlank", "12 ", -1}, IntCase{"TrailingJunk", "12a", -1},
                      IntCase{"SignOnly", "-", -1},
                      IntCase{"HugeDecimal", "99999999999999999999", -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
  const char* name;
  std::optional<WindowRect> caller;
  QPoint top_left;
  friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class WaitWindowPositionTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WaitWindowPositionTest, CentresOnTheCallerOrUsesTheDesignedPlace) {
  EXPECT_EQ(WaitWindowPosition(GetParam().caller), GetParam().top_left);
}

// The expected corner is left + (width - 296) / 2 and top + (height - 64) / 2. Typical gives 100 +
// (800 - 296) / 2 = 352 and 50 + (600 - 64) / 2 = 318. When the caller is smaller, the half is cut
// toward zero: (201 - 296) / 2 is -47, and (63 - 64) / 2 is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitWindowPositionTest,
    ::testing::Values(PlaceCase{"NoCaller", std::nullopt, QPoint(175, 91)},
                      PlaceCase{"Typical", WindowRect{100, 50, 900, 650}, QPoint(352, 318)},
                      PlaceCase{"NarrowerTruncatesTowardZero", WindowRect{0, 0, 201, 63},
                                QPoint(-47, 0)},
                      PlaceCase{"NegativeCorner", WindowRect{-10, -20, 297, 67}, QPoint(-5, -9)},
                      PlaceCase{"EmptyRect", WindowRect{}, QPoint(-148, -32)}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's parts, found the way scripts find them: by the design's names.
struct WaitWindowParts {
  // Each lookup gives null when no child has that name and type, so tests assert on the parts
  // before using them. The window owns the children.
  explicit WaitWindowParts(WaitWindow& window)
      : face(window.findChild<BorderedRect*>(QStringLiteral("Shape1"))),
        caption(window.findChild<QLabel*>(QStringLiteral("Label1"))),
        animation(window.findChild<waitwindow::AnimationPlayer*>(QStringLiteral("Animate1"))) {}

  BorderedRect* face;
  QLabel* caption;
  waitwindow::AnimationPlayer* animation;
};

TEST(WaitWindowTest, PartsCarryTheDesignNames) {
  WaitWindow window;
  EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Now Processing - Orvane"));
  const WaitWindowParts parts(window);
  ASSERT_TRUE(parts.face && parts.caption && parts.animation);
  EXPECT_EQ(parts.face->geometry(), QRect(0, 0, 296, 64));
  EXPECT_EQ(parts.caption->text(), QStringLiteral("Now Processing..."));
  EXPECT_EQ(parts.animation->geometry(), QRect(8, 8, 48, 48));
}

TEST(WaitWindowTest, ShowsAnimatedAtItsPlaceAndClosesOnTheQuitMessage) {
  WaitWindow window;
  const WindowHandle handle = window.messageHandle();
  ASSERT_GT(handle, 0);
  EXPECT_EQ(window.size(), QSize(296, 64));
  EXPECT_EQ(window.pos(), QPoint(175, 91));
  const WaitWindowParts parts(window);
  ASSERT_TRUE(parts.animation);

  bool was_playing = false;
  std::optional<std::intptr_t> answer;
  // Lives outside the timer's callback so that it can be joined once exec returns.
  std::thread sender;
  // Runs inside exec's event loop, while the window is up; once it has closed, nothing would be
  // playing.
  QTimer::singleShot(300ms, &window, [&] {
    was_playing =
        window.isVisible() && parts.animation->isActive() && parts.animation->frameCount() == 8;
    // From another thread, so the message takes the same road as one from another process.
    sender = std::thread(
        [&] { answer = platform::SendMessageTimeout(handle, platform::WM_QUIT, 0, 0, 5s); });
  });
  QTimer::singleShot(10s, &window, [&] { window.done(-1); });  // only if the message is lost
  const int result = window.exec();
  // The join comes before answer is read, as the thread writes it; joinable is false if the timer
  // never fired.
  if (sender.joinable()) sender.join();

  EXPECT_TRUE(was_playing);
  EXPECT_TRUE(answer.has_value());
  // The fallback timer would give -1 here, so a lost quit message fails the test.
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(parts.animation->isActive()) << "closing must stop the animation";
}

// Escape is the dialog's usual way out; the wait window must stay until its caller closes it.
TEST(WaitWindowTest, EscapeLeavesItShowing) {
  WaitWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
}

// The test's own "main window": an endpoint that records WM_WAITWINDOW_HANDLE.
struct Caller {
  // The first callback takes messages, the second answers requests for this window's rectangle.
  // The first keeps this, so a Caller has to stay where it was built.
  explicit Caller(WindowRect rect)
      : endpoint(
            [this](std::uint32_t msg, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
              if (msg == platform::WM_WAITWINDOW_HANDLE) {
                reported.push_back(static_cast<WindowHandle>(wparam));
              }
              return 0;
            },
            [rect] { return rect; }) {}

  platform::ProcessHandle LaunchPendrel() {
    return platform::LaunchProcess(
        PendrelProgram(),
        QStringLiteral("/Kgotefthzc %1 /show").arg(static_cast<std::uint32_t>(endpoint.Handle())),
        5);
  }

  bool AwaitReport() {
    // Returns at once if a report is already there, and false after 30 seconds without one.
    return PumpUntil([&] { return !reported.empty(); }, 30s);
  }

  platform::MessageEndpoint endpoint;
  std::vector<WindowHandle> reported;
};

TEST(PendrelProcessTest, ReportsCentresOnTheCallerAndExitsOnTheQuitMessage) {
  ASSERT_TRUE(QFile::exists(PendrelProgram()));
  Caller caller(WindowRect{100, 50, 900, 650});
  platform::ProcessHandle pendrel = caller.LaunchPendrel();
  ASSERT_TRUE(pendrel);

  ASSERT_TRUE(caller.AwaitReport()) << "no WM_WAITWINDOW_HANDLE from Pendrel";
  ASSERT_EQ(caller.reported.size(), 1u);
  const WindowHandle wait = caller.reported[0];
  ASSERT_GT(wait, 0);

  // Pendrel reports before it places itself; give it a moment to move.
  WindowRect rect;
  // Centred as in the Typical placement case, for the same caller rectangle.
  const WindowRect centred{352, 318, 352 + 296, 318 + 64};
  EXPECT_TRUE(
      PumpUntil([&] { return platform::GetWindowRect(wait, rect) && rect == centred; }, 30s))
      << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;

  EXPECT_TRUE(platform::SendMessageTimeout(wait, platform::WM_QUIT, 0, 0, 5s).has_value());
  EXPECT_EQ(platform::WaitForProcess(pendrel, 30s), 0);
  // A post to a handle whose endpoint is gone fails, which shows that nobody listens there any
  // more.
  EXPECT_FALSE(platform::PostMessage(wait, platform::WM_QUIT, 0, 0)) << "window outlived Pendrel";
}

TEST(PendrelProcessTest, CanBeTerminatedWhileShowing) {
  Caller caller(WindowRect{0, 0, 640, 480});
  platform::ProcessHandle pendrel = caller.LaunchPendrel();
  ASSERT_TRUE(pendrel);
  ASSERT_TRUE(caller.AwaitReport());
  const pid_t pid = pendrel.Pid();

  EXPECT_TRUE(platform::TerminateProcess(pendrel, 0));
  EXPECT_EQ(pendrel.ExitCode(), 0);
  // An ended child keeps its /proc entry until its parent waits for it, so a missing entry means
  // it was reaped.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(pid))) << "not reaped";
  EXPECT_FALSE(platform::PostMessage(caller.reported[0], platform::WM_QUIT, 0, 0));
}

// The main window killed outright: Pendrel, its child, closes by itself and removes its
// endpoint. A shell stands in for the main window, as Pendrel's parent.
TEST(PendrelProcessTest, ClosesWhenItsParentIsKilled) {
  Caller caller(WindowRect{0, 0, 640, 480});
  // Appended piece by piece: GCC 12 warns wrongly about a chain of + on temporaries.
  std::string script = "'";
  script += PendrelProgram().toStdString();
  script += "' /Kgotefthzc ";
  script += std::to_string(static_cast<std::uint32_t>(caller.endpoint.Handle()));
  // The & makes Pendrel a child of the shell, and wait keeps the shell alive beside it. Without
  // them the shell could replace itself with Pendrel, and there would be no parent to kill.
  script += " /show & wait";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  pid_t shell = 0;
  ASSERT_EQ(posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  ASSERT_TRUE(caller.AwaitReport());
  const WindowHandle wait = caller.reported[0];
  const QString endpoint = QString::fromStdString(platform::EndpointPath(wait));
  ASSERT_TRUE(QFile::exists(endpoint));

  kill(shell, SIGKILL);
  // Collects the killed shell so that it does not linger as a zombie. Pendrel is no direct child
  // of this process, so its end is watched through its endpoint.
  waitpid(shell, nullptr, 0);
  const bool closed = PumpUntil(
      [&] { return !QFile::exists(endpoint) && !platform::PostMessage(wait, 0, 0, 0); }, 20s);
  EXPECT_TRUE(closed) << "Pendrel outlived its parent";
  // Keeps a failed run from leaving Pendrel behind.
  if (!closed) platform::PostMessage(wait, platform::WM_QUIT, 0, 0);
}

// The handles of the endpoints in the private message folder.
QStringList Endpoints() {
  // The System filter lists sockets and other special files and leaves out regular ones; the entry
  // names are the handles as numbers.
  return QDir(QString::fromStdString(platform::MessageFolder())).entryList(QDir::System);
}

// A caller that has gone by the time the wait window starts: nobody takes the report and nobody
// answers the rectangle request, so the window shows at its designed place and still closes on
// the quit message.
TEST(PendrelProcessTest, StartsAtItsDesignedPlaceWhenTheCallerIsGone) {
  // The temporary Caller is destroyed at the end of its statement, which leaves a well-formed
  // handle that nobody serves.
  WindowHandle gone = 0;
  { gone = Caller(WindowRect{100, 50, 900, 650}).endpoint.Handle(); }
  ASSERT_GT(gone, 0);
  // Taken before the launch so that the new endpoint can be told from those already there.
  const QStringList before = Endpoints();
  platform::ProcessHandle pendrel = platform::LaunchProcess(
      PendrelProgram(), QStringLiteral("/Kgotefthzc %1 /show").arg(gone), 5);
  ASSERT_TRUE(pendrel);

  const WindowRect designed{175, 91, 175 + 296, 91 + 64};
  WindowHandle wait = 0;
  EXPECT_TRUE(PumpUntil(
      [&] {
        for (const QString& name : Endpoints()) {
          WindowRect rect;
          // The rectangle is checked too, because an endpoint may appear before its window is
          // placed, or belong to another program.
          if (!before.contains(name) && platform::GetWindowRect(name.toInt(), rect) &&
              rect == designed)
            wait = name.toInt();
        }
        return wait != 0;
      },
      30s))
      << "the wait window never showed at its designed place";
  ASSERT_NE(wait, 0);
  EXPECT_TRUE(platform::SendMessageTimeout(wait, platform::WM_QUIT, 0, 0, 30s).has_value());
  EXPECT_EQ(platform::WaitForProcess(pendrel, 30s), 0);
}

}  // namespace
}  // namespace orvane::waitwindow
