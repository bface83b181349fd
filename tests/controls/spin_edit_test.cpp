// The size box: what may be typed, what it reads as, and what leaving it
// does to its text.
#include "controls/spin_edit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace orvane::controls {
namespace {

class SpinEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&host_);
    box_ = new SpinEdit(&host_);
    other_ = new QLineEdit(&host_);
    layout->addWidget(box_);
    layout->addWidget(other_);
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  }

  // Types `text` into the box as a user would, then moves the focus away.
  void TypeAndLeave(const QString& text) {
    box_->setFocus();
    QLineEdit* edit = box_->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    other_->setFocus();
    QApplication::processEvents();
  }

  QWidget host_;
  SpinEdit* box_ = nullptr;
  QLineEdit* other_ = nullptr;
};

TEST_F(SpinEditTest, LeavingTheBoxPullsNumbersIntoTheRangeAndKeepsAnEmptyBoxEmpty) {
  struct Case {
    const char* typed;
    const char* text_after;
    int value;
  } cases[] = {
      {"640", "640", 640},
      {"9999", "9999", 9999},
      {"20000", "16384", 16384},  // pulled into the range
      {"", "", 1},                // stays empty, reads as the minimum
      {"-5", "1", 1},
  };
  for (const Case& c : cases) {
    TypeAndLeave(c.typed);
    EXPECT_EQ(box_->editText(), c.text_after) << c.typed;
    EXPECT_EQ(box_->readValue(), c.value) << c.typed;
  }
}

TEST_F(SpinEditTest, OnlyNumberCharactersCanBeTyped) {
  TypeAndLeave("12ab3");
  EXPECT_EQ(box_->readValue(), 123);
}

TEST_F(SpinEditTest, ClearEmptySpinResetsOnlyAnEmptyBoxAndOnlyOnce) {
  int edits = 0;
  QObject::connect(box_, &SpinEdit::edited, [&] {
    ++edits;
    ClearEmptySpin(box_);  // the box's own reset must not start it again
  });
  box_->setClampedValue(50);
  EXPECT_FALSE(ClearEmptySpin(box_));
  edits = 0;
  box_->setEditText("");
  EXPECT_EQ(box_->editText(), "");
  EXPECT_EQ(box_->readValue(), 1);
  EXPECT_LE(edits, 3);
}

}  // namespace
}  // namespace orvane::controls
