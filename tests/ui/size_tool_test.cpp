// The size tool: its percentage and pixel boxes, the aspect they keep, and how opening it
// fits in with the main window.
#include "ui/size_tool.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "controls/close_cross.h"
#include "controls/spin_edit.h"
#include "main_window_fixture.h"
#include "ui/draft_view_popup.h"
#include "ui/object_names.h"
#include "ui/resize_settings_panel.h"

namespace orvane::ui {
namespace {

using controls::SpinEdit;

class SizeToolTest : public MainWindowTest {
 protected:
  // Opens the tool with a click on its toggle, as a user does.
  void Open(MainWindow& window) {
    window.show();
    Click(Find<QToolButton>(&window, names::kSizeToolButton));
  }
};

TEST_F(SizeToolTest, StartsAtOneHundredPercentOnThePixelTab) {
  auto window = MakeWindow();
  SizeTool* tool = window->sizeTool();
  EXPECT_EQ(tool->zoomText()->text(), "100");
  EXPECT_EQ(tool->zoomSlider()->value(), 1000);
  EXPECT_EQ(tool->widthBox()->readValue(), 1);
  EXPECT_EQ(tool->heightBox()->readValue(), 1);
  EXPECT_EQ(Find<QTabWidget>(tool, names::kSizeToolTabs)->currentWidget(),
            Find<QWidget>(tool, names::kPixelTab));
  EXPECT_EQ(tool->size(), QSize(330, 150));
}

TEST_F(SizeToolTest, OpeningKeepsTheSizeAndEscapeCloses) {
  auto window = MakeWindow();
  // A destination of another aspect than the source's: opening must not bend it to the source.
  window->loadSourceFile(PictureFile("s.png", 800, 500));
  auto* size_list = Find<QComboBox>(window.get(), names::kSizeList);
  window->settingsPanel()->selectSizeEntry(ComboIndexOf(size_list, "Full HD"));
  const QString entry = size_list->currentText();
  ASSERT_EQ(window->settingsPanel()->destinationSize(), QSize(1920, 1080));
  auto* toggle = Find<QToolButton>(window.get(), names::kSizeToolButton);
  SizeTool* tool = window->sizeTool();
  auto* tabs = Find<QTabWidget>(tool, names::kSizeToolTabs);

  // Twice, so that the second opening (the pixel tab shown again) is covered too; then from the
  // zoom tab, whose switch back to the pixel tab shows the boxes again.
  for (int round = 0; round < 3; ++round) {
    if (round == 2) tabs->setCurrentIndex(0);
    Open(*window);
    if (round == 2) tabs->setCurrentIndex(1);
    ASSERT_TRUE(tool->isVisible()) << round;
    const QPoint p = toggle->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(tool->pos(), QPoint(p.x() - 12, p.y() + 15));
    EXPECT_EQ(tool->widthBox()->readValue(), 1920) << round;
    EXPECT_EQ(tool->heightBox()->readValue(), 1080) << round;
    EXPECT_EQ(window->settingsPanel()->destinationSize(), QSize(1920, 1080)) << round;
    EXPECT_EQ(size_list->currentText(), entry) << round;

    // Escape from whichever control has the key closes the tool like its cross.
    QWidget* key_target = round == 0 ? static_cast<QWidget*>(tool->widthBox()) : tool;
    QTest::keyClick(key_target, Qt::Key_Escape);
    EXPECT_FALSE(tool->isVisible()) << round;
    EXPECT_FALSE(toggle->isChecked()) << round;
  }
  EXPECT_EQ(window->settingsPanel()->destinationSize(), QSize(1920, 1080));

  // A box the user changes after opening still locks the other to the source's aspect.
  Open(*window);
  tool->widthBox()->setEditText("1600");
  EXPECT_EQ(tool->heightBox()->readValue(), 1000);
  EXPECT_EQ(window->settingsPanel()->destinationSize(), QSize(1600, 1000));

  QTest::mouseClick(Find<controls::CloseCross>(tool, names::kSizeToolClose), Qt::LeftButton);
  EXPECT_FALSE(tool->isVisible());
  EXPECT_FALSE(toggle->isChecked());
}

TEST_F(SizeToolTest, PercentTextRules) {
  auto window = MakeWindow();
  window->loadSourceFile(PictureFile("s.png", 800, 600));
  SizeTool* tool = window->sizeTool();
  struct Case {
    const char* typed;
    int position;
    const char* text;
    int width, height;
  };
  // Each row starts from the previous row's state.
  const Case cases[] = {
      {"350", 3000, "300", 2400, 1800},      // pulled to the maximum
      {"abc", 1000, "100", 800, 600},        // not a number: 100 %
      {"100.04", 1000, "100.04", 800, 600},  // same position: text kept, nothing else
      {"0", 0, "0", 1, 1},                   // sizes pulled up to 1
      {"12.34", 123, "12.3", 98, 74},
  };
  for (const Case& c : cases) {
    tool->zoomText()->setText(c.typed);
    QTest::keyClick(tool->zoomText(), Qt::Key_Return);
    EXPECT_EQ(tool->zoomSlider()->value(), c.position) << c.typed;
    EXPECT_EQ(tool->zoomText()->text(), c.text) << c.typed;
    EXPECT_EQ(WidthBox(window.get())->readValue(), c.width) << c.typed;
    EXPECT_EQ(HeightBox(window.get())->readValue(), c.height) << c.typed;
  }
  tool->show();
  QTest::mouseClick(Find<QPushButton>(tool, names::kZoomActualSize), Qt::LeftButton);
  EXPECT_EQ(tool->zoomSlider()->value(), 1000);
  EXPECT_EQ(WidthBox(window.get())->readValue(), 800);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 600);
}

TEST_F(SizeToolTest, PixelBoxesKeepTheAspect) {
  auto window = MakeWindow();
  window->loadSourceFile(PictureFile("wide.png", 5000, 2500));
  SizeTool* tool = window->sizeTool();
  tool->heightBox()->setClampedValue(1000);
  EXPECT_EQ(tool->widthBox()->readValue(), 2000);
  EXPECT_EQ(tool->zoomSlider()->value(), 400);
  EXPECT_EQ(WidthBox(window.get())->readValue(), 2000);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 1000);

  // Emptying a box leaves it empty and changes nothing else.
  tool->widthBox()->setEditText("");
  EXPECT_EQ(tool->widthBox()->editText(), "");
  EXPECT_EQ(tool->heightBox()->readValue(), 1000);
  EXPECT_EQ(WidthBox(window.get())->readValue(), 2000);

  // Actual size: the picture's own size, well within the range; the zoom stays.
  tool->show();
  Find<QTabWidget>(tool, names::kSizeToolTabs)->setCurrentIndex(1);
  QTest::mouseClick(Find<QPushButton>(tool, names::kPixelsActualSize), Qt::LeftButton);
  EXPECT_EQ(tool->widthBox()->readValue(), 5000);
  EXPECT_EQ(tool->heightBox()->readValue(), 2500);
  EXPECT_EQ(WidthBox(window.get())->readValue(), 5000);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 2500);
  EXPECT_EQ(tool->zoomSlider()->value(), 400);
}

TEST_F(SizeToolTest, WithoutAPictureTheBoxesStayEqual) {
  auto window = MakeWindow();
  SizeTool* tool = window->sizeTool();
  tool->widthBox()->setClampedValue(640);
  EXPECT_EQ(tool->heightBox()->readValue(), 640);
  tool->heightBox()->setClampedValue(77);
  EXPECT_EQ(tool->widthBox()->readValue(), 77);
}

TEST_F(SizeToolTest, OpeningHidesTheDraftView) {
  auto window = MakeWindow();
  window->show();
  window->showDraftView();
  ASSERT_TRUE(window->draftView()->isVisible());
  Open(*window);
  EXPECT_FALSE(window->draftView()->isVisible());
}

}  // namespace
}  // namespace orvane::ui
