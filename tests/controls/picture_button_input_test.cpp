// The picture button under mouse and keyboard: held looks, dragging off and
// back, click rules, keys, the accelerator, pointer crossings and colours.
#include <QPushButton>
#include <stdexcept>
#include <string>
#include <vector>

#include "button_fixture.h"

namespace orvane::controls::testing {
namespace {

// At rest the picture is centred at (419 - 189) / 2 = 115 and (48 - 31) / 2 = 8.5, rounded to 8.
// Holding the button adds the press offset of 1 to both, and the release takes it away again.
TEST_F(ButtonTest, GrooveButtonHeldWithPointerOver) {
  button->resize(419, 48);
  button->setButtonStyle(ButtonStyle::Groove);
  button->setPicture(MarkedPicture(189, 31));
  Show();
  EXPECT_EQ(FindMarker(button->renderToImage()), QPoint(115, 8) + QPoint(5, 5));

  Press({200, 20});
  ASSERT_EQ(button->pressOffset(), 1);
  const QImage held = button->renderToImage();
  EXPECT_EQ(FindMarker(held), QPoint(116, 9) + QPoint(5, 5));
  EXPECT_EQ(held.pixel(0, 0), kShadow);  // the outer bevel stays lowered
  EXPECT_EQ(held.pixel(1, 1), kLight);   // the inner bevel is gone, face in InColor
  // (417,46) is the inner ring's opposite corner, so together with (1,1) it shows that both halves
  // of the inner bevel are gone.
  EXPECT_EQ(held.pixel(417, 46), kLight);
  EXPECT_EQ(held.pixel(2, 2), kLight);
  // The press took the focus: the dotted frame sits 2 + s pixels in.
  EXPECT_EQ(held.pixel(3, 3), Inverted(kLight));

  Release({200, 20});
  EXPECT_EQ(clicks, 1);
  // The release restores the picture's place and the inner bevel, but not the face colour. The
  // offset is 0 again, so the dotted frame is back at (2,2), now inverting InColor.
  const QImage after = button->renderToImage();
  EXPECT_EQ(FindMarker(after), QPoint(115, 8) + QPoint(5, 5));
  EXPECT_EQ(after.pixel(1, 1), kHighlight);
  // Focus stays although TabStop is off; the pointer is still over it.
  EXPECT_FALSE(button->tabStop());
  EXPECT_EQ(after.pixel(2, 2), Inverted(kLight));
}

TEST_F(ButtonTest, StdButtonDraggedOffAndBack) {
  button->resize(60, 40);
  button->setButtonStyle(ButtonStyle::StdButton);
  // The press takes the focus, and a dotted frame would disturb the face pixels read below.
  button->setFocusStyle(FocusStyle::None);
  button->setPicture(MarkedPicture(20, 20));  // at rest at (20, 10)
  Show();
  Press({30, 20});
  QImage image = button->renderToImage();
  EXPECT_EQ(image.pixel(0, 0), kShadow);  // sunken
  EXPECT_EQ(image.pixel(59, 39), kShadow);
  EXPECT_EQ(image.pixel(1, 1), kFace);
  EXPECT_EQ(image.pixel(2, 2), kLight);
  EXPECT_EQ(FindMarker(image), QPoint(26, 16));

  PointTo(kAway);
  // Leaving while held sets the leave offset to -1 and brings the press offset back to 0, so
  // frame, face and picture all return to the rest look before the mouse button is released.
  EXPECT_EQ(button->leaveOffset(), -1);
  EXPECT_EQ(button->pressOffset(), 0);
  image = button->renderToImage();
  EXPECT_EQ(image.pixel(0, 0), kLight);  // raised
  EXPECT_EQ(image.pixel(59, 39), kDkShadow);
  EXPECT_EQ(image.pixel(1, 1), kHighlight);
  EXPECT_EQ(image.pixel(58, 38), kShadow);
  EXPECT_EQ(image.pixel(2, 2), kFace);  // Color
  EXPECT_EQ(FindMarker(image), QPoint(25, 15));

  // Coming back with the mouse button still down restores the sunken look; no second press is
  // needed.
  PointTo({30, 20});
  EXPECT_EQ(button->leaveOffset(), 0);
  image = button->renderToImage();
  EXPECT_EQ(image.pixel(0, 0), kShadow);
  EXPECT_EQ(image.pixel(2, 2), kLight);
  EXPECT_EQ(FindMarker(image), QPoint(26, 16));

  PointTo(kAway);
  Release(kAway);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->pressed());
  // The -1 belongs to a held button that the pointer has left, so it must be cleared when the hold
  // ends, even though no click came of it.
  EXPECT_EQ(button->leaveOffset(), 0);
}

// The counterpart of the standard button's test: here the press offset stays 1 while the pointer
// is away, and only the release brings back the rest look.
TEST_F(ButtonTest, GrooveKeepsHeldLookWhenDraggedOff) {
  button->resize(60, 40);
  button->setButtonStyle(ButtonStyle::Groove);
  button->setFocusStyle(FocusStyle::None);
  button->setPicture(MarkedPicture(20, 20));
  Show();
  Press({30, 20});
  PointTo(kAway);
  EXPECT_EQ(button->pressOffset(), 1);
  QImage image = button->renderToImage();
  EXPECT_EQ(FindMarker(image), QPoint(26, 16));
  EXPECT_EQ(image.pixel(1, 1), kLight);  // inner bevel still gone, face InColor

  // Releasing outside ends the hold without a click. The picture goes from (6,6) past its origin
  // back to the marker's rest place at (25,15).
  Release(kAway);
  EXPECT_EQ(clicks, 0);
  image = button->renderToImage();
  EXPECT_EQ(FindMarker(image), QPoint(25, 15));
  EXPECT_EQ(image.pixel(1, 1), kHighlight);
  EXPECT_EQ(image.pixel(2, 2), kFace);  // the pointer has left: Color again
}

struct HoverCase {
  const char* name;
  ButtonStyle style;
  // Outer bevel after: pointer enters, left press, release inside (and seen
  // from the click handler, which runs first), pointer leaves, enters again.
  BevelCut entered, pressed, inClick, released, left, reentered;
};

class HoverTest : public ButtonTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(HoverTest, OuterBevelThroughAClick) {
  const HoverCase& c = GetParam();
  button->resize(40, 30);
  button->setButtonStyle(c.style);
  // Both start with values that no row expects from the handler, None and true, so the checks
  // below fail if the handler never runs.
  BevelCut inClick = BevelCut::None;
  bool pressedInClick = true;
  QObject::connect(button, &PictureButton::clicked, [&] {
    inClick = button->bevelOuter();
    pressedInClick = button->pressed();
  });
  Show();
  PointTo({10, 10});
  EXPECT_EQ(button->bevelOuter(), c.entered);
  Press({10, 10});
  EXPECT_EQ(button->bevelOuter(), c.pressed);
  Release({10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(inClick, c.inClick);
  EXPECT_FALSE(pressedInClick);
  // Read after Release returns, when the whole release has been handled. For SpBtnLike this
  // differs from what the handler saw: Raised during the click, None afterwards.
  EXPECT_EQ(button->bevelOuter(), c.released);
  PointTo(kAway);
  EXPECT_EQ(button->bevelOuter(), c.left);
  PointTo({12, 12});
  EXPECT_EQ(button->bevelOuter(), c.reentered);
}

// IELike keeps its raised bevel after the click until the pointer leaves. SpBtnLike has already
// lost it by then, and only entering again raises it. Raised has the bevel at rest too, so leaving
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Styles, HoverTest,
    ::testing::Values(
        HoverCase{"IELike", ButtonStyle::IeLike, BevelCut::Raised, BevelCut::Lowered,
                  BevelCut::Raised, BevelCut::Raised, BevelCut::None, BevelCut::Raised},
        // The release runs twice and toggles twice: back to none.
        HoverCase{"SpBtnLike", ButtonStyle::SpeedButtonLike, BevelCut::Raised, BevelCut::Lowered,
                  BevelCut::Raised, BevelCut::None, BevelCut::None, BevelCut::Raised},
        HoverCase{"Raised", ButtonStyle::Raised, BevelCut::Raised, BevelCut::Lowered,
                  BevelCut::Raised, BevelCut::Raised, BevelCut::Raised, BevelCut::Raised}),
    [](const auto& info) { return std::string(info.param.name); });

// The after columns equal the bevels each style has at rest, so a completed Space click must leave
// no trace in them.
struct SpaceCase {
  const char* name;
  ButtonStyle style;
  BevelCut heldOuter, heldInner, afterOuter, afterInner;
};

class SpaceTest : public ButtonTest, public ::testing::WithParamInterface<SpaceCase> {};

// Space with the pointer away from the button: the pressed look of each
// style, then one click on the release.
TEST_P(SpaceTest, PressedLookAndClick) {
  const SpaceCase& c = GetParam();
  button->resize(40, 30);
  button->setButtonStyle(c.style);
  Show();
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Space);
  EXPECT_EQ(button->bevelOuter(), c.heldOuter);
  EXPECT_EQ(button->bevelInner(), c.heldInner);
  EXPECT_EQ(button->pressOffset(), 1);
  QTest::keyPress(button, Qt::Key_Space);  // a repeat changes nothing
  EXPECT_EQ(button->bevelOuter(), c.heldOuter);
  // Holding Space doesn't click, however often the press repeats; the one click comes with the
  // release.
  EXPECT_EQ(clicks, 0);
  QTest::keyRelease(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->bevelOuter(), c.afterOuter);
  EXPECT_EQ(button->bevelInner(), c.afterInner);
  EXPECT_EQ(button->pressOffset(), 0);
}

// Lowered already has a lowered outer bevel, so its press shows in the inner one, which goes from
// None to Lowered. Frame instead drops its outer bevel. StdButton reports None throughout because
// its sunken frame isn't one of these bevels, and only the press offset shows the hold here.
INSTANTIATE_TEST_SUITE_P(
    Styles, SpaceTest,
    ::testing::Values(SpaceCase{"None", ButtonStyle::None, BevelCut::Lowered, BevelCut::None,
                                BevelCut::None, BevelCut::None},
                      SpaceCase{"Lowered", ButtonStyle::Lowered, BevelCut::Lowered,
                                BevelCut::Lowered, BevelCut::Lowered, BevelCut::None},
                      SpaceCase{"Raised", ButtonStyle::Raised, BevelCut::Lowered, BevelCut::None,
                                BevelCut::Raised, BevelCut::None},
                      SpaceCase{"Frame", ButtonStyle::Frame, BevelCut::None, BevelCut::Lowered,
                                BevelCut::Raised, BevelCut::Lowered},
                      SpaceCase{"Groove", ButtonStyle::Groove, BevelCut::Lowered, BevelCut::None,
                                BevelCut::Lowered, BevelCut::Raised},
                      // Released with the pointer away from it.
                      SpaceCase{"IELike", ButtonStyle::IeLike, BevelCut::Lowered, BevelCut::None,
                                BevelCut::None, BevelCut::None},
                      // The key release and the click both toggle: none again.
                      SpaceCase{"SpBtnLike", ButtonStyle::SpeedButtonLike, BevelCut::Lowered,
                                BevelCut::None, BevelCut::None, BevelCut::None},
                      SpaceCase{"StdButton", ButtonStyle::StdButton, BevelCut::None, BevelCut::None,
                                BevelCut::None, BevelCut::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, AnotherKeyAbandonsSpace) {
  button->setButtonStyle(ButtonStyle::Groove);
  Show();
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Space);
  // Pressing A while Space is down ends the hold at once, before either key is released.
  QTest::keyPress(button, Qt::Key_A);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(button->bevelInner(), BevelCut::Raised);
  QTest::keyRelease(button, Qt::Key_A);
  // Space is released last to show that the abandoned press isn't remembered: its release must not
  // click.
  QTest::keyRelease(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, LosingTheFocusAbandonsSpace) {
  button->setButtonStyle(ButtonStyle::Groove);
  // Tab needs another widget that accepts the focus, otherwise the button would keep it. The host
  // is the parent and deletes this one.
  auto* other = new QPushButton("other", &host_);
  other->move(300, 50);
  Show();
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Space);
  ASSERT_TRUE(button->pressed());
  QTest::keyPress(button, Qt::Key_Tab);  // the focus moves on
  EXPECT_FALSE(button->hasFocus());
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(button->bevelInner(), BevelCut::Raised);
  // The release goes to whichever widget has the focus now, as it would from a real keyboard, so
  // the picture button has to drop its hold without seeing Space come up.
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(clicks, 0);
}

// No style is set, so this runs on the default one, whose pixels below are those of the standard
// button.
TEST_F(ButtonTest, SpaceReleasedAfterPointerLeftStdButton) {
  button->resize(40, 30);
  button->setFocusStyle(FocusStyle::None);
  Show();
  PointTo({10, 10});
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Space);
  EXPECT_EQ(PixelAt(0, 0), kShadow);
  PointTo(kAway);
  // The pointer leaving lifts a button held by Space just as it lifts one held by the mouse.
  EXPECT_EQ(button->leaveOffset(), -1);
  QTest::keyRelease(button, Qt::Key_Space);
  // Unlike a mouse release outside, the release of Space clicks wherever the pointer is. Both
  // offsets must then be 0, since the hold is over.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->pressOffset(), 0);
  EXPECT_EQ(button->leaveOffset(), 0);
  const QImage image = button->renderToImage();
  EXPECT_EQ(image.pixel(0, 0), kLight);  // raised frame
  EXPECT_EQ(image.pixel(2, 2), kFace);
}

// The parameter tells whether the click handler throws.
class EnterKeyTest : public ButtonTest, public ::testing::WithParamInterface<bool> {};

// Enter clicks once and leaves the button at rest, also when the click
// handler throws; what it threw comes back through ClickFailed.
TEST_P(EnterKeyTest, ClicksAndRests) {
  const bool handlerThrows = GetParam();
  button->setButtonStyle(ButtonStyle::Groove);
  button->setFocusStyle(FocusStyle::None);
  Show();
  // Taken before the button gets the focus. It can still be compared with the image at the end
  // because the focus style draws no mark.
  const QImage atRest = button->renderToImage();
  int handled = 0;
  // Starts as true, so the check below holds only if the handler ran and found the button already
  // released.
  bool heldDuringClick = true;
  button->setOnClick([&] {
    ++handled;
    heldDuringClick = button->pressed();
    // The throw comes last, so the count and the held state are recorded in both variants.
    if (handlerThrows) throw std::runtime_error("disk full");
  });
  std::vector<QString> failures;
  QObject::connect(button, &PictureButton::clickFailed,
                   [&](const QString& message) { failures.push_back(message); });
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(heldDuringClick);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(button->leaveOffset(), 0);
  EXPECT_EQ(button->bevelInner(), BevelCut::Raised);
  EXPECT_EQ(button->renderToImage(), atRest);
  if (handlerThrows) {
    // Comparing whole vectors checks the text and also that the failure was reported exactly once.
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("disk full")});
  } else {
    EXPECT_TRUE(failures.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Handler, EnterKeyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Throws" : "Returns"; });

TEST_F(ButtonTest, ThrowingHandlerOnMouseClickLeavesButtonAtRest) {
  button->setButtonStyle(ButtonStyle::Groove);
  // Qt doesn't support exceptions leaving an event handler, so the button has to catch this one
  // during the mouse release and pass its text on through clickFailed.
  button->setOnClick([] { throw std::runtime_error("no picture"); });
  QString failure;
  QObject::connect(button, &PictureButton::clickFailed, [&](const QString& m) { failure = m; });
  Show();
  Press({10, 10});
  Release({10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(failure, QStringLiteral("no picture"));
  // The hold must have ended despite the exception, or the button would stay drawn as pressed.
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(button->bevelInner(), BevelCut::Raised);
}

TEST_F(ButtonTest, OnlyALeftReleaseInsideClicks) {
  Show();
  // A full right click, press and release, must neither click nor leave the button held.
  QTest::mouseClick(button, Qt::RightButton, {}, {10, 10});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->pressed());
  Press({10, 10});
  Release({10, 10});
  EXPECT_EQ(clicks, 1);
  // A double click is one click.
  QTest::mouseDClick(button, Qt::LeftButton, {}, {10, 10});
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(clicks, 2);
  // An ordinary click after the double click shows that nothing was left over from it: the count
  // goes from 2 to 3, with no click lost or added.
  Press({10, 10});
  Release({10, 10});
  EXPECT_EQ(clicks, 3);
}

// colorChange decides only whether hovering shows InColor. The held colour is the light one in
// both rows, so pressing shows InColor even with the option off.
struct ColorCase {
  const char* name;
  bool colorChange;
  QRgb hovered, held;
};

class ColorChangeTest : public ButtonTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorChangeTest, FaceWhileHoveredAndHeld) {
  const ColorCase& c = GetParam();
  button->setButtonStyle(ButtonStyle::None);
  button->setFocusStyle(FocusStyle::None);
  button->setColorChange(c.colorChange);
  Show();
  PointTo({10, 10});
  EXPECT_EQ(PixelAt(5, 5), c.hovered);
  Press({10, 10});
  EXPECT_EQ(PixelAt(5, 5), c.held);
  Release({10, 10});
  // The pointer has to leave before the last check, because with colorChange on, a release inside
  // still leaves the hovered face.
  PointTo(kAway);
  EXPECT_EQ(PixelAt(5, 5), kFace);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorChangeTest,
                         ::testing::Values(ColorCase{"On", true, kLight, kLight},
                                           ColorCase{"Off", false, kFace, kLight}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ColorSetsTheCurrentColour) {
  button->setButtonStyle(ButtonStyle::None);
  button->setColor(core::kRed);
  // setColor takes effect at once on a button that is neither hovered nor held, both in the
  // current colour and in the drawn face.
  EXPECT_EQ(button->currentColor(), core::kRed);
  EXPECT_EQ(PixelAt(5, 5), qRgb(255, 0, 0));
  // InColor is a plain value and shows only while hovered or held.
  button->setInColor(core::kBlue);
  EXPECT_EQ(PixelAt(5, 5), qRgb(255, 0, 0));
}

TEST_F(ButtonTest, MouseEnterAndLeaveReportThePositionAndWhatIsHeld) {
  // One entry is added per crossing, so the sizes count the crossings and back() is the latest
  // one.
  std::vector<QPoint> entered, left;
  std::vector<ShiftState> entered_shift, left_shift;
  QObject::connect(button, &PictureButton::mouseEntered, [&](ShiftState shift, QPoint p) {
    entered.push_back(p);
    entered_shift.push_back(shift);
  });
  QObject::connect(button, &PictureButton::mouseLeft, [&](ShiftState shift, QPoint p) {
    left.push_back(p);
    left_shift.push_back(shift);
  });
  Show();
  PointTo({7, 8});
  EXPECT_TRUE(button->pointerInside());
  PointTo(kAway);
  EXPECT_FALSE(button->pointerInside());
  EXPECT_EQ(entered, std::vector<QPoint>{QPoint(7, 8)});
  // The leave signal reports the point outside the button that the pointer moved to, not the last
  // point inside.
  EXPECT_EQ(left, std::vector<QPoint>{kAway});
  EXPECT_EQ(entered_shift.back(), (ShiftState{Qt::NoModifier, Qt::NoButton}));

  // Dragged off and back with the left button held: the shift state says so.
  Press({5, 5});
  QTest::mouseMove(button, kAway);
  QTest::mouseMove(button, QPoint(6, 6));
  // Two leaves, one without and one with the mouse button down, against three entries: at (7,8),
  // at (5,5) for the press, and at (6,6) when dragged back.
  ASSERT_EQ(left_shift.size(), 2u);
  ASSERT_EQ(entered_shift.size(), 3u);
  EXPECT_TRUE(left_shift.back().buttons.testFlag(Qt::LeftButton));
  EXPECT_TRUE(entered_shift.back().buttons.testFlag(Qt::LeftButton));
  Release({6, 6});
}

TEST_F(ButtonTest, AcceleratorClicksWhenEnabled) {
  button->setCaption(QStringLiteral("&Go"));
  Show();
  // The key goes to the host window rather than the button, so the accelerator must work without
  // the button having the focus.
  QTest::keyClick(&host_, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  button->setEnabled(false);
  QTest::keyClick(&host_, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  // Enabled again before the caption changes, so the missing ampersand is the only reason left for
  // the last Alt+G not to click.
  button->setEnabled(true);
  button->setCaption(QStringLiteral("Go"));  // no accelerator any more
  QTest::keyClick(&host_, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace orvane::controls::testing
