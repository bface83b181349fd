// The wallpaper folder, file names and rotation, and the order of setting a wallpaper, with a
// setter that records what it was given.
#include "wallpaper/set_wallpaper.h"

#include <gtest/gtest.h>

#include <map>

#include "io/picture_io.h"
#include "session_fixtures.h"
#include "test_support.h"
#include "wallpaper/messages.h"
#include "wallpaper/wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

using testing::TempFolder;

TEST(WallpaperStoreTest, FolderFollowsXdgDataHome) {
  const std::map<std::string, std::string> with_data = {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}};
  // The XDG base directory rules say that a relative path is to be ignored, so "d" counts as not
  // set and HOME decides.
  const std::map<std::string, std::string> relative = {{"XDG_DATA_HOME", "d"}, {"HOME", "/h"}};
  const std::map<std::string, std::string> home_only = {{"HOME", "/h"}};
  auto lookup = [](const std::map<std::string, std::string>& env) {
    // The returned lookup keeps a reference to the map, so the maps above are named variables that
    // outlive it.
    return EnvLookup([&env](const char* name) -> std::optional<std::string> {
      const auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional(it->second);
    });
  };
  EXPECT_EQ(WallpaperFolder(lookup(with_data)), "/d/orvane/wallpapers");
  EXPECT_EQ(WallpaperFolder(lookup(relative)), "/h/.local/share/orvane/wallpapers");
  EXPECT_EQ(WallpaperFolder(lookup(home_only)), "/h/.local/share/orvane/wallpapers");
}

TEST(WallpaperStoreTest, NamePartsKeepLettersAndLoseEverythingThatCouldMisleadACommand) {
  EXPECT_EQ(SafeNamePart("beach-2024", 40, "x"), "beach-2024");
  // One dash for each character replaced: the space, the dot, then ";$(" as three, and ")", both
  // quotes and the newline as four. The dot goes too, as it separates the parts of a file name.
  EXPECT_EQ(SafeNamePart("a b.c;$(rm)\"'\n", 40, "x"), "a-b-c---rm----");
  // The limit counts bytes: these five characters take 15, well under 40. With the limit 7 below,
  // two characters fit in 6 bytes and a third would need 9.
  EXPECT_EQ(SafeNamePart("海辺の写真", 40, "x"), "海辺の写真");
  // Cut at a character boundary, never inside one; a broken byte is replaced.
  EXPECT_EQ(SafeNamePart("海辺の写真", 7, "x"), "海辺");
  // 0xE6 begins a three-byte character, but nothing follows it.
  EXPECT_EQ(SafeNamePart("a\xE6", 40, "x"), "a-");
  EXPECT_EQ(SafeNamePart("", 40, "fallback"), "fallback");
  // Neither the dots nor the slash survive, so a name part cannot lead into another folder.
  EXPECT_EQ(SafeNamePart("../..", 40, "x"), "-----");
}

TEST(WallpaperStoreTest, EveryFileIsNewAndOnlyTheSlotsOldestGo) {
  TempFolder temp;
  const WallpaperStore store(temp.path() / "wallpapers");
  const core::Bitmap picture = orvane::testing::Gradient(16, 9);
  std::vector<std::filesystem::path> made;
  // Picture, source and slot are the same each time, so only the part of the name after the slot
  // can tell the five files apart.
  for (int i = 0; i < 5; ++i) made.push_back(store.Save(picture, "/photos/my beach.jpg", "HDMI-1"));
  const auto other = store.Save(picture, "/photos/x.png", "DP-2");
  EXPECT_EQ(made[0].parent_path(), temp.path() / "wallpapers");
  // rfind with position 0 tests the beginning only: the source's name made safe, the picture's
  // size, then the slot.
  EXPECT_EQ(made[0].filename().string().rfind("my-beach_16x9.HDMI-1.", 0), 0u) << made[0];
  EXPECT_EQ(made[0].extension(), ".png");
  for (std::size_t i = 1; i < made.size(); ++i) EXPECT_NE(made[i], made[i - 1]);
  // FilesOf lists the newest first, the reverse of the order in which they were made.
  EXPECT_EQ(store.FilesOf("HDMI-1"), std::vector(made.rbegin(), made.rend()));
  EXPECT_EQ(io::LoadPicture(made[4].string()).image.Width(), 16);

  // The file in use survives even when it is among the oldest.
  store.RemoveOld("HDMI-1", made[0]);
  // Of the five, the three newest stay, and made[0] as the file in use, so made[1] alone is
  // removed.
  EXPECT_EQ(store.FilesOf("HDMI-1"),
            (std::vector<std::filesystem::path>{made[4], made[3], made[2], made[0]}));
  // Now the file in use is itself among the three newest, so made[0] has lost its protection and
  // goes.
  store.RemoveOld("HDMI-1", made[4]);
  EXPECT_EQ(store.FilesOf("HDMI-1"),
            (std::vector<std::filesystem::path>{made[4], made[3], made[2]}));
  EXPECT_TRUE(std::filesystem::exists(other));
}

// Records the assignments; throws on request.
class RecordingSetter : public Setter {
 public:
  explicit RecordingSetter(bool one_for_all) : one_for_all_(one_for_all) {}
  bool OnePictureForAll() const override { return one_for_all_; }
  void Apply(const std::vector<Assignment>& assignments) override {
    // Checked before the refusal below, so the failing calls also prove that the file was written
    // before the setter was asked.
    for (const auto& a : assignments) EXPECT_TRUE(std::filesystem::exists(a.file)) << a.file;
    // Thrown before applied_ is changed, which therefore still holds the last assignments that
    // were accepted.
    if (fail_) throw WallpaperError("Test: refused");
    applied_ = assignments;
  }
  bool one_for_all_;
  bool fail_ = false;
  std::vector<Assignment> applied_;
};

class SetWallpaperTest : public ::testing::Test {
 protected:
  SetWallpaperTest() : store_(temp_.path()) {
    // The window system lists the left-hand monitor first here; the numbers go left to right
    // whatever it lists first.
    request_.screens = ScreensInListOrder(
        {{"Wide", 64, 32, "DP-1", 0, 0, 0, 0}, {"", 40, 30, "HDMI-1", 64, 0, 0, 0}});
    request_.source_path = "/p/sea.jpg";
    // Notes every size it is asked for, so that a test can tell which pictures were made and in
    // what order.
    request_.make_picture = [this](int w, int h) {
      sizes_.emplace_back(w, h);
      return orvane::testing::Solid(w, h, 1, 2, 3);
    };
  }
  TempFolder temp_;
  WallpaperStore store_;
  Request request_;
  std::vector<std::pair<int, int>> sizes_;
  const Desktop desktop_{DesktopKind::Xfce, "Xfce"};
};

TEST_F(SetWallpaperTest, MonitorsAreNumberedAndNamedAsTheSizeListShowsThem) {
  ASSERT_EQ(request_.screens.size(), 2u);
  EXPECT_EQ(request_.screens[0].label, "Wide [64×32]");
  EXPECT_EQ(request_.screens[0].connector, "DP-1");
  EXPECT_EQ(request_.screens[0].x, 0);
  // A monitor without a name keeps the space before its size.
  EXPECT_EQ(request_.screens[1].label, " [40×30]");
  EXPECT_EQ(request_.screens[1].connector, "HDMI-1");
  // Given in reverse, the monitors still come out from left to right: x = 0 before x = 64.
  EXPECT_EQ(ScreensInListOrder({request_.screens[1], request_.screens[0]})[0].connector, "DP-1");
}

TEST_F(SetWallpaperTest, EachChosenMonitorGetsAPictureOfItsSizeInAFileOfItsOwn) {
  RecordingSetter setter(false);
  // Counted from 0, so this is the second monitor, HDMI-1.
  request_.monitor = 1;
  const Outcome one = SetWallpaper(request_, desktop_, &setter, store_);
  ASSERT_EQ(setter.applied_.size(), 1u);
  EXPECT_EQ(setter.applied_[0].screen->connector, "HDMI-1");
  EXPECT_EQ(sizes_, (std::vector<std::pair<int, int>>{{40, 30}}));
  EXPECT_NE(one.files[0].find("sea_40x30.HDMI-1."), std::string::npos) << one.files[0];

  request_.monitor.reset();
  // The picture maker only appends, so the first call's size has to go.
  sizes_.clear();
  const Outcome every = SetWallpaper(request_, desktop_, &setter, store_);
  ASSERT_EQ(setter.applied_.size(), 2u);
  EXPECT_EQ(sizes_, (std::vector<std::pair<int, int>>{{64, 32}, {40, 30}}));
  EXPECT_EQ(setter.applied_[0].screen->connector, "DP-1");
  EXPECT_EQ(every.files.size(), 2u);
}

TEST_F(SetWallpaperTest, OnePictureForAllDesktopsGetEveryMonitorsOwnPictureLaidOutOnTheDesktop) {
  // Asked for every monitor, a desktop with one picture for all gets one picture of the whole
  // desktop (104 x 32), each monitor's own picture at its place, spanned over the desktop.
  RecordingSetter shared(true);
  request_.monitor.reset();
  // Pure green, which none of the pictures below contains, as they are red only.
  request_.uncovered = 0x00FF00;
  request_.make_picture = [this](int w, int h) {
    sizes_.emplace_back(w, h);
    // The red value is the width, so a pixel tells whose picture it is from: 64 is 0x40 and 40 is
    // 0x28.
    return orvane::testing::Solid(w, h, std::uint8_t(w), 0, 0);
  };
  SetWallpaper(request_, desktop_, &shared, store_);
  ASSERT_EQ(shared.applied_.size(), 1u);
  EXPECT_FALSE(shared.applied_[0].screen);
  EXPECT_TRUE(shared.applied_[0].spanned);
  // The pictures are asked for at the monitors' sizes, never at the 104 x 32 of the whole desktop.
  EXPECT_EQ(sizes_, (std::vector<std::pair<int, int>>{{64, 32}, {40, 30}}));
  const core::Bitmap desktop = io::LoadPicture(shared.applied_[0].file).image;
  ASSERT_EQ(desktop.Width(), 104);
  ASSERT_EQ(desktop.Height(), 32);
  EXPECT_EQ(desktop.Pixels(0, 0), 0x400000u);  // DP-1's picture, 64 wide, at (0, 0)
  EXPECT_EQ(desktop.Pixels(63, 31), 0x400000u);
  EXPECT_EQ(desktop.Pixels(64, 0), 0x280000u);  // HDMI-1's, 40 wide, at (64, 0)
  // HDMI-1's last pixel: column 64 + 40 - 1 and row 30 - 1. Row 30, checked next, is the first one
  // beneath it.
  EXPECT_EQ(desktop.Pixels(103, 29), 0x280000u);
  EXPECT_EQ(desktop.Pixels(64, 30), 0x00FF00u);  // below HDMI-1: no monitor
  // The spanned picture has a slot of its own, "desktop", apart from the slot "all" that the
  // single picture below goes into.
  EXPECT_EQ(store_.FilesOf("desktop").size(), 1u);

  // One monitor chosen: one file of its size, shown zoomed.
  request_.monitor = 1;
  SetWallpaper(request_, desktop_, &shared, store_);
  EXPECT_FALSE(shared.applied_[0].spanned);
  EXPECT_EQ(io::LoadPicture(shared.applied_[0].file).image.Width(), 40);
  EXPECT_EQ(store_.FilesOf("all").size(), 1u);

  // The same picture for every monitor (the window's result, or -s) is one file for all.
  for (bool one_for_all : {false, true}) {
    RecordingSetter setter(one_for_all);
    request_.monitor.reset();
    // Gives the same 8 x 8 picture whatever size is asked for, so both monitors' pictures are
    // equal and one file is enough, even for a setter that could take one per monitor.
    request_.make_picture = [](int, int) { return orvane::testing::Gradient(8, 8); };
    SetWallpaper(request_, desktop_, &setter, store_);
    ASSERT_EQ(setter.applied_.size(), 1u);
    EXPECT_FALSE(setter.applied_[0].screen);
    EXPECT_FALSE(setter.applied_[0].spanned);
  }
}

TEST_F(SetWallpaperTest, ASpreadPictureGoesOutPartByPartOrAsOneDesktopPicture) {
  // Returns one part for each screen, in the order of the screens; the parts are matched to the
  // monitors by that order.
  request_.make_parts = [](const std::vector<Screen>& screens) {
    std::vector<core::Bitmap> parts;
    for (const Screen& s : screens) parts.push_back(orvane::testing::Noise(s.width, s.height, 9));
    return parts;
  };
  RecordingSetter per_monitor(false);
  SetWallpaper(request_, desktop_, &per_monitor, store_);
  ASSERT_EQ(per_monitor.applied_.size(), 2u);
  EXPECT_EQ(per_monitor.applied_[0].screen->connector, "DP-1");
  EXPECT_EQ(per_monitor.applied_[1].screen->connector, "HDMI-1");
  // PNG loses nothing, so the part can be compared pixel for pixel.
  EXPECT_EQ(io::LoadPicture(per_monitor.applied_[1].file).image, orvane::testing::Noise(40, 30, 9));

  RecordingSetter shared(true);
  SetWallpaper(request_, desktop_, &shared, store_);
  ASSERT_EQ(shared.applied_.size(), 1u);
  EXPECT_TRUE(shared.applied_[0].spanned);
  const core::Bitmap desktop = io::LoadPicture(shared.applied_[0].file).image;
  core::Bitmap hdmi(40, 30);
  // Cuts HDMI-1's 40 x 30 area out of the desktop picture at (64, 0), where its part must lie
  // unchanged.
  core::BitBlt(hdmi, 0, 0, 40, 30, desktop, 64, 0);
  EXPECT_EQ(hdmi, orvane::testing::Noise(40, 30, 9));
}

TEST_F(SetWallpaperTest, FailuresKeepWhatTheDesktopMayShowAndNameTheFiles) {
  RecordingSetter setter(false);
  // Fills the slot exactly to its limit, so that one more successful call would have to remove a
  // file.
  for (int i = 0; i < kKeptPerSlot; ++i) SetWallpaper(request_, desktop_, &setter, store_);
  const auto before = store_.FilesOf("DP-1");
  ASSERT_EQ(before.size(), std::size_t(kKeptPerSlot));

  // The new file is saved before the setter refuses, and old ones are removed only after it
  // succeeds, so the slot ends up one over its limit.
  setter.fail_ = true;
  EXPECT_THROW_TEXT(SetWallpaper(request_, desktop_, &setter, store_), WallpaperError,
                    "Test: refused");
  // Nothing was removed: the desktop may still show any of the old files.
  EXPECT_EQ(store_.FilesOf("DP-1").size(), before.size() + 1);

  // Index 2 is one past the two monitors; the message counts from 1 and so speaks of monitor 3 of
  // 2.
  request_.monitor = 2;
  EXPECT_THROW_TEXT(SetWallpaper(request_, desktop_, &setter, store_), WallpaperError,
                    msg::NoSuchMonitor(3, 2));

  request_.monitor = 0;
  // Written out instead of using the macro, because the expected text contains the path of a file
  // that the call itself creates.
  try {
    // With no setter the picture is still made and saved, and the error names the file so that the
    // user can set it by hand.
    SetWallpaper(request_, Desktop{DesktopKind::Unknown, "Hyprland"}, nullptr, store_);
    ADD_FAILURE() << "no error";
  } catch (const UnsupportedDesktopError& e) {
    const std::string newest = store_.FilesOf("DP-1").front().string();
    EXPECT_EQ(std::string(e.what()), msg::UnsupportedDesktop("Hyprland", {newest}));
  }
}

}  // namespace
}  // namespace orvane::wallpaper
