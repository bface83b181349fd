// CaretBlinkLimit: the text caret stops blinking once the user has left the keyboard and mouse
// alone for a while, and blinks again at the next key, click or change of focus. A blinking
// caret wakes the program twice a second for as long as a text box has the focus; this way a
// window left with a size box focused goes quiet, and the caret stays drawn, steady.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace orvane::ui {

class CaretBlinkLimit : public QObject {
  Q_OBJECT

 public:
  // Five seconds, as accessibility guidelines ask of anything that blinks on its own.
  static constexpr std::chrono::milliseconds kDefaultLimit{5000};

  // Watches the whole application's input from now on.
  explicit CaretBlinkLimit(std::chrono::milliseconds limit = kDefaultLimit,
                           QObject* parent = nullptr);
  ~CaretBlinkLimit() override;

  // True while the caret is held steady.
  bool holdingSteady() const { return held_flash_time_ > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void holdSteady();
  void blinkAgain();

  QTimer quiet_;
  // The desktop's flash time while the caret is held steady; 0 otherwise.
  int held_flash_time_ = 0;
};

}  // namespace orvane::ui
