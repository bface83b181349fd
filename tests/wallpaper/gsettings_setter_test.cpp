// The setter of the desktops that keep their background in GSettings (GNOME and its kin,
// Cinnamon, MATE), against the real GSettings: the keyfile backend in a throw-away home, read
// back with `gsettings` as the desktop itself would read it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "session_fixtures.h"
#include "wallpaper/setter.h"

namespace orvane::wallpaper {
namespace {

using namespace testing;

struct GSettingsCase {
  const char* name;
  DesktopKind kind;
  const char* desktop_name;
  const char* schema;
  std::vector<const char*> file_keys;
  bool uri;  // the keys hold file: URIs rather than paths
  friend void PrintTo(const GSettingsCase& c, std::ostream* os) { *os << c.name; }
};

// One throw-away home for the whole suite: GSettings settles on its backend and the backend's file
// once per process.
class GSettingsSetterTest : public ::testing::TestWithParam<GSettingsCase> {
 protected:
  static void SetUpTestSuite() {
    home_ = new TempFolder;
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, std::optional<std::string>>>{
             {"HOME", home_->path().string()},
             {"XDG_CONFIG_HOME", (home_->path() / ".config").string()},
             {"GSETTINGS_BACKEND", "keyfile"},
             {"GSETTINGS_SCHEMA_DIR", std::nullopt}})
      env_.push_back(std::make_unique<ScopedEnv>(name, value));
  }
  static void TearDownTestSuite() {
    env_.clear();
    delete home_;
    home_ = nullptr;
  }
  static TempFolder* home_;
  static std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TempFolder* GSettingsSetterTest::home_ = nullptr;
std::vector<std::unique_ptr<ScopedEnv>> GSettingsSetterTest::env_;

TEST_P(GSettingsSetterTest, PointsTheDesktopsKeysAtTheFileZoomedOrSpanned) {
  if (!Installed("gsettings")) GTEST_SKIP() << "needs gsettings (scripts/install-deps)";
  const GSettingsCase& c = GetParam();
  const auto get = [&](const char* key) {
    const ProgramResult r =
        RunProgram({"gsettings", "get", c.schema, key}, std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    std::string out = r.output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  if (get("picture-options").empty()) GTEST_SKIP() << c.schema << " is not installed";

  // A name with a blank stays one value (escaped in a URI).
  const std::string file = (home_->path() / "wall paper.png").string();
  MakeGSettingsSetter(Desktop{c.kind, c.desktop_name})->Apply({{std::nullopt, file}});
  const std::string uri = "file://" + home_->path().string() + "/wall%20paper.png";
  const std::string value = "'" + (c.uri ? uri : file) + "'";
  for (const char* key : c.file_keys) EXPECT_EQ(get(key), value) << key;
  EXPECT_EQ(get("picture-options"), "'zoom'");

  // A picture of the whole desktop is spanned over it, and the next single picture zoomed again.
  const std::string desktop = (home_->path() / "desktop.png").string();
  MakeGSettingsSetter(Desktop{c.kind, c.desktop_name})->Apply({{std::nullopt, desktop, true}});
  EXPECT_EQ(get(c.file_keys.front()), "'" + (c.uri ? "file://" + desktop : desktop) + "'");
  EXPECT_EQ(get("picture-options"), "'spanned'");
  MakeGSettingsSetter(Desktop{c.kind, c.desktop_name})->Apply({{std::nullopt, file}});
  EXPECT_EQ(get("picture-options"), "'zoom'");
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsSetterTest,
                         ::testing::Values(GSettingsCase{"Gnome",
                                                         DesktopKind::Gnome,
                                                         "GNOME",
                                                         "org.gnome.desktop.background",
                                                         {"picture-uri", "picture-uri-dark"},
                                                         true},
                                           GSettingsCase{"Cinnamon",
                                                         DesktopKind::Cinnamon,
                                                         "Cinnamon",
                                                         "org.cinnamon.desktop.background",
                                                         {"picture-uri"},
                                                         true},
                                           GSettingsCase{"Mate",
                                                         DesktopKind::Mate,
                                                         "MATE",
                                                         "org.mate.background",
                                                         {"picture-filename"},
                                                         false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::wallpaper
