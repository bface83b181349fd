// Xfce through a real xfconfd on a private session bus, read back with xfconf-query.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "language_checks.h"
#include "scoped_state.h"
#include "session_fixtures.h"
#include "test_support.h"
#include "wallpaper/messages.h"
#include "wallpaper/setter.h"
#include "wallpaper/wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

using namespace testing;

// Each test builds its own private bus, calls Apply on a newly made setter and reads the stored
// properties back in a separate process, so a value that never left the setter would not pass.
// Query and Create wrap the command-line tool, one for reading and one for preparing the starting
// state. The first test goes through one monitor, a monitor without settings and all monitors,
// each step building on what the previous one stored. The second goes through failures and
// replaces the bus address halfway, so its steps depend on their order too.
class XfceSetterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("dbus-daemon") || !Installed("xfconf-query"))
      GTEST_SKIP() << "needs dbus-daemon and xfconf (scripts/install-deps installs them)";
  }
  // xfconf-query on the private bus.
  static std::string Query(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xfconf-query", "-c", "xfce4-desktop"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramResult r = RunProgram(argv, std::chrono::seconds(20));
    EXPECT_TRUE(r.started);
    // A query that fails, as for a property that was never set, reads as "(missing)", so a failed
    // comparison shows that instead of an empty string.
    std::string out = r.exit_code == 0 ? r.output : "(missing)";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The -n option lets the tool make a property that does not exist yet. A failing ASSERT returns
  // from Create alone; the calling test runs on with the failure recorded.
  static void Create(const std::string& property, const std::string& type,
                     const std::string& value) {
    ASSERT_EQ(RunProgram({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-n", "-t", type,
                          "-s", value},
                         std::chrono::seconds(20))
                  .exit_code,
              0);
  }
  TempFolder temp_;
  const Desktop xfce_{DesktopKind::Xfce, "Xfce"};
};

TEST_F(XfceSetterTest, EveryWorkspaceOfTheChosenMonitorAndNoOther) {
  // xfconfd keeps its files under the user's configuration folder: a throw-away one.
  ScopedEnv home("HOME", temp_.path().string());
  ScopedEnv config("XDG_CONFIG_HOME", (temp_.path() / "config").string());
  // Started after both variables are set, so that its processes inherit the throw-away folders,
  // and destroyed before they are restored, since locals go in reverse order.
  PrivateBus bus(temp_.path(), true);
  ASSERT_TRUE(bus.Running());
  const std::string left = "/backdrop/screen0/monitorLeft-1/";
  const std::string right = "/backdrop/screen0/monitorRight-2/";
  for (const std::string& property :
       {left + "workspace0/last-image", left + "workspace1/last-image",
        right + "workspace0/last-image"})
    Create(property, "string", "/old.png");
  // A starting value other than the 5 expected on the left monitor, so that a style written to the
  // wrong monitor shows.
  Create(right + "workspace0/image-style", "int", "1");

  const Screen screen = TestScreen("L [640×480]", "Left-1", 0, 0, 640, 480);
  MakeXfceSetter(xfce_)->Apply({{screen, "/new/left.png"}});
  EXPECT_EQ(Query({"-p", left + "workspace0/last-image"}), "/new/left.png");
  EXPECT_EQ(Query({"-p", left + "workspace1/last-image"}), "/new/left.png");
  // No image-style was created for the left monitor, so Apply has to make the property as well as
  // set it.
  EXPECT_EQ(Query({"-p", left + "workspace1/image-style"}), "5");
  EXPECT_EQ(Query({"-p", right + "workspace0/last-image"}), "/old.png");
  EXPECT_EQ(Query({"-p", right + "workspace0/image-style"}), "1");

  // A monitor xfdesktop has never configured gets its first workspace.
  const Screen fresh = TestScreen("N [800×600]", "New-3", 640, 0, 800, 600);
  MakeXfceSetter(xfce_)->Apply({{fresh, "/new/fresh.png"}});
  EXPECT_EQ(Query({"-p", "/backdrop/screen0/monitorNew-3/workspace0/last-image"}),
            "/new/fresh.png");

  // Every monitor: every last-image there is.
  MakeXfceSetter(xfce_)->Apply({{std::nullopt, "/new/all.png"}});
  // The New-3 property exists because of the previous step; the list covers monitors that three
  // different steps set up.
  for (const std::string& property :
       {left + "workspace1/last-image", right + "workspace0/last-image",
        std::string("/backdrop/screen0/monitorNew-3/workspace0/last-image")})
    EXPECT_EQ(Query({"-p", property}), "/new/all.png") << property;
}

TEST_F(XfceSetterTest, ErrorsNameTheDesktopAndWhatIsMissing) {
  // A bus on which xfconfd cannot be started.
  PrivateBus bus(temp_.path(), false);
  ASSERT_TRUE(bus.Running());
  const Screen screen = TestScreen("L", "Left-1", 0, 0, 640, 480);
  EXPECT_THROW_TEXT(MakeXfceSetter(xfce_)->Apply({{screen, "/x.png"}}), WallpaperError,
                    msg::ServiceMissing("Xfce", "org.xfce.Xfconf"));

  // An output name that would reach into another property path.
  ScopedEnv home("HOME", temp_.path().string());
  const Screen odd = TestScreen("Odd", "../monitorX", 0, 0, 640, 480);
  // This bus has no xfconfd, yet the error expected is about the monitor: the name has to be
  // refused before the service is needed.
  EXPECT_THROW_TEXT(MakeXfceSetter(xfce_)->Apply({{odd, "/x.png"}}), WallpaperError,
                    "Xfce: the desktop has no monitor \"Odd\"");

  // Nothing listens at this path. The address holds for the rest of the test, so both attempts
  // below fail to connect.
  ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (temp_.path() / "none").string());
  try {
    MakeXfceSetter(xfce_)->Apply({{screen, "/x.png"}});
    // Without this line an Apply that throws nothing would let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const WallpaperError& e) {
    // rfind from position 0 can match at the very start alone, so this tests the prefix and leaves
    // the reason after it free.
    EXPECT_EQ(std::string(e.what()).rfind("Xfce: no D-Bus session bus to reach the desktop", 0), 0u)
        << e.what();
  }
  // In Japanese, GLib's English reason ("Could not connect: ...") stays out of the message.
  const orvane::testing::ScopedLanguage japanese(core::msg::Language::Japanese);
  try {
    MakeXfceSetter(xfce_)->Apply({{screen, "/x.png"}});
    ADD_FAILURE() << "no error";
  } catch (const WallpaperError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Xfce: デスクトップに届く D-Bus セッションバスがありません (", 0), 0u) << text;
    // The prefix check says nothing about the text after the bracket, so the whole message is
    // searched for English.
    EXPECT_EQ(orvane::testing::EnglishSentence(text), "") << text;
  }
}

}  // namespace
}  // namespace orvane::wallpaper
