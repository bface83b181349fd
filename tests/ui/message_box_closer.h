// Answers the modal message boxes that appear while a test runs an action
// (the error box blocks until it is closed), keeping the text of the last one.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>

namespace orvane::ui::testing {

class MessageBoxCloser {
 public:
  // `on_shown` runs while the box is still up, before it is closed.
  explicit MessageBoxCloser(std::function<void()> on_shown = {}) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this, on_shown] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown_ = box->text();
        if (on_shown) on_shown();
        box->done(QMessageBox::Ok);
      }
    });
    poll_.start();
  }

  const QString& Shown() const { return shown_; }

 private:
  QTimer poll_;
  QString shown_;
};

}  // namespace orvane::ui::testing
