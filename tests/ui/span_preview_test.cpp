// The preview of a spread: every monitor's part scaled down to its place in the desktop layout,
// the dialog's buttons and the names it is found and read by.
#include "ui/span_preview.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QColor>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>
#include <vector>

#include "core/span.h"
#include "test_support.h"

namespace orvane::ui {
namespace {

// A part whose left half is `left` and right half `right`, so that a part cropped or moved
// instead of scaled shows the wrong colour at one of the quarters.
core::Bitmap Halves(int width, int height, QColor left, QColor right) {
  core::Bitmap part = orvane::testing::Solid(width, height, 0, 0, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = part.Data() + std::size_t(y) * part.Stride();
    for (int x = 0; x < width; ++x) {
      const QColor c = x < width / 2 ? left : right;
      row[3 * x] = std::uint8_t(c.blue());
      row[3 * x + 1] = std::uint8_t(c.green());
      row[3 * x + 2] = std::uint8_t(c.red());
    }
  }
  return part;
}

wallpaper::Screen ScreenAt(int x, int y, int width, int height, const char* label) {
  wallpaper::Screen screen;
  screen.x = x;
  screen.y = y;
  screen.width = width;
  screen.height = height;
  screen.label = label;
  return screen;
}

TEST(SpanPreviewTest, EveryPartIsScaledDownToItsMonitorsPlaceInTheLayout) {
  struct Case {
    const char* name;
    std::vector<wallpaper::Screen> screens;
    // The places expected, relative to the layout's top-left corner: the 3200 pixels across
    // become 640, a factor of 0.2 (the height, 1080 → 216, fits 360 with room to spare).
    std::vector<QRect> places;
  };
  const std::vector<Case> cases = {
      {"side by side, tops aligned",
       {ScreenAt(0, 0, 1280, 1024, "Side [1280×1024]"),
        ScreenAt(1280, 0, 1920, 1080, "Wide [1920×1080]")},
       {QRect(0, 0, 256, 205), QRect(256, 0, 384, 216)}},
      {"left of the origin, bottoms aligned",
       {ScreenAt(-1280, 56, 1280, 1024, "Side [1280×1024]"),
        ScreenAt(0, 0, 1920, 1080, "Wide [1920×1080]")},
       {QRect(0, 11, 256, 205), QRect(256, 0, 384, 216)}},
  };
  const std::vector<std::pair<QColor, QColor>> colours = {{Qt::red, Qt::green},
                                                          {Qt::blue, Qt::yellow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<core::Bitmap> parts;
    for (std::size_t i = 0; i < c.screens.size(); ++i)
      parts.push_back(
          Halves(c.screens[i].width, c.screens[i].height, colours[i].first, colours[i].second));
    SpanPreview preview(c.screens, parts);
    const QPoint origin = preview.placeOf(0).united(preview.placeOf(1)).topLeft();
    const QImage shown = preview.pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      const QRect place = preview.placeOf(i);
      EXPECT_EQ(place.translated(-origin), c.places[i]) << "monitor " << i;
      EXPECT_TRUE(preview.rect().contains(place));
      // Away from the outline and the label in the top-left corner.
      const QPoint left_quarter =
          place.topLeft() + QPoint(place.width() / 4, place.height() * 3 / 4);
      const QPoint right_quarter =
          place.topLeft() + QPoint(place.width() * 3 / 4, place.height() * 3 / 4);
      EXPECT_EQ(shown.pixelColor(left_quarter), colours[i].first) << "monitor " << i;
      EXPECT_EQ(shown.pixelColor(right_quarter), colours[i].second) << "monitor " << i;
    }
    EXPECT_EQ(preview.accessibleName(), "2 台のモニターに広げた壁紙のプレビュー");
    EXPECT_EQ(preview.accessibleDescription(), "Side [1280×1024], Wide [1920×1080]");
  }
}

TEST(SpanPreviewTest, TheDialogShowsThePreviewAsAnImageAboveSetAndCancel) {
  const std::vector<wallpaper::Screen> screens = {
      ScreenAt(0, 0, 1280, 1024, "Side [1280×1024]"),
      ScreenAt(1280, 0, 1920, 1080, "Wide [1920×1080]"),
      ScreenAt(3200, 0, 1920, 1080, "Right [1920×1080]")};
  std::vector<core::Bitmap> parts;
  for (const auto& screen : screens)
    parts.push_back(orvane::testing::Solid(screen.width, screen.height, 9, 9, 9));
  SpanPreviewDialog dialog(screens, parts, 0, [](double) { return std::vector<core::Bitmap>(); });
  EXPECT_EQ(dialog.objectName(), kSpanPreviewDialogName);
  EXPECT_TRUE(dialog.isModal());
  auto* preview = dialog.findChild<SpanPreview*>(kSpanPreviewName);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->accessibleName(), "3 台のモニターに広げた壁紙のプレビュー");
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(preview);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Graphic);
  // The whole desktop fits the preview's size at one factor: here the width is the limit.
  EXPECT_EQ(preview->placeOf(2).right() - preview->placeOf(0).left() + 1, SpanPreview::kFitWidth);

  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "設定");
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "キャンセル");
}

// The bezel box makes the parts again for the gap it gives, and what the dialog would set is
// what it shows; a bezel the layout cannot take is said, and Set waits for one it can.
TEST(SpanPreviewTest, TheBezelBoxMakesThePartsAgainForItsGap) {
  const std::vector<wallpaper::Screen> screens = {ScreenAt(0, 0, 200, 100, "Left [200×100]"),
                                                  ScreenAt(200, 0, 200, 100, "Right [200×100]")};
  std::vector<double> asked;
  const auto remake = [&](double bezel_mm) {
    asked.push_back(bezel_mm);
    if (bezel_mm > 50) throw std::runtime_error("too wide a bezel");
    const std::uint8_t shade = std::uint8_t(bezel_mm);
    return std::vector<core::Bitmap>{orvane::testing::Solid(200, 100, shade, shade, shade),
                                     orvane::testing::Solid(200, 100, shade, shade, shade)};
  };
  SpanPreviewDialog dialog(screens, remake(0), 0, remake);
  asked.clear();
  auto* bezel = dialog.findChild<QDoubleSpinBox*>(kSpanBezelName);
  ASSERT_NE(bezel, nullptr);
  EXPECT_EQ(bezel->accessibleName(), "モニターの枠 (mm)");
  EXPECT_EQ(bezel->value(), 0);
  EXPECT_EQ(bezel->maximum(), core::kMaxBezelMm);
  auto* set = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  auto* problem = dialog.findChild<QLabel*>(kSpanProblemName);
  ASSERT_NE(problem, nullptr);

  bezel->setValue(12.5);
  EXPECT_EQ(asked, std::vector<double>({12.5}));
  EXPECT_EQ(dialog.bezelMm(), 12.5);
  ASSERT_EQ(dialog.parts().size(), 2u);
  EXPECT_EQ(dialog.parts()[0].Pixels(0, 0), core::RGB(12, 12, 12));
  const auto* preview = dialog.findChild<SpanPreview*>(kSpanPreviewName);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pixmap().toImage().pixelColor(preview->placeOf(0).center()),
            QColor(12, 12, 12));
  EXPECT_TRUE(set->isEnabled());

  bezel->setValue(80);
  EXPECT_TRUE(problem->isVisibleTo(&dialog));
  EXPECT_EQ(problem->text(), "too wide a bezel");
  EXPECT_FALSE(set->isEnabled());
  EXPECT_EQ(dialog.bezelMm(), 12.5) << "the parts shown are still those of 12.5 mm";

  bezel->setValue(3);
  EXPECT_FALSE(problem->isVisibleTo(&dialog));
  EXPECT_TRUE(set->isEnabled());
  EXPECT_EQ(dialog.parts()[1].Pixels(0, 0), core::RGB(3, 3, 3));
}

}  // namespace
}  // namespace orvane::ui
