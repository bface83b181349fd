// The spin edit's text rules.
#include "spin_edit.h"

#include <QLineEdit>
#include <algorithm>

namespace orvane::ui {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setRange(1, 4096);
  setValue(1);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(true);
  // Typing reaches us through the line edit; values set by the program only
  // through the spin box, which updates its line edit with signals blocked.
  connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextMaybeChanged);
  connect(this, &QSpinBox::textChanged, this, &TSpinEdit::TextMaybeChanged);
  FLastText = lineEdit()->text();
}

int TSpinEdit::Value() const {
  bool ok = false;
  const int v = lineEdit()->text().trimmed().toInt(&ok);
  if (!ok) return minimum();
  return v;
}

void TSpinEdit::SetValue(int value) {
  const int clamped = std::clamp(value, minimum(), maximum());
  if (clamped == QSpinBox::value() && lineEdit()->text() != QString::number(clamped)) {
    lineEdit()->setText(QString::number(clamped));
  }
  setValue(clamped);
}

void TSpinEdit::TextMaybeChanged() {
  const QString text = lineEdit()->text();
  if (text == FLastText) return;
  FLastText = text;
  emit Changed();
}

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

QValidator::State TSpinEdit::validate(QString& input, int&) const {
  // Digits, signs and the decimal separator may be typed; an empty box is
  // acceptable and reads as the minimum.
  for (const QChar c : input) {
    if (!(c.isDigit() || c == '+' || c == '-' || c == '.')) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

int TSpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::clamp(v, minimum(), maximum()) : minimum();
}

void TSpinEdit::fixup(QString&) const {}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // Out-of-range numbers are pulled into the range; an empty box stays empty.
  bool ok = false;
  const int v = lineEdit()->text().trimmed().toInt(&ok);
  QSpinBox::focusOutEvent(event);
  if (ok && (v < minimum() || v > maximum())) SetValue(v);
}

bool ClearEmptySpin(TSpinEdit* edit) {
  if (edit == nullptr || edit->FResetting) return false;
  if (!edit->lineEdit()->text().left(9).isEmpty()) return false;
  edit->FResetting = true;
  edit->SetValue(edit->minimum());
  edit->lineEdit()->setText(QString());
  edit->FResetting = false;
  return true;
}

}  // namespace orvane::ui
