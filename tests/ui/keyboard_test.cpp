// The main window without a mouse, and what a click or a pause leaves behind: the Tab chain in
// reading order, the keys of the window's actions and their tooltips, a whole session from the
// keyboard, focus leaving a size box the user emptied when anything else is clicked, and a
// caret that stops blinking while the user pauses.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "controls/picture_button.h"
#include "controls/radio_group.h"
#include "event_pump.h"
#include "main_window_fixture.h"
#include "modal_answerer.h"
#include "poll_until.h"
#include "ui/caret_blink_limit.h"
#include "ui/draft_view_popup.h"
#include "ui/open_picture_dialog.h"
#include "ui/resize_settings_panel.h"

namespace orvane::ui {
namespace {

// The design name of the part that has the focus: the widget's own, or that of the nearest
// part it belongs to (a radio button of its group, the text field of a spin edit).
std::string FocusedPart() {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (!w->objectName().isEmpty()) return w->objectName().toStdString();
  return "(none)";
}

class KeyboardTest : public ShownWindowTest {
 protected:
  // Keys typed into the control that has the focus. A closed dialog gives the activation back
  // to the window, as window systems do (the offscreen one does not).
  void Press(QKeySequence keys) {
    if (QApplication::activeWindow() != window_.get()) {
      QApplication::setActiveWindow(window_.get());
      ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keySequence(target, keys);
  }

  // Loads a picture and makes a result of 64 x 48 from it.
  void MakeResult() {
    window_->loadSourceFile(PictureFile("sea.png", 40, 30));
    window_->settingsPanel()->setDestinationSize(64, 48);
    window_->runResize();
    ASSERT_EQ(window_->resultPicture().Width(), 64);
  }
};

TEST_F(KeyboardTest, TabVisitsEveryControlInReadingOrderAndShiftTabGoesBack) {
  // Top to bottom, left to right: the header, the source's button, the result's view and button,
  // the settings group by group (a radio group is one stop), the result log, and the run button
  // at the right.
  const std::vector<std::string> reading_order = {
      names::kWebSiteButton, names::kLoadButton,     names::kResultView,   names::kSaveButton,
      names::kSizeList,      names::kSizeToolButton, names::kWidthEdit,    names::kHeightEdit,
      names::kSizeMode,      names::kBoxFill,        names::kBoxColor,     names::kWarpCheck,
      names::kWarpBoost,     names::kWarpLevel,      names::kSharpCheck,   names::kSharpLevel,
      names::kFilterPresets, names::kFilterLimit,    names::kFilterMethod, names::kResultLog,
      names::kGoButton};
  Find<QWidget>(window_.get(), names::kWebSiteButton)->setFocus(Qt::TabFocusReason);
  std::vector<std::string> forward;
  for (std::size_t i = 0; i <= reading_order.size(); ++i) {
    forward.push_back(FocusedPart());
    ASSERT_TRUE(QApplication::focusWidget()->isVisible()) << FocusedPart();
    Press(QKeySequence(Qt::Key_Tab));
  }
  std::vector<std::string> expected = reading_order;
  expected.push_back(reading_order.front());  // and round again
  EXPECT_EQ(forward, expected);

  Find<QWidget>(window_.get(), names::kWebSiteButton)->setFocus(Qt::TabFocusReason);
  std::vector<std::string> backward;
  for (std::size_t i = 0; i < reading_order.size(); ++i) {
    Press(QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    backward.push_back(FocusedPart());
  }
  expected.assign(reading_order.rbegin(), reading_order.rend());
  EXPECT_EQ(backward, expected);
}

TEST_F(KeyboardTest, EachButtonsKeysDoWhatItsClickDoesAndItsTooltipNamesThem) {
  struct Case {
    const char* button;
    const char* keys;
  } cases[] = {
      {names::kLoadButton, "Ctrl+O"},
      {names::kSaveButton, "Ctrl+S"},
      {names::kGoButton, "Ctrl+R, F5"},
  };
  for (const Case& c : cases) {
    const QString tip = Find<QWidget>(window_.get(), c.button)->toolTip();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("(%1)").arg(c.keys))) << tip.toStdString();
  }

  // Ctrl+O opens the open dialog, Ctrl+S the save dialog (before a result: the note that there
  // is none), from wherever the focus is.
  Find<QWidget>(window_.get(), names::kFilterMethod)->findChild<QRadioButton*>()->setFocus();
  {
    QString opened;
    testing::ModalAnswerer answer({}, [&](QDialog* dialog) {
      opened = dialog->metaObject()->className();
      dialog->reject();
    });
    Press(QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(opened, "orvane::ui::OpenPictureDialog");
    Press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(answer.Boxes(), 1);
    EXPECT_EQ(answer.Dialogs(), 1);
  }

  // Ctrl+R and F5 each run.
  window_->loadSourceFile(PictureFile("sea.png", 40, 30));
  for (auto [keys, width] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_R), 50},
                             std::pair{QKeySequence(Qt::Key_F5), 70}}) {
    window_->settingsPanel()->setDestinationSize(width, 30);
    Press(keys);
    EXPECT_EQ(window_->resultPicture().Width(), width) << keys.toString().toStdString();
  }
  testing::ModalAnswerer answer;
  Press(QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(answer.Dialogs(), 1);
}

// The entries of a menu, the disabled ones marked "(off)".
QStringList Entries(const QMenu& menu) {
  QStringList out;
  for (QAction* action : menu.actions())
    if (!action->isSeparator()) out << action->text() + (action->isEnabled() ? "" : " (off)");
  return out;
}

TEST_F(KeyboardTest, TheResultViewsMenuOpensFromTheKeyboard) {
  QWidget* view = Find<QWidget>(window_.get(), names::kResultView);
  view->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(view->hasFocus());
  // Runs `inside` while the menu that `keys` open is up; the menu's entries, or nothing when no
  // menu came up.
  auto menu_of = [&](QKeySequence keys, std::function<void(QMenu*)> inside = {}) {
    QStringList entries;
    // Looks for the menu until it is up (the key may first give the window its activation back);
    // the timer is this call's own, so that when no menu comes up it goes with the call.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!popup) return;
      timer.stop();
      entries = Entries(*popup);
      if (inside) {
        inside(popup);
      } else {
        popup->close();
      }
    });
    timer.start(0);
    Press(keys);
    return entries;
  };
  // Chooses the entry that starts with `text` as a user does, with the keys of the menu.
  auto choose = [](const QString& text) {
    return [text](QMenu* popup) {
      for (QAction* action : popup->actions()) {
        if (!action->text().startsWith(text)) continue;
        popup->setActiveAction(action);
        QTest::keyClick(popup, Qt::Key_Return);
        return;
      }
      ADD_FAILURE() << "no entry " << text.toStdString();
      popup->close();
    };
  };

  const QStringList before = {"ドラフト表示 (off)", "壁紙に設定 (off)",
                              "結果の画像をコピー\tCtrl+C (off)",
                              "完了イメージを保存\tCtrl+S (off)"};
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    EXPECT_EQ(menu_of(keys), before) << keys.toString().toStdString();
    EXPECT_EQ(window_->focusWidget(), view) << keys.toString().toStdString();
  }
  // Other keys open nothing.
  EXPECT_TRUE(menu_of(QKeySequence(Qt::Key_F10)).isEmpty());

  MakeResult();
  EXPECT_EQ(menu_of(QKeySequence(Qt::Key_Menu)),
            QStringList({"ドラフト表示", "壁紙に設定", "結果の画像をコピー\tCtrl+C",
                         "完了イメージを保存\tCtrl+S"}));

  // The Draft View stays until the next key.
  menu_of(QKeySequence(Qt::Key_Menu), choose("ドラフト表示"));
  EXPECT_TRUE(window_->draftView()->isVisible());
  Press(QKeySequence(Qt::Key_Escape));
  EXPECT_TRUE(orvane::testing::PumpUntil([&] { return !window_->draftView()->isVisible(); },
                                         orvane::testing::kGenerousWait));
  EXPECT_EQ(window_->focusWidget(), view);

  QGuiApplication::clipboard()->clear();
  menu_of(QKeySequence(Qt::SHIFT | Qt::Key_F10), choose("結果の画像をコピー"));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(64, 48));

  testing::ModalAnswerer answer;  // the save dialog, cancelled
  menu_of(QKeySequence(Qt::Key_Menu), choose("完了イメージを保存"));
  EXPECT_EQ(answer.Dialogs(), 1);
}

// Tab and Shift+Tab land on a radio group's checked button, whichever way it was checked.
TEST_F(KeyboardTest, ARadioGroupIsEnteredAtItsCheckedButton) {
  auto* group = Find<controls::RadioGroup>(window_.get(), names::kSizeMode);
  for (int checked : {2, 0, 3}) {
    group->setItemIndex(checked);
    HeightBox(window_.get())->setFocus(Qt::TabFocusReason);
    Press(QKeySequence(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), group->item(checked)) << checked;
    Find<QWidget>(window_.get(), names::kBoxFill)->setFocus(Qt::TabFocusReason);
    Press(QKeySequence(Qt::SHIFT | Qt::Key_Backtab));
    EXPECT_EQ(QApplication::focusWidget(), group->item(checked)) << checked;
  }
}

TEST_F(KeyboardTest, CtrlCCopiesTheResultPictureButATextBoxKeepsItForItsText) {
  QGuiApplication::clipboard()->clear();
  Find<QWidget>(window_.get(), names::kGoButton)->setFocus();
  Press(QKeySequence(Qt::CTRL | Qt::Key_C));  // no result yet: nothing to copy
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

  MakeResult();
  Press(QKeySequence(Qt::CTRL | Qt::Key_C));
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(64, 48));
  EXPECT_EQ(
      copied.convertToFormat(QImage::Format_RGB888),
      controls::BitmapToImage(window_->resultPicture()).convertToFormat(QImage::Format_RGB888));

  WidthBox(window_.get())->setFocus(Qt::TabFocusReason);
  WidthBox(window_.get())->selectAll();
  Press(QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "64");
}

// The objects of the window that have a timer running once the events waiting have been
// handled (and with them the timers that fire once at once): each one would wake the program
// while it sits idle.
QStringList ObjectsWithTimers(QWidget* window) {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QStringList out;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  QList<QObject*> objects = window->findChildren<QObject*>();
  objects.prepend(window);
  for (QObject* object : objects)
    if (!dispatcher->registeredTimers(object).isEmpty())
      out << QString::fromLatin1(object->metaObject()->className()) + " " + object->objectName();
  return out;
}

// The whole session without a mouse: the keys are the ones a user would press, the dialogs are
// answered as a user would answer them from the keyboard.
TEST_F(KeyboardTest, AWholeSessionFromTheKeyboard) {
  const QString picture = PictureFile("beach.png", 40, 30);
  const QString saved = dir_.filePath("beach_small.png");
  auto type_and_accept = [](const QString& name) {
    return [name](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      testing::TypeFileName(files, name);
      QMetaObject::invokeMethod(files, "accept");
    };
  };
  // The window opens with the focus on its first control.
  EXPECT_EQ(FocusedPart(), names::kWebSiteButton);
  {
    testing::ModalAnswerer answer({}, type_and_accept(picture));
    Press(QKeySequence(Qt::CTRL | Qt::Key_O));
  }
  ASSERT_EQ(window_->sourcePath(), picture);
  // Five Tabs reach the size list (the picture's crop frame is a stop now); Down goes through it
  // to "square", 100 x 100.
  for (int i = 0; i < 5; ++i) Press(QKeySequence(Qt::Key_Tab));
  ASSERT_EQ(FocusedPart(), names::kSizeList);
  auto* sizes = Find<QComboBox>(window_.get(), names::kSizeList);
  const int square = ComboIndexOf(sizes, "square");
  ASSERT_GT(square, sizes->currentIndex());
  while (sizes->currentIndex() < square) Press(QKeySequence(Qt::Key_Down));
  EXPECT_EQ(window_->settingsPanel()->destinationSize(), QSize(100, 100));
  Press(QKeySequence(Qt::Key_F5));
  ASSERT_EQ(window_->resultPicture().Width(), 100);
  {
    testing::ModalAnswerer answer({}, type_and_accept(saved));
    Press(QKeySequence(Qt::CTRL | Qt::Key_S));
  }
  EXPECT_EQ(QImage(saved).size(), QSize(100, 100));
  // Then the window sits idle, a picture loaded and a result shown, and nothing wakes it.
  EXPECT_TRUE(ObjectsWithTimers(window_.get()).isEmpty())
      << ObjectsWithTimers(window_.get()).join(", ").toStdString();
}

TEST_F(KeyboardTest, ClickingAnywhereElseTakesTheFocusFromAnEmptiedSizeBox) {
  window_->loadSourceFile(PictureFile("sea.png", 400, 300));
  // Where the click lands: a control that takes the focus, and three things that take none.
  struct Case {
    const char* what;
    std::function<QWidget*()> target;
  } cases[] = {
      {"a radio button",
       [&] { return Find<controls::RadioGroup>(window_.get(), names::kSizeMode)->item(3); }},
      {"the swap label", [&] { return Find<QWidget>(window_.get(), names::kSwapSizeLabel); }},
      {"the source picture", [&] { return SourceView(window_.get()); }},
      {"the result log's corner",
       [&] { return Find<QWidget>(window_.get(), names::kResultLogCorner); }},
  };
  for (const Case& c : cases) {
    controls::SpinEdit* box = HeightBox(window_.get());
    box->setClampedValue(1080);
    Click(box->findChild<QLineEdit*>());
    ASSERT_TRUE(box->hasFocus()) << c.what;
    Press(QKeySequence::SelectAll);
    Press(QKeySequence(Qt::Key_Backspace));
    ASSERT_EQ(box->editText(), "") << c.what;

    Click(c.target());
    EXPECT_FALSE(box->hasFocus()) << c.what;
    EXPECT_TRUE(ObjectsWithTimers(window_.get()).isEmpty())
        << c.what << ": " << ObjectsWithTimers(window_.get()).join(", ").toStdString();
    // The emptied box's rule still holds: it stays empty and reads as 1, unless the click
    // itself wrote a size into it (the swap label).
    if (box->editText().isEmpty()) {
      EXPECT_EQ(box->readValue(), 1) << c.what;
    }
  }
  EXPECT_EQ(Find<controls::RadioGroup>(window_.get(), names::kSizeMode)->itemIndex(), 3);
}

TEST(CaretBlinkLimitTest, TheCaretHoldsSteadyWhenTheUserPausesAndBlinksAgainAtTheNextKey) {
  const int desktop_flash_time = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(1000);
  QWidget window;
  auto* edit = new QLineEdit(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  {
    CaretBlinkLimit limit(std::chrono::milliseconds(20));
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    ASSERT_TRUE(orvane::testing::PumpUntil([&] { return limit.holdingSteady(); },
                                           orvane::testing::kGenerousWait));
    EXPECT_TRUE(ObjectsWithTimers(&window).isEmpty())
        << ObjectsWithTimers(&window).join(", ").toStdString();
    EXPECT_TRUE(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_3);
    EXPECT_FALSE(limit.holdingSteady());
    EXPECT_EQ(QApplication::cursorFlashTime(), 1000);
    EXPECT_FALSE(ObjectsWithTimers(&window).isEmpty());  // the caret blinks again
    EXPECT_EQ(edit->text(), "123");
  }
  EXPECT_EQ(QApplication::cursorFlashTime(), 1000);  // the desktop's again once the limit goes
  QApplication::setCursorFlashTime(desktop_flash_time);
}

}  // namespace
}  // namespace orvane::ui
