// The crop frame over the source picture: what the keys, the pointer and the wheel do to the
// position and zoom the window's runs use, where it shows and where it does not, that a new
// picture starts centred, that a run follows the frame exactly as the engine does with the same
// position (or with its own subject finding), and what a screen reader is told of it.
#include "controls/crop_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <functional>

#include "controls/radio_group.h"
#include "core/picture.h"
#include "job_support.h"
#include "main_window_fixture.h"
#include "scoped_state.h"
#include "ui/application.h"
#include "ui/picture_pane.h"
#include "ui/resize_settings_panel.h"

namespace orvane::ui {
namespace {

using controls::CropFrame;

class CropFrameTest : public ShownWindowTest {
 protected:
  void ChooseMode(core::SizeMode mode) {
    Find<controls::RadioGroup>(window_.get(), names::kSizeMode)->item(int(mode))->click();
  }
  // A picture of width x height in the given mode and destination size.
  void Load(int width, int height, core::SizeMode mode, int dest_width, int dest_height) {
    window_->loadSourceFile(PictureFile("picture.png", width, height));
    window_->settingsPanel()->setDestinationSize(dest_width, dest_height);
    ChooseMode(mode);
  }
  CropFrame* Frame() { return Find<CropFrame>(window_.get(), names::kCropFrame); }
  CropFrame::Crop RunCrop() {
    const core::ResizeSettings s = window_->runSettings();
    return {s.position_x, s.position_y, s.zoom};
  }
};

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(w, key, mods);
}
void Drag(QWidget* w, QPoint from, QPoint to) {
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}
void Wheel(QWidget* w, QPoint at, int delta) {
  QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
}

struct Case {
  const char* name;
  std::function<void(QWidget*)> act;
  CropFrame::Crop expected;
};

// An 80 x 40 picture side-cut to 40 x 40: the part kept is 40 pixels wide, with 40 pixels of
// room across the picture, so a pixel of a drag is 1/40 of the position, and nothing can move
// up or down until the picture is zoomed.
TEST_F(CropFrameTest, KeysPointerAndWheelMoveTheRunsCrop) {
  const Case cases[] = {
      {"right arrow", [](QWidget* f) { Key(f, Qt::Key_Right); }, {0.51, 0.5, 1}},
      {"three left arrows",
       [](QWidget* f) {
         for (int i = 0; i < 3; ++i) Key(f, Qt::Key_Left);
       },
       {0.47, 0.5, 1}},
      {"shift right", [](QWidget* f) { Key(f, Qt::Key_Right, Qt::ShiftModifier); }, {0.6, 0.5, 1}},
      {"six shift rights stop at the edge",
       [](QWidget* f) {
         for (int i = 0; i < 6; ++i) Key(f, Qt::Key_Right, Qt::ShiftModifier);
       },
       {1, 0.5, 1}},
      {"up has no room until zoomed", [](QWidget* f) { Key(f, Qt::Key_Up); }, {0.5, 0.5, 1}},
      {"plus zooms", [](QWidget* f) { Key(f, Qt::Key_Plus); }, {0.5, 0.5, 1.25}},
      {"zoomed, up moves",
       [](QWidget* f) {
         Key(f, Qt::Key_Plus);
         Key(f, Qt::Key_Up, Qt::ShiftModifier);
       },
       {0.5, 0.4, 1.25}},
      {"minus stops at 1", [](QWidget* f) { Key(f, Qt::Key_Minus); }, {0.5, 0.5, 1}},
      {"home centres",
       [](QWidget* f) {
         Key(f, Qt::Key_Plus);
         Key(f, Qt::Key_Left, Qt::ShiftModifier);
         Key(f, Qt::Key_Home);
       },
       {0.5, 0.5, 1}},
      {"drag 10 pixels right",
       [](QWidget* f) {
         Drag(f, {30, 20}, {40, 20});
       },
       {0.75, 0.5, 1}},
      {"drag past the left edge",
       [](QWidget* f) {
         Drag(f, {30, 20}, {-60, 25});
       },
       {0, 0.5, 1}},
      {"drag outside the frame pans instead",
       [](QWidget* f) {
         Drag(f, {5, 20}, {25, 20});
       },
       {0.5, 0.5, 1}},
      {"double-click on the frame centres",
       [](QWidget* f) {
         Key(f, Qt::Key_Right, Qt::ShiftModifier);
         // The frame now spans 24..64.
         QTest::mouseDClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
       },
       {0.5, 0.5, 1}},
      {"wheel on the frame zooms",
       [](QWidget* f) {
         Wheel(f, {40, 20}, 240);
       },
       {0.5, 0.5, 1.5}},
      {"wheel outside the frame does not",
       [](QWidget* f) {
         Wheel(f, {5, 20}, 240);
       },
       {0.5, 0.5, 1}},
      {"a touchpad's half notches add up",
       [](QWidget* f) {
         Wheel(f, {40, 20}, 60);
         Wheel(f, {40, 20}, 60);
       },
       {0.5, 0.5, 1.25}},
  };
  Load(80, 40, core::SizeMode::SideCut, 40, 40);
  CropFrame* frame = Frame();
  ASSERT_TRUE(frame->isVisible());
  ASSERT_EQ(frame->shows(), CropFrame::Shows::KeptPart);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->centre();
    frame->setFocus();
    c.act(frame);
    const CropFrame::Crop got = RunCrop();
    EXPECT_NEAR(got.x, c.expected.x, 1e-9);
    EXPECT_NEAR(got.y, c.expected.y, 1e-9);
    EXPECT_DOUBLE_EQ(got.zoom, c.expected.zoom);
  }
}

// A tall picture boxed on a wide canvas: the frame is a drawing of the canvas in the corner,
// the arrows move the picture across the margin, and a box is never zoomed.
TEST_F(CropFrameTest, InABoxTheKeysMoveThePictureAcrossTheMargin) {
  Load(200, 400, core::SizeMode::Box, 80, 40);
  CropFrame* frame = Frame();
  ASSERT_EQ(frame->shows(), CropFrame::Shows::Place);
  frame->setFocus();
  Key(frame, Qt::Key_Left, Qt::ShiftModifier);
  Key(frame, Qt::Key_Down);  // no margin above or below
  Key(frame, Qt::Key_Plus);
  EXPECT_NEAR(RunCrop().x, 0.4, 1e-9);
  EXPECT_EQ(RunCrop().y, 0.5);
  EXPECT_EQ(RunCrop().zoom, 1);
  // A drag across the drawing: its canvas is 120 wide with the picture 30 of it, so 90 pixels
  // go from one edge of the margin to the other.
  const QRectF drawing = frame->hitRect();
  ASSERT_NEAR(drawing.width(), 120, 1e-9);
  const QPoint from = drawing.center().toPoint();
  Drag(frame, from, from + QPoint(45, 0));
  EXPECT_NEAR(RunCrop().x, 0.9, 1e-9);
}

TEST_F(CropFrameTest, ShowsOnlyWhereAPictureIsPlaced) {
  EXPECT_FALSE(Frame()->isVisible()) << "no picture yet";
  Load(80, 40, core::SizeMode::SideCut, 40, 40);
  const struct {
    core::SizeMode mode;
    int dest_width, dest_height;
    CropFrame::Shows shows;
  } cases[] = {
      {core::SizeMode::SideCut, 40, 40, CropFrame::Shows::KeptPart},
      {core::SizeMode::SideCut, 160, 80, CropFrame::Shows::KeptPart},  // its own shape: zooms
      {core::SizeMode::Box, 40, 40, CropFrame::Shows::Place},
      {core::SizeMode::Box, 160, 80, CropFrame::Shows::Nothing},  // fills the canvas
      {core::SizeMode::None, 40, 40, CropFrame::Shows::Nothing},
      {core::SizeMode::Stretch, 40, 40, CropFrame::Shows::Nothing},
      {core::SizeMode::Fit, 40, 40, CropFrame::Shows::Nothing},
  };
  for (const auto& c : cases) {
    window_->settingsPanel()->setDestinationSize(c.dest_width, c.dest_height);
    ChooseMode(c.mode);
    EXPECT_EQ(Frame()->shows(), c.shows) << int(c.mode) << " " << c.dest_width;
    EXPECT_EQ(Frame()->isVisible(), c.shows != CropFrame::Shows::Nothing) << int(c.mode);
    // Auto has a subject to look for only where the picture is cut.
    EXPECT_EQ(Find<QAction>(window_.get(), names::kFindSubjectAction)->isEnabled(),
              c.shows == CropFrame::Shows::KeptPart)
        << int(c.mode);
  }
}

TEST_F(CropFrameTest, TheCropStaysWithItsPictureAndANewPictureStartsCentred) {
  Load(80, 40, core::SizeMode::SideCut, 40, 40);
  Frame()->setFocus();
  Key(Frame(), Qt::Key_Right, Qt::ShiftModifier);
  Key(Frame(), Qt::Key_Plus);
  // Other settings and other modes leave it; a run leaves it.
  window_->settingsPanel()->setDestinationSize(30, 40);
  ChooseMode(core::SizeMode::Stretch);
  ChooseMode(core::SizeMode::SideCut);
  window_->runResize();
  EXPECT_NEAR(RunCrop().x, 0.6, 1e-9);
  EXPECT_EQ(RunCrop().zoom, 1.25);
  window_->loadSourceFile(PictureFile("next.png", 90, 40));
  EXPECT_EQ(RunCrop(), CropFrame::Crop{});
}

// A wide picture in a small scroll box: what the keys move is scrolled into sight.
TEST_F(CropFrameTest, TheKeysBringThePartKeptIntoSight) {
  Load(3000, 200, core::SizeMode::SideCut, 200, 200);
  CropFrame* frame = Frame();
  frame->setFocus();
  for (int i = 0; i < 10; ++i) Key(frame, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(RunCrop().x, 1);
  const QRect sight = SourceView(window_.get())->visibleRegion().boundingRect();
  EXPECT_TRUE(sight.contains(frame->hitRect().toRect())) << sight.x() << " " << sight.width();
  Key(frame, Qt::Key_Home);
  EXPECT_TRUE(SourceView(window_.get())
                  ->visibleRegion()
                  .boundingRect()
                  .contains(frame->hitRect().toRect()));
}

// The engine's result for the picture the window holds.
core::Bitmap EngineResult(const core::ResizeSettings& settings, const core::Picture& picture) {
  testing::KeepingSink sink;
  core::RunResize(settings, picture, sink);
  return sink.result_;
}

TEST_F(CropFrameTest, ARunFollowsTheFrameAsTheEngineFollowsThePosition) {
  Load(120, 50, core::SizeMode::SideCut, 40, 40);
  const core::Picture& picture = window_->sourcePane()->picture();
  // Untouched, the run is the one the settings alone always made.
  window_->runResize();
  const core::Bitmap centred = window_->resultPicture();
  EXPECT_EQ(centred, EngineResult(window_->settingsPanel()->settings(), picture));

  Frame()->setFocus();
  for (int i = 0; i < 3; ++i) Key(Frame(), Qt::Key_Left, Qt::ShiftModifier);
  Key(Frame(), Qt::Key_Plus);
  Key(Frame(), Qt::Key_Plus);
  Key(Frame(), Qt::Key_Down);
  window_->runResize();
  core::ResizeSettings moved = window_->settingsPanel()->settings();
  moved.position_x = 0.2;
  moved.position_y = 0.51;
  moved.zoom = 1.5;
  const core::Bitmap expected = EngineResult(moved, picture);
  ASSERT_EQ(window_->resultPicture().Width(), 40);
  EXPECT_EQ(window_->resultPicture(), expected);
  EXPECT_FALSE(window_->resultPicture() == centred);
}

// A red square on the left of a grey picture: Ctrl+Shift+A moves the frame onto it, and the run
// then keeps what the engine's own subject finding keeps.
TEST_F(CropFrameTest, AutoMovesTheFrameToTheSubjectTheEngineFinds) {
  QImage image(300, 100, QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  for (int y = 30; y < 70; ++y)
    for (int x = 20; x < 60; ++x)
      image.setPixel(x, y, (x + y) % 4 ? qRgb(230, 20, 20) : qRgb(250, 250, 0));
  const QString path = dir_.filePath("subject.png");
  ASSERT_TRUE(image.save(path));
  window_->loadSourceFile(path);
  window_->settingsPanel()->setDestinationSize(100, 100);
  ChooseMode(core::SizeMode::SideCut);

  Frame()->setFocus();
  QTest::keyClick(Frame(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_LT(RunCrop().x, 0.2);
  EXPECT_EQ(RunCrop().y, 0.5);
  const QRectF kept = Frame()->hitRect();
  EXPECT_TRUE(kept.contains(QRectF(20, 30, 40, 40))) << kept.x();

  window_->runResize();
  core::ResizeSettings automatic = window_->settingsPanel()->settings();
  automatic.auto_position = true;
  EXPECT_EQ(window_->resultPicture(), EngineResult(automatic, window_->sourcePane()->picture()));
}

TEST_F(CropFrameTest, DoubleClickOutsideTheFrameStillPicksTheColour) {
  Load(80, 40, core::SizeMode::SideCut, 40, 40);
  // The fixture's picture has (2, 3) at a known colour, in the part cut away.
  QTest::mouseDClick(Frame(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  EXPECT_EQ(window_->settingsPanel()->settings().box_color, core::RGB(12, 34, 56));
}

TEST_F(CropFrameTest, IsATabStopBeforeTheLoadButtonWithANameAndAValue) {
  Load(80, 40, core::SizeMode::SideCut, 40, 40);
  Find<QWidget>(window_.get(), names::kWebSiteButton)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Frame());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), names::kLoadButton);

  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Frame());
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Name), "トリミング枠");
  EXPECT_EQ(iface->role(), QAccessible::Slider);
  Key(Frame(), Qt::Key_Left, Qt::ShiftModifier);
  Key(Frame(), Qt::Key_Plus);
  Key(Frame(), Qt::Key_Plus);
  EXPECT_EQ(iface->text(QAccessible::Value), "位置 40 %、50 %、ズーム 1.5×");
  ChooseMode(core::SizeMode::Box);
  EXPECT_EQ(iface->text(QAccessible::Value), "位置 40 %、50 %");
}

TEST_F(CropFrameTest, SpeaksTheWindowsLanguage) {
  window_.reset();
  const orvane::testing::ScopedLanguage english(core::msg::Language::English,
                                                [](core::msg::Language l) { ChooseLanguage(l); });
  window_ = MakeWindow();
  window_->show();
  Load(80, 40, core::SizeMode::SideCut, 40, 40);
  Frame()->setFocus();
  Key(Frame(), Qt::Key_Right);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Frame());
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Name), "Crop frame");
  EXPECT_EQ(iface->text(QAccessible::Value), "position 51 %, 50 %, zoom 1×");
  EXPECT_EQ(Find<QAction>(window_.get(), names::kFindSubjectAction)->text(),
            "Auto: find the subject");
  window_.reset();
}

}  // namespace
}  // namespace orvane::ui
