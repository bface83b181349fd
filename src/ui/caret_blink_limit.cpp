// The caret's blinking, limited to the moments the user is at work. Text boxes follow the
// application's cursor flash time as it changes: a flash time of 0 draws their caret steady and
// stops their blink timers.
#include "caret_blink_limit.h"

#include <QApplication>
#include <QEvent>

namespace orvane::ui {

CaretBlinkLimit::CaretBlinkLimit(std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(limit);
  connect(&quiet_, &QTimer::timeout, this, &CaretBlinkLimit::holdSteady);
  qApp->installEventFilter(this);
  quiet_.start();
}

CaretBlinkLimit::~CaretBlinkLimit() {
  qApp->removeEventFilter(this);
  blinkAgain();
}

bool CaretBlinkLimit::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
      blinkAgain();
      quiet_.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void CaretBlinkLimit::holdSteady() {
  const int flash_time = QApplication::cursorFlashTime();
  if (flash_time <= 0) return;  // the desktop does not blink the caret anyway
  held_flash_time_ = flash_time;
  QApplication::setCursorFlashTime(0);
}

void CaretBlinkLimit::blinkAgain() {
  if (held_flash_time_ <= 0) return;
  QApplication::setCursorFlashTime(held_flash_time_);
  held_flash_time_ = 0;
}

}  // namespace orvane::ui
