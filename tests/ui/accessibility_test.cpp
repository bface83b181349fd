// The main window as a screen reader meets it, read through Qt's accessibility interfaces:
// every control it can reach has a name, and the custom controls say what they are. (The
// offscreen platform has no bridge to a screen reader, so the events that announce changes are
// not seen here; what a reader asks for is.)
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>

#include "controls/level_gauge.h"
#include "controls/picture_button.h"
#include "main_window_fixture.h"
#include "ui/resize_settings_panel.h"
#include "ui/size_tool.h"

namespace orvane::ui {
namespace {

class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window_ = MakeWindow();
    window_->show();
  }
  QAccessibleInterface* Read(const char* name) {
    return QAccessible::queryAccessibleInterface(Find<QWidget>(window_.get(), name));
  }

  std::unique_ptr<MainWindow> window_;
};

TEST_F(AccessibilityTest, EveryControlReachedByKeyboardOrMouseHasANameAndARole) {
  QStringList nameless;
  QList<QWidget*> widgets = window_->findChildren<QWidget*>();
  widgets += window_->sizeTool()->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    // What a user works with: what Tab reaches, and the buttons a click presses. A part that
    // hands its focus to another (the text field of a spin box) is read as that other.
    const bool control = ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) ||
                         qobject_cast<controls::PictureButton*>(widget) != nullptr;
    // Every control of the two windows, also on the tab not shown; not the lists that drop
    // down (their box speaks for them).
    if (!control || (widget->window() != window_.get() && widget->window() != window_->sizeTool()))
      continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    const QString what = QString::fromLatin1(widget->metaObject()->className()) + " " +
                         (widget->objectName().isEmpty() ? widget->parentWidget()->objectName()
                                                         : widget->objectName());
    if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty() ||
        iface->role() == QAccessible::Client || iface->role() == QAccessible::NoRole)
      nameless << what;
  }
  EXPECT_TRUE(nameless.isEmpty()) << nameless.join(", ").toStdString();
}

// What a reader says of each part is one phrase that means something on its own: no line
// breaks, no letter that only the eye can place, and a list named for what it chooses rather
// than by its entry.
TEST_F(AccessibilityTest, NamesAreOneMeaningfulPhrase) {
  QStringList broken;
  QList<QWidget*> widgets = window_->findChildren<QWidget*>();
  widgets += window_->sizeTool()->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (!widget->isVisibleTo(widget->window())) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface) continue;
    const QString name = iface->text(QAccessible::Name);
    if (name.contains('\n') || name.contains('\r'))
      broken << widget->objectName() + " \"" + name + "\"";
  }
  EXPECT_TRUE(broken.isEmpty()) << broken.join(", ").toStdString();

  QAccessibleInterface* corner = Read(names::kResultLogCorner);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->text(QAccessible::Name), "拡大率ゲージ");
  QAccessibleInterface* limit = Read(names::kFilterLimit);
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->text(QAccessible::Name), "拡大・原寸のみフィルタをかける");

  // The colour list keeps its name whichever colour it shows; the colour is its value.
  auto* colors = Find<QComboBox>(window_.get(), names::kBoxColor);
  QAccessibleInterface* list = Read(names::kBoxColor);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::ComboBox);
  for (int index : {1, 0, colors->count() - 1}) {
    colors->setCurrentIndex(index);
    EXPECT_EQ(list->text(QAccessible::Name), "指定色") << index;
    EXPECT_EQ(list->text(QAccessible::Value), colors->itemText(index)) << index;
  }
  // Its entries are reached as Qt's own lists' are, and it opens as they do.
  ASSERT_EQ(list->childCount(), 1);
  ASSERT_NE(list->child(0), nullptr);
  EXPECT_EQ(list->child(0)->object(), colors->view());
  EXPECT_EQ(list->indexOfChild(list->child(0)), 0);
  ASSERT_NE(list->actionInterface(), nullptr);
  list->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(colors->view()->isVisible());
  EXPECT_TRUE(list->state().expanded);
  colors->hidePopup();
  EXPECT_FALSE(list->state().expanded);
}

TEST_F(AccessibilityTest, PictureButtonsArePushButtonsThatCanBePressed) {
  struct Case {
    const char* button;
    const char* name;
  } cases[] = {
      {names::kLoadButton, "イメージを開く"},
      {names::kSaveButton, "完了イメージを保存"},
      {names::kGoButton, "スケーリング！"},
  };
  for (const Case& c : cases) {
    QAccessibleInterface* button = Read(c.button);
    ASSERT_NE(button, nullptr) << c.button;
    EXPECT_EQ(button->role(), QAccessible::Button) << c.button;
    EXPECT_EQ(button->text(QAccessible::Name), c.name);
    ASSERT_NE(button->actionInterface(), nullptr) << c.button;
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()))
        << c.button;
  }
  // Pressing the run button the way a screen reader does runs.
  window_->loadSourceFile(PictureFile("sea.png", 40, 30));
  window_->settingsPanel()->setDestinationSize(80, 60);
  Read(names::kGoButton)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(window_->resultPicture().Width(), 80);
}

TEST_F(AccessibilityTest, TheGaugeIsAProgressBarThatAnnouncesItsValue) {
  QAccessibleInterface* gauge = Read(names::kGauge);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
  EXPECT_EQ(gauge->text(QAccessible::Name), "Scalling Ratio");
  QAccessibleValueInterface* value = gauge->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 0);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);

  window_->loadSourceFile(PictureFile("sea.png", 40, 30));
  window_->settingsPanel()->setDestinationSize(60, 45);  // 1.5 times
  window_->runResize();
  const int shown = Find<controls::LevelGauge>(window_.get(), names::kGauge)->progress();
  ASSERT_GT(shown, 0);
  EXPECT_EQ(value->currentValue().toInt(), shown);
  EXPECT_EQ(gauge->text(QAccessible::Value), QString::number(shown));
}

TEST_F(AccessibilityTest, TheViewsArePicturesDescribedByTheirSize) {
  struct Case {
    const char* view;
    const char* name;
  } cases[] = {{names::kSourceView, "Source"}, {names::kResultView, "After"}};
  for (const Case& c : cases) {
    QAccessibleInterface* view = Read(c.view);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::Graphic) << c.view;
    EXPECT_EQ(view->text(QAccessible::Name), c.name);
    EXPECT_EQ(view->text(QAccessible::Description), "画像なし") << c.view;
  }
  window_->loadSourceFile(PictureFile("sea.png", 40, 30));
  window_->settingsPanel()->setDestinationSize(64, 48);
  window_->runResize();
  for (auto [name, width, height] :
       {std::tuple{names::kSourceView, 40, 30}, std::tuple{names::kResultView, 64, 48}}) {
    QAccessibleInterface* view = Read(name);
    EXPECT_EQ(view->text(QAccessible::Description),
              QStringLiteral("%1 × %2 ピクセルの画像").arg(width).arg(height));
    ASSERT_NE(view->imageInterface(), nullptr);
    EXPECT_EQ(view->imageInterface()->imageSize(), QSize(width, height));
  }
}

}  // namespace
}  // namespace orvane::ui
