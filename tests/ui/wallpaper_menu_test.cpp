// The wallpaper context menu: its entries before and after a result, the requests it makes, its
// errors, and that the main window's result view and Draft View tag offer it.
#include "ui/wallpaper_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "controls/image_view.h"
#include "core/span.h"
#include "modal_answerer.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/picture_pane.h"
#include "ui/span_preview.h"
#include "wallpaper/wallpaper_error.h"

namespace orvane::ui {
namespace {

// The texts of a menu's entries, submenus as "title > entry", disabled ones marked "(off)".
QStringList Entries(const QMenu& menu) {
  // The "(off)" mark follows the title, ahead of " > ", so a disabled submenu marks each of its
  // lines while its own entries stay unmarked, as in "壁紙に設定 (off) > Wide [1920×1080] に設定". A
  // submenu with no entries adds no line at all.
  QStringList out;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    const QString text = action->text() + (action->isEnabled() ? "" : " (off)");
    if (action->menu()) {
      for (const QString& inner : Entries(*action->menu())) out << text + " > " + inner;
    } else {
      out << text;
    }
  }
  return out;
}

// Searches depth first and returns the first exact match, or null if there is none. The texts
// compared are the actions' own, without the "(off)" mark or the "title > " prefix that Entries
// adds, and an action's own text is tried before its submenu.
QAction* EntryNamed(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
    if (action->menu())
      if (QAction* inner = EntryNamed(*action->menu(), text)) return inner;
  }
  return nullptr;
}

// The menu under test reads the fixture's fields through callbacks, so a test changes result_ or
// monitors_ and asks the same menu again.
class WallpaperMenuTest : public ::testing::Test {
 protected:
  // The spelled-out return type makes the first callback hand out result_ itself; a deduced one
  // would return a copy. The members for spreading a source stay unset here, and SpanMenuTest
  // fills them in.
  WallpaperMenu::Sources Sources() {
    return {[this]() -> const core::Bitmap& { return result_; },
            [] { return QString("/photos/sea.jpg"); }, [this] { return monitors_; }};
  }
  // Stands in for the desktop: keeps the request and has it make its picture at once. The size 1 x
  // 1 is deliberately unlike the result's, to show that it does not affect the picture.
  WallpaperMenu::Apply Recorder() {
    return [this](const wallpaper::Request& request) {
      requests_.push_back(request);
      pictures_.push_back(request.make_picture(1, 1));
    };
  }

  QWidget window_;
  core::Bitmap result_;
  // Side begins at x = 1920, just where Wide ends, so the two touch without overlapping.
  std::vector<core::Monitor> monitors_ = {{"Wide", 1920, 1080, "DP-1", 0, 0, 0, 0},
                                          {"Side", 1280, 1024, "HDMI-1", 1920, 0, 0, 0}};
  std::vector<wallpaper::Request> requests_;
  std::vector<core::Bitmap> pictures_;
};

TEST_F(WallpaperMenuTest, OneEntryPerMonitorAsTheSizeListNamesThemAndOneForAll) {
  WallpaperMenu menu(&window_, Sources(), Recorder());
  EXPECT_EQ(Entries(*menu.makeMenu(&window_)),
            QStringList({"壁紙に設定 (off) > Wide [1920×1080] に設定",
                         "壁紙に設定 (off) > Side [1280×1024] に設定",
                         "壁紙に設定 (off) > すべてのモニターに設定"}));

  // The same menu object is asked again, so the entries have to follow the result as it is now. At
  // 32 x 24 the picture is smaller than either monitor, and scaling to one would show in the width
  // checked below.
  result_ = orvane::testing::Gradient(32, 24);
  const auto shown = menu.makeMenu(&window_);
  // Left to right: Wide stands left of Side.
  EXPECT_EQ(Entries(*shown), QStringList({"壁紙に設定 > Wide [1920×1080] に設定",
                                          "壁紙に設定 > Side [1280×1024] に設定",
                                          "壁紙に設定 > すべてのモニターに設定"}));
  EntryNamed(*shown, "Wide [1920×1080] に設定")->trigger();
  EntryNamed(*shown, "すべてのモニターに設定")->trigger();
  ASSERT_EQ(requests_.size(), 2u);
  // One monitor is asked for by its index in the request's screens; all of them are asked for by
  // leaving the index empty, as the second request does.
  EXPECT_EQ(requests_[0].monitor, 0);
  EXPECT_EQ(requests_[0].screens.at(0).connector, "DP-1");
  EXPECT_EQ(requests_[0].source_path, "/photos/sea.jpg");
  EXPECT_EQ(requests_[1].monitor, std::nullopt);
  // The window sets the result it shows, whatever the monitor's size.
  EXPECT_EQ(pictures_[0].Width(), 32);
  EXPECT_TRUE(std::equal(result_.Data(), result_.Data() + result_.ByteSize(), pictures_[1].Data()));
}

// Presses the preview dialog's button whose text is `text`, noting what the preview showed.
std::function<void(QDialog*)> Press(const QString& text, QString* preview_name) {
  // The callback writes through preview_name when the dialog is up, so the string has to outlive
  // the answerer. If the dialog holds no preview, the string stays empty.
  return [text, preview_name](QDialog* dialog) {
    if (auto* preview = dialog->findChild<SpanPreview*>(kSpanPreviewName))
      *preview_name = preview->accessibleName();
    for (QPushButton* button :
         dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
      if (button->text() == text) {
        button->click();
        // Leaves before the reject below, which is only for a dialog without such a button: it
        // closes the modal dialog so that the test fails on its expectations instead of hanging.
        return;
      }
    }
    dialog->reject();
  };
}

class SpanMenuTest : public WallpaperMenuTest {
 protected:
  // With a result there from the start, a disabled spread entry can only come from the empty
  // source_. The box colour is a distinct value that a test can look for in the margins.
  SpanMenuTest() {
    settings_.size_mode = core::SizeMode::Box;
    settings_.box_fill = core::BoxFill::Color;
    settings_.box_color = 0x123456;
    result_ = orvane::testing::Gradient(32, 24);
  }
  WallpaperMenu::Sources SpanSources() {
    WallpaperMenu::Sources sources = Sources();
    sources.source = [this]() -> const core::Bitmap& { return source_; };
    sources.settings = [this] { return settings_; };
    return sources;
  }
  WallpaperMenu::Apply PartsRecorder() {
    return [this](const wallpaper::Request& request) {
      // A fatal assertion in here ends only this callback, not the test, so the tests check the
      // size of parts_ before they index it.
      ASSERT_TRUE(request.make_parts);
      parts_.push_back(request.make_parts(request.screens));
    };
  }
  void WatchStatus(WallpaperMenu& menu) {
    QObject::connect(&menu, &WallpaperMenu::statusMessage,
                     [this](const QString& t) { status_ << t; });
  }

  core::Bitmap source_;
  core::ResizeSettings settings_;
  std::vector<std::vector<core::Bitmap>> parts_;
  QStringList status_;
};

TEST_F(SpanMenuTest, SpreadingTheSourceOverEveryMonitorSitsBesideTheMonitorsEntries) {
  WallpaperMenu menu(&window_, SpanSources(), PartsRecorder());
  WatchStatus(menu);
  // The spread is an entry of the top level, with no " > " in its line, and it is off while
  // source_ is empty even though a result exists.
  EXPECT_EQ(Entries(*menu.makeMenu(&window_)).last(), "全モニターにまたがって壁紙に設定 (off)");

  // The spread is made from the source, not the result, at each monitor's own size, and set
  // once its preview is accepted.
  source_ = orvane::testing::Gradient(400, 100);
  const auto shown = menu.makeMenu(&window_);
  EXPECT_EQ(Entries(*shown).last(), "全モニターにまたがって壁紙に設定");
  QString preview_name;
  // The answerer has to be in place before the trigger, because the modal preview keeps trigger()
  // from returning until something answers it.
  testing::ModalAnswerer answerer({}, Press("設定", &preview_name));
  EntryNamed(*shown, "全モニターにまたがって壁紙に設定")->trigger();
  EXPECT_EQ(answerer.Dialogs(), 1);
  EXPECT_EQ(preview_name, "2 台のモニターに広げた壁紙のプレビュー");
  ASSERT_EQ(parts_.size(), 1u);
  ASSERT_EQ(parts_[0].size(), 2u);
  EXPECT_EQ(parts_[0][0].Width(), 1920);  // the size list's order: Wide, on the left, first
  EXPECT_EQ(parts_[0][1].Width(), 1280);
  // Boxed as the window's mode says: a picture four times as wide as high leaves margins in
  // the box colour above and below on the 1280 x 1024 monitor.
  EXPECT_EQ(parts_[0][1].Pixels(640, 0), settings_.box_color);
  EXPECT_EQ(status_, QStringList({"壁紙に設定しました"}));
}

TEST_F(SpanMenuTest, TheDesktopGetsTheVeryPartsThePreviewShowedWithItsBezel) {
  struct Shown {
    double bezel_mm;
    std::vector<core::Bitmap> parts;
  };
  // Keeps copies of the parts, so that they can still be compared after the preview callback has
  // returned.
  std::vector<Shown> previewed;
  // The preview is shown the parts for no bezel, and the user asks for 40 mm.
  WallpaperMenu menu(&window_, SpanSources(), PartsRecorder(),
                     [&previewed](const std::vector<wallpaper::Screen>& screens,
                                  const std::vector<core::Bitmap>& parts, double bezel_mm,
                                  const std::function<std::vector<core::Bitmap>(double)>& remake)
                         -> std::optional<std::pair<double, std::vector<core::Bitmap>>> {
                       // This callback takes the dialog's place: it returns the chosen bezel
                       // together with the parts remade for it, and the menu has to pass on those
                       // parts and remember that bezel.
                       EXPECT_EQ(screens.size(), parts.size());
                       previewed.push_back({bezel_mm, parts});
                       return std::make_pair(40.0, remake(40));
                     });
  settings_.size_mode = core::SizeMode::SideCut;
  // Noise has detail everywhere, so a shift from the bezel changes the pixels of both parts; the
  // loop below requires a difference on each monitor.
  source_ = orvane::testing::Noise(300, 200, 7);
  menu.setSpannedWallpaper();
  ASSERT_EQ(previewed.size(), 1u);
  EXPECT_EQ(previewed[0].bezel_mm, 0);
  ASSERT_EQ(parts_.size(), 1u);
  // The desktop gets the parts of the bezel chosen, which are not those of none.
  core::SpanSettings span;
  span.resize = settings_;
  span.bezel_mm = 40;
  // The reference parts are made directly by the engine, with the monitors from left to right, so
  // that index i means the same monitor in both lists.
  const std::vector<core::Monitor> left_to_right = {monitors_[0], monitors_[1]};
  const std::vector<core::Bitmap> with_bezel = core::SpanPictures(span, source_, left_to_right);
  ASSERT_EQ(parts_[0].size(), with_bezel.size());
  for (std::size_t i = 0; i < with_bezel.size(); ++i) {
    EXPECT_EQ(parts_[0][i], with_bezel[i]) << i;
    EXPECT_NE(parts_[0][i], previewed[0].parts[i]) << i;
  }
  // The next spread starts from the bezel last chosen.
  EXPECT_EQ(menu.bezelMm(), 40);
  menu.setSpannedWallpaper();
  ASSERT_EQ(previewed.size(), 2u);
  EXPECT_EQ(previewed[1].bezel_mm, 40);
  EXPECT_EQ(previewed[1].parts[0], with_bezel[0]);
}

TEST_F(SpanMenuTest, CancellingThePreviewSetsNothingAndSaysNothing) {
  WallpaperMenu menu(&window_, SpanSources(), PartsRecorder());
  WatchStatus(menu);
  source_ = orvane::testing::Gradient(400, 100);
  QString preview_name;
  testing::ModalAnswerer answerer({}, Press("キャンセル", &preview_name));
  menu.setSpannedWallpaper();
  EXPECT_EQ(answerer.Dialogs(), 1);
  // A name was read, so the preview really was on screen before it was cancelled.
  EXPECT_FALSE(preview_name.isEmpty());
  EXPECT_TRUE(parts_.empty());
  EXPECT_TRUE(status_.isEmpty());
  EXPECT_EQ(answerer.Boxes(), 0);
  // Override cursors apply to the whole application until restored, so one left behind would
  // outlast the operation. Success, cancel and failure all have to take it off.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SpanMenuTest, ALayoutThatCannotBeSpreadIsAnErrorAndOpensNoPreview) {
  // The two monitors partly overlap on the desktop.
  monitors_[1].x = 1000;
  // Side now covers columns 1000 to 2279 and Wide 0 to 1919, so they share 920 columns.
  WallpaperMenu menu(&window_, SpanSources(), PartsRecorder());
  WatchStatus(menu);
  source_ = orvane::testing::Gradient(400, 100);
  testing::ModalAnswerer answerer;
  menu.setSpannedWallpaper();
  EXPECT_EQ(answerer.Dialogs(), 0);
  EXPECT_EQ(answerer.Boxes(), 1);
  EXPECT_EQ(answerer.Icon(), QMessageBox::Critical);
  // The wording is left open; what counts is that the status bar repeats the box's text exactly.
  EXPECT_FALSE(answerer.Shown().isEmpty());
  EXPECT_EQ(status_, QStringList({answerer.Shown()}));
  EXPECT_TRUE(parts_.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WallpaperMenuTest, ASingleMonitorIsOneEntryAndTheStatusBarSaysItIsSet) {
  monitors_.resize(1);
  WallpaperMenu menu(&window_, Sources(), Recorder());
  QStringList status;
  QObject::connect(&menu, &WallpaperMenu::statusMessage,
                   [&status](const QString& t) { status << t; });
  menu.setWallpaper(0);  // no result yet: nothing to set, nothing to say
  EXPECT_TRUE(requests_.empty());
  EXPECT_TRUE(status.isEmpty());

  result_ = orvane::testing::Solid(4, 4, 0, 0, 0);
  const auto shown = menu.makeMenu(&window_);
  // With one monitor there is no submenu, no monitor name and no entry for all monitors. The
  // request still carries index 0, not an empty one.
  EXPECT_EQ(Entries(*shown), QStringList({"壁紙に設定"}));
  shown->actions().front()->trigger();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].monitor, 0);
  EXPECT_EQ(status, QStringList({"壁紙に設定しました"}));
}

TEST_F(WallpaperMenuTest, FailuresAreShownInTheErrorBoxAndTheStatusBar) {
  result_ = orvane::testing::Solid(4, 4, 0, 0, 0);
  const char* reason = "Xfce: the D-Bus service org.xfce.Xfconf is not running";
  // The exception leaves the apply callback in the middle of the operation, so the menu has to
  // catch it, report it and restore the cursor.
  WallpaperMenu menu(&window_, Sources(), [reason](const wallpaper::Request&) {
    throw wallpaper::WallpaperError(reason);
  });
  QStringList status;
  QObject::connect(&menu, &WallpaperMenu::statusMessage,
                   [&status](const QString& t) { status << t; });
  testing::ModalAnswerer answerer;
  menu.setWallpaper(0);
  EXPECT_EQ(answerer.Boxes(), 1);
  EXPECT_EQ(answerer.Shown(), reason);
  EXPECT_EQ(answerer.Icon(), QMessageBox::Critical);
  EXPECT_EQ(status, QStringList({reason}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The menu a right-click on `widget` pops up, closed again at once.
QStringList PoppedUpEntries(QWidget* widget) {
  QStringList entries;
  // Queued before the signal is emitted, since the popup runs an event loop of its own and the
  // emit does not return until the menu closes. The timer fires inside that loop, which is also
  // what keeps the reference to the local list valid.
  QTimer::singleShot(0, [&entries] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      entries = Entries(*popup);
      popup->close();
    }
  });
  // Emitting the signal skips the mouse event, so this alone does not show that a right-click
  // would get here; the test checks the widget's context menu policy for that.
  emit widget->customContextMenuRequested(QPoint(2, 2));
  return entries;
}

TEST(MainWindowWallpaperMenuTest, TheResultViewAndTheDraftViewTagOfferIt) {
  QTemporaryDir dir;
  for (const char* name : {"resize.ini", "filterpreset.ini"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Chosen by the file name's first letter: "resize.ini" gets a size line, "filterpreset.ini" an
    // empty section.
    file.write(name[0] == 'r' ? "Full HD=1920x1080\n" : "[soft]\n");
  }
  MainWindow window(platform::ProgramFiles::InFolder(dir.path().toStdString()));
  QWidget* view = window.resultPane()->view();
  QWidget* tag = window.findChild<QLabel*>(names::kDraftViewTag);
  ASSERT_NE(tag, nullptr);
  for (QWidget* widget : {view, tag}) {
    EXPECT_EQ(widget->contextMenuPolicy(), Qt::CustomContextMenu);
    // The window's own entries come round the wallpaper's: the Draft View first.
    const QStringList before = PoppedUpEntries(widget);
    ASSERT_GE(before.size(), 2);
    // Only the beginning is compared, because the real monitors decide whether this is a plain
    // entry or the first line of a submenu.
    EXPECT_TRUE(before[1].startsWith("壁紙に設定 (off)")) << before.join(", ").toStdString();
  }
  window.ShowResult(orvane::testing::Gradient(16, 16));
  const QStringList after = PoppedUpEntries(view);
  ASSERT_GE(after.size(), 2);
  EXPECT_TRUE(after[1].startsWith("壁紙に設定")) << after.join(", ").toStdString();
  EXPECT_FALSE(after[1].contains("(off)"));
}

}  // namespace
}  // namespace orvane::ui
