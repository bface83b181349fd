// The status bar after an action that failed: the error box goes away, the reason stays in
// the status bar.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>

#include "controls/picture_button.h"
#include "main_window_fixture.h"
#include "modal_answerer.h"
#include "scoped_state.h"
#include "ui/resize_settings_panel.h"
#include "ui/wallpaper_menu.h"

namespace orvane::ui {
namespace {

class StatusLineTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window_ = MakeWindow();
    window_->show();
    window_->loadSourceFile(PictureFile("sea.png", 40, 30));
    window_->settingsPanel()->setDestinationSize(64, 48);
    window_->runResize();
    ASSERT_EQ(window_->resultPicture().Width(), 64);
  }
  QString StatusLine() const { return Find<QLabel>(window_.get(), names::kStatusBar)->text(); }

  std::unique_ptr<MainWindow> window_;
};

TEST_F(StatusLineTest, AFailedSaveLeavesItsReasonInTheStatusBar) {
  // The file cannot be written: a file-size limit of 10 bytes stops the writer (a folder
  // without write permission would not stop a test run as root).
  const orvane::testing::ScopedLimit small_files(RLIMIT_FSIZE, 10);
  testing::ModalAnswerer answer({}, [&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    testing::TypeFileName(files, dir_.filePath("big.bmp"));
    QMetaObject::invokeMethod(files, "accept");
  });
  Click(Find<controls::PictureButton>(window_.get(), names::kSaveButton));
  EXPECT_EQ(answer.Boxes(), 1);
  EXPECT_FALSE(answer.Shown().isEmpty());
  EXPECT_EQ(StatusLine(), answer.Shown());
}

TEST_F(StatusLineTest, SettingTheWallpaperSaysHowItWent) {
  // A desktop whose setter program cannot be found: the reason is the status line.
  const QString no_programs = dir_.filePath("no-programs");
  ASSERT_TRUE(QDir().mkpath(no_programs));
  const orvane::testing::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "XFCE");
  const orvane::testing::ScopedEnv path("PATH", no_programs.toStdString());
  const orvane::testing::ScopedEnv data("XDG_DATA_HOME", dir_.filePath("data").toStdString());
  auto* menu = window_->findChild<WallpaperMenu*>();
  ASSERT_NE(menu, nullptr);
  testing::ModalAnswerer answer;
  menu->setWallpaper(0);
  EXPECT_EQ(answer.Boxes(), 1);
  EXPECT_FALSE(answer.Shown().isEmpty());
  EXPECT_EQ(StatusLine(), answer.Shown());
}

}  // namespace
}  // namespace orvane::ui
