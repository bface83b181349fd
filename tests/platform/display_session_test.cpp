// The window-system back end asked for on each kind of session.
#include "platform/display_session.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace orvane::platform {
namespace {

// Checks which Qt platform name is picked for a given set of environment variables. Each case
// carries its own map of variables, which reaches QtPlatformForSession through a lookup callback,
// so the result does not depend on the session the tests run in. An empty expected string means
// the choice is left to Qt.
struct SessionCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::string expected;
  friend void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }
};

class QtPlatformForSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(QtPlatformForSessionTest, AsksForX11OnlyWhereXWaylandRunsAndTheUserHasNotChosen) {
  const auto& environment = GetParam().environment;
  const std::string chosen = QtPlatformForSession([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    // Null stands for an unset variable, as with getenv, and is kept apart from one set to an
    // empty string. The pointer stays valid because the map belongs to the test parameter, which
    // outlives the call.
    return found == environment.end() ? nullptr : found->second.c_str();
  });
  EXPECT_EQ(chosen, GetParam().expected);
}

// "xcb" needs three things at once: a Wayland mark from either variable, a non-empty DISPLAY, and
// a QT_QPA_PLATFORM that is unset or empty. Names become test names, so they must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sessions, QtPlatformForSessionTest,
    ::testing::Values(
        SessionCase{
            "WaylandSessionWithXWayland",
            {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
            "xcb"},
        SessionCase{"WaylandDisplayAloneMarksTheSession",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
                    "xcb"},
        SessionCase{"SessionTypeAloneMarksTheSession",
                    {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}},
                    "xcb"},
        SessionCase{"WaylandWithoutXWaylandIsLeftToQt",
                    {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                    ""},
        SessionCase{
            "EmptyDisplayIsNoXWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, ""},
        SessionCase{
            "UsersChoiceStands",
            {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
            ""},
        SessionCase{"EmptyChoiceIsNoChoice",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
                    "xcb"},
        SessionCase{"X11SessionIsLeftToQt", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, ""},
        SessionCase{"NoSessionAtAll", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::platform
