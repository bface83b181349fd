// Pixel checks of the picture button's drawing: bevels, picture placement and
// transparency, the stretched picture, caption centring, the focus marks.
#include <QFontMetrics>
#include <string>
#include <vector>

#include "button_fixture.h"

namespace orvane::controls::testing {
namespace {

// In the rows below, the bottom-left corner has the same colour as the bottom-right one, so it
// belongs to the bottom and right edge. In Frame the raised outer ring is highlight at (0,0) and
// shadow at (39,29); the lowered inner ring swaps them one pixel further in.
struct RestLookCase {
  const char* name;
  ButtonStyle style;
  BevelCut outer, inner;
  // Pixels at (0,0), (W-1,H-1), (0,H-1), (1,1), (W-2,H-2) and the face at (2,2).
  QRgb topLeft, bottomRight, bottomLeft, innerTopLeft, innerBottomRight;
};

class RestLookTest : public ButtonTest, public ::testing::WithParamInterface<RestLookCase> {};

TEST_P(RestLookTest, BevelsAndFace) {
  const RestLookCase& c = GetParam();
  button->resize(40, 30);
  button->setButtonStyle(c.style);
  // The reported cuts and the drawn pixels are checked separately because StdButton reports None
  // for both bevels and still draws a two-pixel frame.
  EXPECT_EQ(button->bevelOuter(), c.outer);
  EXPECT_EQ(button->bevelInner(), c.inner);
  const QImage image = button->renderToImage();
  EXPECT_EQ(image.pixel(0, 0), c.topLeft);
  EXPECT_EQ(image.pixel(39, 29), c.bottomRight);
  EXPECT_EQ(image.pixel(0, 29), c.bottomLeft);
  EXPECT_EQ(image.pixel(1, 1), c.innerTopLeft);
  EXPECT_EQ(image.pixel(38, 28), c.innerBottomRight);
  // (2,2) is the first pixel inside the two outer rings and (20,15) is the centre, so a bevel
  // wider than two pixels fails here.
  EXPECT_EQ(image.pixel(2, 2), kFace);
  EXPECT_EQ(image.pixel(20, 15), kFace);
}

// IELike and SpBtnLike expect the same plain face as None, because their bevel appears only once
// the pointer or a key acts on them. StdButton is the one row with different colours in its outer
// and inner rings.
INSTANTIATE_TEST_SUITE_P(
    Styles, RestLookTest,
    ::testing::Values(RestLookCase{"None", ButtonStyle::None, BevelCut::None, BevelCut::None, kFace,
                                   kFace, kFace, kFace, kFace},
                      RestLookCase{"Lowered", ButtonStyle::Lowered, BevelCut::Lowered,
                                   BevelCut::None, kShadow, kHighlight, kHighlight, kFace, kFace},
                      RestLookCase{"Raised", ButtonStyle::Raised, BevelCut::Raised, BevelCut::None,
                                   kHighlight, kShadow, kShadow, kFace, kFace},
                      RestLookCase{"Frame", ButtonStyle::Frame, BevelCut::Raised, BevelCut::Lowered,
                                   kHighlight, kShadow, kShadow, kShadow, kHighlight},
                      RestLookCase{"Groove", ButtonStyle::Groove, BevelCut::Lowered,
                                   BevelCut::Raised, kShadow, kHighlight, kHighlight, kHighlight,
                                   kShadow},
                      RestLookCase{"IELike", ButtonStyle::IeLike, BevelCut::None, BevelCut::None,
                                   kFace, kFace, kFace, kFace, kFace},
                      RestLookCase{"SpBtnLike", ButtonStyle::SpeedButtonLike, BevelCut::None,
                                   BevelCut::None, kFace, kFace, kFace, kFace, kFace},
                      RestLookCase{"StdButton", ButtonStyle::StdButton, BevelCut::None,
                                   BevelCut::None, kLight, kDkShadow, kDkShadow, kHighlight,
                                   kShadow}),
    [](const auto& info) { return std::string(info.param.name); });

// A left or top of -1 asks for centring on that axis; 0 and above are used as given. In
// LeftEdgeCentredVertically, left 0 stays 0, while top becomes (40 - 11) / 2 = 14.5 and rounds to
// 14.
struct PlacementCase {
  const char* name;
  int w, h, pw, ph, left, top;
  QPoint expected;
};

class PicturePlacementTest : public ButtonTest,
                             public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PicturePlacementTest, PictureOrigin) {
  const PlacementCase& c = GetParam();
  button->resize(c.w, c.h);
  button->setButtonStyle(ButtonStyle::None);
  button->setPicture(MarkedPicture(c.pw, c.ph));
  button->setPictureLeft(c.left);
  button->setPictureTop(c.top);
  const QImage image = button->renderToImage();
  // The marker sits at (5,5) inside the picture rather than at its corner, so it stays visible
  // when the origin is negative: with origin (-4,-4) it is found at (1,1).
  EXPECT_EQ(FindMarker(image), c.expected + QPoint(5, 5));
  // The picture's bottom-right pixel, where it lies inside the button.
  const QPoint corner = c.expected + QPoint(c.pw - 1, c.ph - 1);
  // For the 43 by 43 picture the corner falls at -4 + 42 = 38, outside the 36-pixel button, and
  // reading that pixel would be out of range. For the 189 by 31 picture it is (303, 38), which is
  // inside.
  if (image.rect().contains(corner)) {
    EXPECT_EQ(image.pixel(corner), kPictureBody);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PicturePlacementTest,
                         ::testing::Values(
                             // 8.5 rounds to the even 8.
                             PlacementCase{"MainWindowButton", 419, 48, 189, 31, -1, -1, {115, 8}},
                             // 90.5 rounds to the even 90.
                             PlacementCase{"HalfToEven", 422, 48, 241, 30, -1, -1, {90, 9}},
                             // -3.5 rounds to the even -4 on both axes.
                             PlacementCase{"LargerByOddAmount", 36, 36, 43, 43, -1, -1, {-4, -4}},
                             PlacementCase{
                                 "LeftEdgeCentredVertically", 100, 40, 20, 11, 0, -1, {0, 14}},
                             PlacementCase{"ExplicitPosition", 100, 40, 20, 11, 3, 7, {3, 7}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 12 by 12 picture is centred in 30 by 30 at (30 - 12) / 2 = 9, so button pixel (9,9) is
// picture pixel (0,0) and (13,13) is picture pixel (4,4).
TEST_F(ButtonTest, PictureTransparency) {
  button->resize(30, 30);
  button->setButtonStyle(ButtonStyle::None);
  // Without an alpha channel the bottom-left colour is keyed out everywhere.
  QImage opaque(12, 12, QImage::Format_RGB32);
  // The fill also sets the bottom-left pixel (0,11), which makes this colour the key. The 4 by 4
  // block painted next differs from it and has to survive.
  opaque.fill(qRgb(1, 2, 3));
  for (int y = 4; y < 8; ++y) {
    for (int x = 4; x < 8; ++x) opaque.setPixel(x, y, kPictureBody);
  }
  button->setPicture(opaque);
  QImage image = button->renderToImage();
  EXPECT_EQ(image.pixel(9, 9), kFace);  // picture (0, 0), the key colour
  EXPECT_EQ(image.pixel(13, 13), kPictureBody);

  // With an alpha channel the picture's own transparency counts.
  QImage alpha = MarkedPicture(12, 12);
  // Only this pixel becomes transparent. The bottom-left one keeps the body colour, so if keying
  // still applied here, the body would vanish and (9,20) would show the face.
  alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
  button->setPicture(alpha);
  image = button->renderToImage();
  EXPECT_EQ(image.pixel(9, 9), kFace);
  EXPECT_EQ(image.pixel(9, 20), kPictureBody);  // picture (0, 11) is opaque now
}

TEST_F(ButtonTest, StretchedPictureAtRestAndHeld) {
  button->resize(100, 40);
  button->setButtonStyle(ButtonStyle::None);
  // The key press below needs the focus, and a dotted focus frame would invert pixels along the
  // edge of the held picture.
  button->setFocusStyle(FocusStyle::None);
  button->setPicture(MarkedPicture(10, 10));
  button->setStretch(true);
  // From (2 + s, 2 + s) to (W - 4, H - 4), right and bottom excluded.
  auto covered = [](const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Uniting a null rectangle with a 1 by 1 one gives the latter, so r grows from the first
        // match into a bounding box. Pixels of another colour inside the picture don't change it.
        if (image.pixel(x, y) == kPictureBody) r |= QRect(x, y, 1, 1);
      }
    }
    return r;
  };
  // QRect built from two points includes both, so the excluded limits 100 - 4 = 96 and 40 - 4 = 36
  // are written as 95 and 35.
  EXPECT_EQ(covered(button->renderToImage()), QRect(QPoint(2, 2), QPoint(95, 35)));

  Show();
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Space);
  ASSERT_EQ(button->pressOffset(), 1);
  // The press offset moves only the top-left corner. The right and bottom limits stay, so a held
  // stretched picture shrinks by one pixel instead of shifting.
  EXPECT_EQ(covered(button->renderToImage()), QRect(QPoint(3, 3), QPoint(95, 35)));
}

TEST_F(ButtonTest, CaptionCentringTruncatesTowardZero) {
  const QString caption = QStringLiteral("MMMM\nWWWW");
  const QSize extent = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, caption);
  // Keeps the button at least 14 pixels wide after the 7 are taken off below.
  ASSERT_GT(extent.width(), 20);
  button->setButtonStyle(ButtonStyle::None);
  button->setCaption(caption);
  // Seven pixels narrower than the text: (-7) div 2 = -3, not -4 as a
  // rounded half would give; five taller: 5 div 2 = 2.
  button->resize(extent.width() - 7, extent.height() + 5);
  // This image has to be taken before placedAt runs, because that sets an explicit caption
  // position and ends the centring.
  const QImage centred = button->renderToImage();

  // Draws the same caption at a known origin. Comparing whole images then reveals where centring
  // put the text without having to search for glyph pixels.
  auto placedAt = [&](int left, int top) {
    button->setCaptionLeft(left);
    button->setCaptionTop(top);
    return button->renderToImage();
  };
  EXPECT_EQ(centred, placedAt(-3, 2));
  // The two unequal comparisons show that a shift of one pixel changes the image on either axis;
  // without them the match above could hold for any position.
  EXPECT_NE(centred, placedAt(-4, 2));
  EXPECT_NE(centred, placedAt(-3, 3));
  // Drawn in the font colour: some pixels are mostly text colour.
  bool hasText = false;
  for (int y = 0; y < centred.height() && !hasText; ++y) {
    for (int x = 0; x < centred.width() && !hasText; ++x) {
      const QRgb c = centred.pixel(x, y);
      // Smoothed glyph edges blend the text colour with the face, so a range of low red and high
      // blue is accepted instead of one exact colour.
      hasText = qRed(c) < 0x60 && qBlue(c) >= 0x80;
    }
  }
  EXPECT_TRUE(hasText);
}

TEST_F(ButtonTest, CaptionMovesWithThePressOffset) {
  button->resize(80, 40);
  button->setButtonStyle(ButtonStyle::None);
  button->setFocusStyle(FocusStyle::None);
  button->setInColor(core::kSysBtnFace);  // same face held and at rest: only the text moves
  button->setCaption(QStringLiteral("&Go"));
  // The text's pixels; the two outer rings hold the pressed bevel.
  auto ink = [](const QImage& image) {
    QRect r;
    for (int y = 2; y < image.height() - 2; ++y) {
      for (int x = 2; x < image.width() - 2; ++x) {
        // Whatever isn't face colour counts as text, which includes blended edge pixels. This
        // works only because InColor equals the face and the focus mark is off.
        if (image.pixel(x, y) != kFace) r |= QRect(x, y, 1, 1);
      }
    }
    return r;
  };
  const QRect atRest = ink(button->renderToImage());
  ASSERT_FALSE(atRest.isEmpty());
  Show();
  button->setFocus();
  QTest::keyPress(button, Qt::Key_Space);
  // Both corners of the box move by one pixel, so the caption is shifted as a whole, unlike the
  // stretched picture, which loses a pixel.
  EXPECT_EQ(ink(button->renderToImage()), atRest.translated(1, 1));
}

TEST_F(ButtonTest, DisabledLooksEnabled) {
  button->resize(120, 40);
  button->setButtonStyle(ButtonStyle::Groove);
  button->setPicture(MarkedPicture(20, 20));
  button->setCaption(QStringLiteral("&Save"));
  const QImage enabled = button->renderToImage();
  // The button isn't shown, focused or hovered in this test, so the enabled state is the only
  // difference between the two images, which cover bevels, picture and caption.
  button->setEnabled(false);
  EXPECT_EQ(button->renderToImage(), enabled);
}

struct FocusCase {
  const char* name;
  ButtonStyle style;
  FocusStyle focus;
  // Pixels that show the mark (or its absence) with the button focused.
  std::vector<std::pair<QPoint, QRgb>> pixels;
};

class FocusLookTest : public ButtonTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusLookTest, FocusedButton) {
  const FocusCase& c = GetParam();
  button->resize(40, 30);
  button->setButtonStyle(c.style);
  button->setFocusStyle(c.focus);
  Show();
  button->setFocus();
  // Without this check the NoMark row would pass on a button that never got the focus. Show comes
  // first because a hidden widget can't hold it.
  ASSERT_TRUE(button->hasFocus());
  const QImage image = button->renderToImage();
  for (const auto& [at, expected] : c.pixels) {
    EXPECT_EQ(image.pixel(at), expected) << "at " << at.x() << "," << at.y();
  }
}

// In the dotted rows the inverted pixels have an even x + y: (2,2), (4,2) and (37,27) are
// inverted, (3,2) and (2,27) are not. (3,3) is even too but stays plain, which shows that the
// frame is one pixel thick.
INSTANTIATE_TEST_SUITE_P(
    Styles, FocusLookTest,
    ::testing::Values(
        // A dotted frame 2 + s pixels in: every other pixel of it inverted.
        FocusCase{"DottedOnRaised",
                  ButtonStyle::Raised,
                  FocusStyle::StdButton,
                  {{{2, 2}, Inverted(kFace)},
                   {{3, 2}, kFace},
                   {{4, 2}, Inverted(kFace)},
                   {{37, 27}, Inverted(kFace)},
                   {{2, 27}, kFace},
                   {{3, 3}, kFace}}},
        // Four pixels in for the standard button, inside its two frames.
        FocusCase{"DottedOnStdButton",
                  ButtonStyle::StdButton,
                  FocusStyle::StdButton,
                  {{{4, 4}, Inverted(kFace)},
                   {{5, 4}, kFace},
                   {{35, 25}, Inverted(kFace)},
                   {{2, 2}, kFace},
                   {{1, 1}, kHighlight}}},
        FocusCase{"InColorFace",
                  ButtonStyle::Raised,
                  FocusStyle::InColor,
                  {{{2, 2}, kLight}, {{20, 15}, kLight}}},
        FocusCase{
            "NoMark", ButtonStyle::Raised, FocusStyle::None, {{{2, 2}, kFace}, {{20, 15}, kFace}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::controls::testing
