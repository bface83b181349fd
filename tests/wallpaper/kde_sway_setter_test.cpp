// KDE Plasma and sway, whose shells cannot run here: the Plasma shell is a stand-in service on
// a private session bus that keeps the script it is sent (which node then runs against a small
// model of Plasma's scripting API), and plasma-apply-wallpaperimage and swaymsg are stand-in
// programs on PATH that record their arguments.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "session_fixtures.h"
#include "test_support.h"
#include "wallpaper/messages.h"
#include "wallpaper/setter.h"
#include "wallpaper/setter_internal.h"
#include "wallpaper/wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

using namespace testing;

// org.kde.plasmashell on the session bus: evaluateScript keeps the script and answers as told.
class FakePlasmaShell {
 public:
  // `error`: the error every call is answered with; `answers` false: calls are taken and never
  // answered (until the shell ends).
  explicit FakePlasmaShell(std::string error = {}, bool answers = true)
      : error_(std::move(error)), answers_(answers) {
    // Started in the constructor's body, when every member is built. thread_ is declared before
    // the mutex, the condition and the flags that Run() uses, so starting it in the initializer
    // list would let the thread touch members that do not exist yet.
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    // Run() sets context_, loop_ and owned_ before it sets started_ under the mutex, so once this
    // wait returns the test's thread can read them without the lock. The predicate also covers a
    // notification sent before the wait began.
    ready_.wait(lock, [this] { return started_; });
  }
  ~FakePlasmaShell() {
    // The quit is queued on the service thread's context instead of being called from here. A
    // g_main_loop_quit() that came before g_main_loop_run() would be lost and the join below would
    // never return; a queued one runs once the loop does.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }
  bool Owned() const { return owned_; }
  std::vector<std::string> Scripts() {
    // Handle() appends on the service thread, so the caller gets a copy made under the lock.
    std::lock_guard lock(mutex_);
    return scripts_;
  }

 private:
  void Run() {
    context_ = g_main_context_new();
    // GDBus delivers the calls of a registered object to the context that is the thread's default
    // when the object is registered. Without this push they would go to the global default
    // context, which this thread does not run.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    g_autofree char* address =
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own, not the one g_bus_get_sync() shares within the process, so that it
    // can be closed at the end without closing anyone else's. With no bus address it stays null,
    // the thread still reports that it started, and Owned() is false.
    GDBusConnection* connection =
        address ? g_dbus_connection_new_for_address_sync(
                      address,
                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                      nullptr, nullptr, nullptr)
                : nullptr;
    // GDBus checks a call's arguments against this description before it calls Handle(), which can
    // therefore unpack one string without testing the type.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.kde.PlasmaShell'><method name='evaluateScript'>"
        "<arg type='s' direction='in'/><arg type='s' direction='out'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {&FakePlasmaShell::Handle, nullptr, nullptr, {}};
    if (connection) {
      // The object is registered before the name is requested: a client can call as soon as the
      // name has an owner, and must find the object there.
      g_dbus_connection_register_object(connection, "/PlasmaShell", node->interfaces[0], &vtable,
                                        this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.kde.plasmashell", 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (reply) {
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        // 1 is the bus's answer for "you are now the primary owner". Any other answer, or no reply
        // at all, leaves owned_ false, and the tests stop at their ASSERT.
        owned_ = answer == 1;
        g_variant_unref(reply);
      }
    }
    {
      std::lock_guard lock(mutex_);
      // Set even when the connection or the name failed; otherwise the constructor would wait
      // forever.
      started_ = true;
    }
    ready_.notify_all();
    g_main_loop_run(loop_);
    // Answering takes over the reference that Handle() kept, so this loop is also what frees the
    // invocations. It must come before the connection is closed.
    for (GDBusMethodInvocation* invocation : unanswered_)
      g_dbus_method_invocation_return_dbus_error(invocation, "org.kde.plasmashell.Error", "gone");
    if (connection) {
      // Closing the connection also gives the name up, as the bus releases the names of a client
      // that leaves.
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  static void Handle(GDBusConnection*, const char*, const char*, const char*, const char*,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self_data) {
    auto* self = static_cast<FakePlasmaShell*>(self_data);
    const char* script = nullptr;
    // "&s" borrows the text from `parameters`, so it is copied into scripts_ before the invocation
    // is answered and may be freed.
    g_variant_get(parameters, "(&s)", &script);
    {
      // The script is stored before any answer is sent, so a test finds it in Scripts() as soon as
      // Apply() has returned or given up.
      std::lock_guard lock(self->mutex_);
      self->scripts_.push_back(script);
    }
    if (!self->answers_) {
      self->unanswered_.push_back(invocation);  // the call's own reference, kept
    } else if (!self->error_.empty()) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.kde.plasmashell.Error",
                                                 self->error_.c_str());
    } else {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
    }
  }

  std::string error_;
  bool answers_ = true;
  std::vector<GDBusMethodInvocation*> unanswered_;  // the service thread's only
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  bool owned_ = false;
  // Run() creates and releases the context and the loop; the destructor only uses them to post the
  // quit.
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::vector<std::string> scripts_;
};

// Runs a Plasma script in node against two desktops on screens at (0,0) and (1920,0); returns
// what the script wrote, as JSON text: [[screen, plugin, group, key, value], ...], or
// {"error": message} when the script threw.
std::string RunInPlasmaModel(const fs::path& folder, const std::string& script) {
  const fs::path script_file = folder / "script.js";
  const fs::path harness = folder / "harness.js";
  // The unnamed stream is closed at the end of the statement, so the file is complete before node
  // opens it.
  std::ofstream(script_file) << script;
  // writeConfig notes the plugin and the group as they are at the moment of the call, so a script
  // that sets either one after writing gives a different result. The screen number is the index
  // into the two geometries.
  std::ofstream(harness) << R"(
const writes = [];
function desktop(screen) {
  return {screen: screen, wallpaperPlugin: "", currentConfigGroup: [],
          writeConfig: function (key, value) {
            writes.push([this.screen, this.wallpaperPlugin, this.currentConfigGroup.join("/"), key, value]);
          }};
}
const all = [desktop(0), desktop(1)];
function desktops() { return all; }
function screenGeometry(screen) { return [{x: 0, y: 0}, {x: 1920, y: 0}][screen]; }
try {
  eval(require("fs").readFileSync(process.argv[2], "utf8"));
  console.log(JSON.stringify(writes));
} catch (e) {
  console.log(JSON.stringify({error: e.message}));
}
)";
  const ProgramResult r =
      RunProgram({"node", harness.string(), script_file.string()}, std::chrono::seconds(30));
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns a string.
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  std::string out = r.output;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class KdeSetterTest : public ::testing::Test {
 protected:
  TempFolder temp_;
  const Desktop kde_{DesktopKind::Kde, "KDE Plasma"};
  // Its corner, (1920,0), is that of screen 1 in the Plasma model, so the writes expected below
  // name screen 1.
  const Screen right_ = TestScreen("R", "HDMI-1", 1920, 0, 1280, 1024);
};

TEST_F(KdeSetterTest, TheShellsScriptSetsTheMonitorsDesktopAndNoOther) {
  if (!Installed("dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon (scripts/install-deps)";
  PrivateBus bus(temp_.path(), false);
  ASSERT_TRUE(bus.Running());
  // Made after the bus, because Run() takes the address from the environment that PrivateBus sets,
  // and so also ended before it.
  FakePlasmaShell shell;
  ASSERT_TRUE(shell.Owned());
  // A hostile name: quotes, a backslash and a line separator must stay inside the value.
  const std::string file = "/w/it's \"odd\"\\\u2028.png";
  MakeKdeSetter(kde_)->Apply({{right_, file}});
  ASSERT_EQ(shell.Scripts().size(), 1u);
  // Checked only here, so that without node the test has still seen exactly one script sent.
  if (!Installed("node")) GTEST_SKIP() << "needs node to run the script (scripts/install-deps)";
  // The name's UTF-8 bytes, percent-encoded: the quote is %27, the space %20, the double quote
  // %22, the backslash %5C, and U+2028 is the three bytes E2 80 A8. The slashes stay.
  const std::string url = "file:///w/it%27s%20%22odd%22%5C%E2%80%A8.png";
  EXPECT_EQ(RunInPlasmaModel(temp_.path(), shell.Scripts()[0]),
            "[[1,\"org.kde.image\",\"Wallpaper/org.kde.image/General\",\"Image\",\"" + url +
                "\"],[1,\"org.kde.image\",\"Wallpaper/org.kde.image/General\",\"FillMode\",2]]");

  // A monitor Plasma has no desktop for: the script changes nothing and throws.
  const Screen missing = TestScreen("M", "DP-9", 5000, 0, 800, 600);
  // The first assignment fits screen 1; the second, at 5000,0, fits neither desktop of the model.
  // No bus is needed, as the script is built directly.
  const std::string both = PlasmaWallpaperScript({{right_, "/a.png"}, {missing, "/b.png"}});
  EXPECT_EQ(RunInPlasmaModel(temp_.path(), both), "{\"error\":\"no desktop at 5000,0\"}");
}

TEST_F(KdeSetterTest, OneFileForEveryMonitorGoesThroughPlasmaApplyWallpaperImage) {
  StandIn apply(temp_.path(), "plasma-apply-wallpaperimage");
  MakeKdeSetter(kde_)->Apply({{std::nullopt, "/w/all files.png"}});
  EXPECT_EQ(apply.Calls(), (std::vector<std::vector<std::string>>{{"/w/all files.png"}}));

  apply.FailWith(3);
  EXPECT_THROW_TEXT(
      MakeKdeSetter(kde_)->Apply({{std::nullopt, "/w/a.png"}}), WallpaperError,
      msg::ProgramFailed("KDE Plasma", "plasma-apply-wallpaperimage", 3, "failed on purpose"));
}

TEST_F(KdeSetterTest, ErrorsOfTheShellReachTheUser) {
  if (!Installed("dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon (scripts/install-deps)";
  PrivateBus bus(temp_.path(), false);
  ASSERT_TRUE(bus.Running());
  // Tried before the fake shell exists: nobody owns the name, and this bus cannot start a service
  // for it.
  EXPECT_THROW_TEXT(MakeKdeSetter(kde_)->Apply({{right_, "/a.png"}}), WallpaperError,
                    msg::ServiceMissing("KDE Plasma", "org.kde.plasmashell"));
  FakePlasmaShell shell("Error: no desktop at 1920,0");
  ASSERT_TRUE(shell.Owned());
  // Only the shell's own text is expected, without the "GDBus.Error:" prefix and error name that
  // GLib puts before a remote error.
  EXPECT_THROW_TEXT(MakeKdeSetter(kde_)->Apply({{right_, "/a.png"}}), WallpaperError,
                    "KDE Plasma: org.kde.PlasmaShell.evaluateScript failed: Error: no desktop at "
                    "1920,0");
}

// A shell that takes the call and never answers: the setter gives up after its time limit
// instead of waiting with it.
TEST_F(KdeSetterTest, AShellThatNeverAnswersIsGivenUpOn) {
  if (!Installed("dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon (scripts/install-deps)";
  PrivateBus bus(temp_.path(), false);
  ASSERT_TRUE(bus.Running());
  FakePlasmaShell shell({}, /*answers=*/false);
  ASSERT_TRUE(shell.Owned());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW_TEXT(
      MakeKdeSetter(kde_)->Apply({{right_, "/a.png"}}), WallpaperError,
      msg::CallFailed("KDE Plasma", "org.kde.PlasmaShell.evaluateScript", "Timeout was reached"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kDesktopCallTimeout);
  // The one call did arrive, so what timed out was the wait for its answer, and it was not sent a
  // second time.
  EXPECT_EQ(shell.Scripts().size(), 1u);
}

class SwaySetterTest : public ::testing::Test {
 protected:
  SwaySetterTest() : swaymsg_(temp_.path(), "swaymsg") {
    swaymsg_.Answer(
        R"([{"name":"eDP-1","active":true,"rect":{"x":0,"y":0,"width":1920,"height":1080}},
                        {"name":"HDMI-A-1","active":true,"rect":{"x":1920,"y":0,"width":2560,"height":1440}},
                        {"name":"off;exec x","active":true,"rect":{"x":9000,"y":0}}])");
  }
  // Declared before swaymsg_, which puts its program and its log into this folder, and so removed
  // after it.
  TempFolder temp_;
  StandIn swaymsg_;
  const Desktop sway_{DesktopKind::Sway, "sway"};
};

TEST_F(SwaySetterTest, OutputsByNameElseByPlaceWithTheFileQuoted) {
  const Screen by_name = TestScreen("A", "HDMI-A-1", 1920, 0, 2560, 1440);
  // sway lists no output of this name, so the corner decides: (0,0) is eDP-1's.
  const Screen by_place = TestScreen("B", "XWAYLAND0", 0, 0, 1920, 1080);
  MakeSwaySetter(sway_)->Apply({{by_name, "/w/a b.png"}, {by_place, "/w/b.png"}});
  // One query serves both assignments, then each gets a command. The double quotes are part of the
  // argument and reach sway, which keeps a path with a space in one piece.
  const std::vector<std::vector<std::string>> expected = {
      {"-t", "get_outputs", "--raw"},
      {"output", "HDMI-A-1", "bg", "\"/w/a b.png\"", "fill"},
      {"output", "eDP-1", "bg", "\"/w/b.png\"", "fill"},
  };
  EXPECT_EQ(swaymsg_.Calls(), expected);
}

TEST_F(SwaySetterTest, EveryOutputAtOnce) {
  // "*" needs no matching, so no get_outputs query comes first.
  MakeSwaySetter(sway_)->Apply({{std::nullopt, "/w/all.png"}});
  EXPECT_EQ(
      swaymsg_.Calls(),
      (std::vector<std::vector<std::string>>{{"output", "*", "bg", "\"/w/all.png\"", "fill"}}));
}

TEST_F(SwaySetterTest, NothingIsSentUnlessAllOfItIsSafeAndFound) {
  const Screen ok = TestScreen("A", "eDP-1", 0, 0, 1920, 1080);
  const Screen unknown = TestScreen("Nowhere [1×1]", "DP-7", 7, 7, 1, 1);
  // A name sway's own answer carried that is not an output name is never matched either.
  const Screen odd = TestScreen("Odd", "off;exec x", 9000, 0, 1, 1);
  // The first assignment is good, yet it is not sent either: the whole list is checked before the
  // first command, which the loop over Calls() below confirms.
  EXPECT_THROW_TEXT(MakeSwaySetter(sway_)->Apply({{ok, "/w/a.png"}, {unknown, "/w/b.png"}}),
                    WallpaperError, "sway: the desktop has no monitor \"Nowhere [1×1]\"");
  EXPECT_THROW_TEXT(MakeSwaySetter(sway_)->Apply({{odd, "/w/a.png"}}), WallpaperError,
                    "sway: the desktop has no monitor \"Odd\"");
  for (const char* path : {"/w/$HOME.png", "/w/a\"; exec rm.png", "/w/`x`.png", "/w/a\nb.png"}) {
    EXPECT_THROW_TEXT(MakeSwaySetter(sway_)->Apply({{ok, path}}), WallpaperError,
                      "sway: the path " + std::string(path) +
                          " has characters that cannot be passed to the desktop safely");
  }
  for (const auto& call : swaymsg_.Calls()) EXPECT_NE(call.at(0), "output");

  // Comes after that loop, since the calls from here on do send output commands.
  swaymsg_.FailWith(2);
  EXPECT_THROW_TEXT(MakeSwaySetter(sway_)->Apply({{std::nullopt, "/w/a.png"}}), WallpaperError,
                    msg::ProgramFailed("sway", "swaymsg", 2, "failed on purpose"));
  ScopedEnv path("PATH", "/nonexistent");
  EXPECT_THROW_TEXT(MakeSwaySetter(sway_)->Apply({{std::nullopt, "/w/a.png"}}), WallpaperError,
                    msg::ProgramMissing("sway", "swaymsg"));
}

// A swaymsg that never finishes is killed after the time limit, and the user told so.
TEST_F(SwaySetterTest, AProgramThatHangsIsStoppedAfterItsTime) {
  swaymsg_.Hang();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW_TEXT(MakeSwaySetter(sway_)->Apply({{std::nullopt, "/w/a.png"}}), WallpaperError,
                    msg::ProgramTimedOut("sway", "swaymsg", int(kDesktopCallTimeout.count())));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kDesktopCallTimeout);
}

}  // namespace
}  // namespace orvane::wallpaper
