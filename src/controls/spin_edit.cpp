// The spin edit's text rules.
#include "spin_edit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>

#include "core/picture_limits.h"

namespace orvane::controls {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
  setRange(core::limits::kMinOutputSide, core::limits::kMaxOutputSide);
  setValue(1);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(true);
  // Typing reaches us through the line edit; values set by the program only
  // through the spin box, which updates its line edit with signals blocked.
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::noticeTextChange);
  connect(this, &QSpinBox::textChanged, this, &SpinEdit::noticeTextChange);
  last_text_ = lineEdit()->text();
}

int SpinEdit::readValue() const {
  bool ok = false;
  const int v = lineEdit()->text().trimmed().toInt(&ok);
  if (!ok) return minimum();
  return v;
}

void SpinEdit::setClampedValue(int value) {
  const int clamped = std::clamp(value, minimum(), maximum());
  if (clamped == QSpinBox::value() && lineEdit()->text() != QString::number(clamped)) {
    lineEdit()->setText(QString::number(clamped));
  }
  setValue(clamped);
}

void SpinEdit::noticeTextChange() {
  const QString text = lineEdit()->text();
  if (text == last_text_) return;
  last_text_ = text;
  emit edited();
}

QString SpinEdit::editText() const { return lineEdit()->text(); }

void SpinEdit::setEditText(const QString& text) { lineEdit()->setText(text); }

QValidator::State SpinEdit::validate(QString& input, int&) const {
  // Digits, signs and the decimal separator may be typed; an empty box is
  // acceptable and reads as the minimum.
  for (const QChar c : input) {
    if (!(c.isDigit() || c == '+' || c == '-' || c == '.')) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

int SpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::clamp(v, minimum(), maximum()) : minimum();
}

void SpinEdit::fixup(QString&) const {}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  // An emptied box stays empty (it reads as the minimum meanwhile): the spin
  // box's own handling would write the value back into it. Its line edit still
  // learns that the focus has gone, or its caret would go on blinking.
  if (lineEdit()->text().isEmpty()) {
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
    emit editingFinished();
    return;
  }
  // Out-of-range numbers are pulled into the range.
  bool ok = false;
  const int v = lineEdit()->text().trimmed().toInt(&ok);
  QSpinBox::focusOutEvent(event);
  if (ok && (v < minimum() || v > maximum())) setClampedValue(v);
}

bool ClearEmptySpin(SpinEdit* edit) {
  if (edit == nullptr || edit->resetting_) return false;
  if (!edit->lineEdit()->text().left(9).isEmpty()) return false;
  edit->resetting_ = true;
  edit->setClampedValue(edit->minimum());
  edit->lineEdit()->setText(QString());
  edit->resetting_ = false;
  return true;
}

}  // namespace orvane::controls
