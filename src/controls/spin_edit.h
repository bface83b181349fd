// SpinEdit: a spin box whose text may be left empty while the user types.
// An empty or non-numeric text reads as the minimum; arrows step by one
// within the range; a value outside the range is pulled into it when the box
// loses focus.
#pragma once

#include <QSpinBox>

namespace orvane::controls {

class SpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  // Range: an output side (core/picture_limits.h); value 1.
  explicit SpinEdit(QWidget* parent = nullptr);

  // The value as the window reads it: the text's number, or the minimum when
  // the text is no whole number.
  int readValue() const;
  // Sets the value, pulled into the range.
  void setClampedValue(int value);
  // The text as typed (QSpinBox's own text() is the value's text).
  QString editText() const;
  void setEditText(const QString& text);

  // True while ClearEmptySpin resets this box; change handlers ignore
  // changes made meanwhile.
  bool isResetting() const { return resetting_; }

 signals:
  // The text changed, by the user or by the program.
  void edited();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& input) const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend bool ClearEmptySpin(SpinEdit* edit);
  void noticeTextChange();

  bool resetting_ = false;
  QString last_text_;
};

// Resets a box whose text was emptied: value := minimum, then text := "".
// Returns true when it did so. Runs once per emptying: the change
// notifications of its own updates do not start it again.
bool ClearEmptySpin(SpinEdit* edit);

}  // namespace orvane::controls
