// Where a run finds its parts: the build tree's designed layout, an installed
// tree reached through its bin/ folder, the user's own presets before both,
// and the paths named when a file is in none of the places.
#include "platform/installation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

// A tree of files under a private folder: a build tree's bin/, an installed
// prefix with bin/, and a configuration folder, each holding what a case lays
// out.
class Tree {
 public:
  // A Tree can only be made inside a running test, since current_test_info() is null elsewhere.
  // The process id and test name keep parallel runs and other cases out of this folder. A
  // parameterised test's name holds a slash, as in
  // "FindsEachFileInItsPlace/EmptyFolderNamesTheDesignedFiles", so the root then lies one level
  // deeper and create_directories has to make its parent too.
  Tree() {
    root_ = fs::temp_directory_path() /
            ("orvane-installation-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before its destructor could leave files under the same process id, and one
    // stale preset would change which path is found. Removing a folder that does not exist is no
    // error.
    fs::remove_all(root_);
    fs::create_directories(root_ / "build/bin");
    fs::create_directories(root_ / "usr/bin");
    // The folder exists in every case, even those without a user's file, so a case's result turns
    // on the files it adds under config/orvane.
    fs::create_directories(root_ / "config");
  }
  ~Tree() { fs::remove_all(root_); }

  // Creates the file at `relative` (and its folders); returns its full path.
  std::string Add(const fs::path& relative) {
    // Normalising works on the text alone: "usr/bin/../x" becomes "usr/x". Path() does the same,
    // so a file made here and the path expected for it agree to the letter even if an installed
    // location steps back out of bin/.
    const fs::path path = (root_ / relative).lexically_normal();
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // path is returned. Its content does not matter, as the tests compare paths only.
    std::ofstream(path) << "x\n";
    return path.string();
  }
  std::string Path(const fs::path& relative) const {
    // Nothing is created or checked here, so a case can also expect the path of a file that is
    // missing.
    return (root_ / relative).lexically_normal().string();
  }

 private:
  fs::path root_;
};

// Both macros must be string literals, because they are joined to "usr/bin/" at compile time. They
// are taken relative to the program's folder, and kData ends in a slash so that a file name can be
// appended directly.
const std::string kWaitWindow = "usr/bin/" ORVANE_INSTALLED_WAIT_WINDOW;
const std::string kData = "usr/bin/" ORVANE_INSTALLED_DATA "/";

// Files to lay out, the program's folder, and the files expected, each
// relative to the tree; "config" is the configuration folder.
struct LayoutCase {
  const char* name;
  std::vector<std::string> files;
  std::string program_folder;
  // When false, an empty string is passed as the configuration folder, although the folder and any
  // file the case put there still exist on disk.
  bool with_config;
  // Expected paths, given even for files the case does not lay out, since a missing file must
  // still be named.
  std::string wait_window, size_presets, filter_presets;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class FindProgramFilesTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FindProgramFilesTest, FindsEachFileInItsPlace) {
  const LayoutCase& c = GetParam();
  Tree tree;
  for (const auto& file : c.files) tree.Add(file);
  // The search runs only after every file is laid out, because its answer depends on what exists
  // at that moment.
  const ProgramFiles files =
      FindProgramFiles(tree.Path(c.program_folder), c.with_config ? tree.Path("config") : "");
  // These are string comparisons against normalised paths, so a result that reaches the right file
  // by another spelling, such as through "..", fails.
  EXPECT_EQ(files.wait_window, tree.Path(c.wait_window));
  EXPECT_EQ(files.size_presets, tree.Path(c.size_presets));
  EXPECT_EQ(files.filter_presets, tree.Path(c.filter_presets));
}

// Each preset is looked for on its own: the user's folder first, then beside the program, then the
// installed data folder. A preset found nowhere is named according to the wait window: beside the
// installed defaults if the installed one was found, otherwise beside the program. In the last
// case utils/pendrel.dll wins, so the missing filterpreset.ini is named in usr/bin, while
// resize.ini is still found under kData.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FindProgramFilesTest,
    ::testing::Values(LayoutCase{"BuildTreeKeepsTheDesignedLayout",
                                 {"build/bin/utils/pendrel.dll", "build/bin/resize.ini",
                                  "build/bin/filterpreset.ini"},
                                 "build/bin",
                                 true,
                                 "build/bin/utils/pendrel.dll",
                                 "build/bin/resize.ini",
                                 "build/bin/filterpreset.ini"},
                      LayoutCase{"InstalledTreeUsesItsPrivateProgramAndDefaults",
                                 {kWaitWindow, kData + "resize.ini", kData + "filterpreset.ini"},
                                 "usr/bin",
                                 true,
                                 kWaitWindow,
                                 kData + "resize.ini",
                                 kData + "filterpreset.ini"},
                      LayoutCase{"UsersOwnFileComesFirstEachOnItsOwn",
                                 {kWaitWindow, kData + "resize.ini", kData + "filterpreset.ini",
                                  "config/orvane/resize.ini"},
                                 "usr/bin",
                                 true,
                                 kWaitWindow,
                                 "config/orvane/resize.ini",
                                 kData + "filterpreset.ini"},
                      LayoutCase{"UsersOwnFileComesBeforeTheBuildTrees",
                                 {"build/bin/utils/pendrel.dll", "build/bin/resize.ini",
                                  "build/bin/filterpreset.ini", "config/orvane/filterpreset.ini"},
                                 "build/bin",
                                 true,
                                 "build/bin/utils/pendrel.dll",
                                 "build/bin/resize.ini",
                                 "config/orvane/filterpreset.ini"},
                      LayoutCase{"WithoutAConfigurationFolderTheUsersFilesAreNotRead",
                                 {kWaitWindow, kData + "resize.ini", kData + "filterpreset.ini",
                                  "config/orvane/resize.ini"},
                                 "usr/bin",
                                 false,
                                 kWaitWindow,
                                 kData + "resize.ini",
                                 kData + "filterpreset.ini"},
                      LayoutCase{"FileBesideTheProgramComesBeforeTheInstalledDefault",
                                 {kWaitWindow, "usr/bin/resize.ini", kData + "resize.ini",
                                  kData + "filterpreset.ini"},
                                 "usr/bin",
                                 true,
                                 kWaitWindow,
                                 "usr/bin/resize.ini",
                                 kData + "filterpreset.ini"},
                      LayoutCase{"InstalledTreeMissingItsPresetsNamesTheInstalledOnes",
                                 {kWaitWindow},
                                 "usr/bin",
                                 true,
                                 kWaitWindow,
                                 kData + "resize.ini",
                                 kData + "filterpreset.ini"},
                      LayoutCase{"EmptyFolderNamesTheDesignedFiles",
                                 {},
                                 "build/bin",
                                 true,
                                 "build/bin/utils/pendrel.dll",
                                 "build/bin/resize.ini",
                                 "build/bin/filterpreset.ini"},
                      LayoutCase{"DesignedWaitWindowWinsOverAnInstalledOne",
                                 {"usr/bin/utils/pendrel.dll", kWaitWindow, kData + "resize.ini"},
                                 "usr/bin",
                                 true,
                                 "usr/bin/utils/pendrel.dll",
                                 kData + "resize.ini",
                                 "usr/bin/filterpreset.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

// This plain TEST shares the fixture's name but does not use it; the "Layouts/" prefix keeps the
// two suites apart. Only the wait window is laid out, so the check covers one path that was found
// and two that are merely named.
TEST(FindProgramFilesTest, InstalledPathsHaveNoBackSteps) {
  Tree tree;
  tree.Add(kWaitWindow);
  const ProgramFiles files = FindProgramFiles(tree.Path("usr/bin"), "");
  for (const std::string* path : {&files.wait_window, &files.size_presets, &files.filter_presets})
    EXPECT_EQ(path->find(".."), std::string::npos) << *path;
}

// No files are created, so the three paths must come from the folder's name alone. The trailing
// slash must not be doubled, and the space must come through unchanged.
TEST(ProgramFilesTest, InFolderIsTheDesignedLayoutWithOrWithoutATrailingSlash) {
  for (const char* folder : {"/opt/o v", "/opt/o v/"}) {
    const ProgramFiles files = ProgramFiles::InFolder(folder);
    EXPECT_EQ(files.wait_window, "/opt/o v/utils/pendrel.dll");
    EXPECT_EQ(files.size_presets, "/opt/o v/resize.ini");
    EXPECT_EQ(files.filter_presets, "/opt/o v/filterpreset.ini");
  }
}

TEST(ProgramFolderTest, IsTheFolderOfThisTestProgram) {
  // The /proc/self/exe link leads to the running executable on Linux, which gives an answer
  // independent of the working directory and of how the test was started. Comparing as paths
  // ignores repeated separators, but a trailing slash would still count as a difference.
  EXPECT_EQ(fs::path(ProgramFolder()), fs::canonical("/proc/self/exe").parent_path());
}

struct ConfigCase {
  const char* name;
  // Null stands for an unset variable and "" for one that is set but empty; the cases expect the
  // same result for both.
  const char* xdg_config_home;
  const char* home;
  std::string expected;
  friend void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigFolderTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFolderTest, FollowsTheXdgRules) {
  EXPECT_EQ(ConfigFolder(GetParam().xdg_config_home, GetParam().home), GetParam().expected);
}

// An absolute first value is used as it is. Otherwise an absolute home gets "/.config" appended,
// so "conf" with "/home/u" gives "/home/u/.config". With neither, the result is empty, the same
// value the layout cases pass to do without a configuration folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFolderTest,
    ::testing::Values(ConfigCase{"AbsoluteXdgConfigHome", "/x/conf", "/home/u", "/x/conf"},
                      ConfigCase{"UnsetFallsBackToHome", nullptr, "/home/u", "/home/u/.config"},
                      ConfigCase{"EmptyFallsBackToHome", "", "/home/u", "/home/u/.config"},
                      ConfigCase{"RelativeIsIgnored", "conf", "/home/u", "/home/u/.config"},
                      ConfigCase{"RelativeHomeGivesNone", nullptr, "home/u", ""},
                      ConfigCase{"NeitherGivesNone", nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::platform
