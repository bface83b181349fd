// TSpinEdit: a spin box whose text may be left empty while the user types.
// An empty or non-numeric text reads as the minimum; arrows step by one
// within the range; a value outside the range is pulled into it when the box
// loses focus.
#pragma once

#include <QSpinBox>

namespace orvane::ui {

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  // The value as the window reads it: the text's number, or the minimum when
  // the text is no whole number.
  int Value() const;
  // Sets the value, pulled into the range.
  void SetValue(int value);
  QString Text() const;
  void SetText(const QString& text);

  // True while ClearEmptySpin resets this box; change handlers ignore
  // changes made meanwhile.
  bool Resetting() const { return FResetting; }

 signals:
  // The text changed, by the user or by the program.
  void Changed();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& input) const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend bool ClearEmptySpin(TSpinEdit* edit);
  void TextMaybeChanged();
  bool FResetting = false;
  QString FLastText;
};

// Resets a box whose text was emptied: value := minimum, then text := "".
// Returns true when it did so. Runs once per emptying: the change
// notifications of its own updates do not start it again.
bool ClearEmptySpin(TSpinEdit* edit);

}  // namespace orvane::ui
