// Answers the modal dialogs that appear while a test runs an action (a modal
// dialog blocks until it is closed): a message box is answered No (or OK
// where that is its only button) and its text kept; any other dialog goes to
// a handler of the test's, which must close it, or is cancelled.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>

namespace orvane::ui::testing {

class ModalAnswerer {
 public:
  // `on_message_box` runs while a message box is still up, before it is
  // closed; `on_dialog` gets every other modal dialog.
  explicit ModalAnswerer(std::function<void()> on_message_box = {},
                         std::function<void(QDialog*)> on_dialog = {}) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this, on_message_box, on_dialog] {
      QWidget* modal = QApplication::activeModalWidget();
      // A modal dialog that has not become the active one yet (the window
      // system decides when) is still the one to answer.
      if (!modal) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          if (top->isVisible() && top->isModal() && qobject_cast<QDialog*>(top)) modal = top;
        }
      }
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown_ = box->text();
        icon_ = box->icon();
        ++boxes_;
        if (on_message_box) on_message_box();
        box->done(QMessageBox::No);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        ++dialogs_;
        if (on_dialog) {
          on_dialog(dialog);
        } else {
          dialog->reject();
        }
      }
    });
    poll_.start();
  }

  // The text and icon of the last message box, and how many boxes and other
  // dialogs were answered.
  const QString& Shown() const { return shown_; }
  QMessageBox::Icon Icon() const { return icon_; }
  int Boxes() const { return boxes_; }
  int Dialogs() const { return dialogs_; }

 private:
  QTimer poll_;
  QString shown_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
  int boxes_ = 0;
  int dialogs_ = 0;
};

}  // namespace orvane::ui::testing
