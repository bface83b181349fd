// Answers the modal dialogs that appear while a test runs an action (a modal
// dialog blocks until it is closed): a message box is answered No (or OK
// where that is its only button) and its text kept; any other dialog goes to
// a handler of the test's, which must close it, or is cancelled.
//
// A test never hangs on a dialog: a handler that leaves its dialog open fails
// the test and the dialog is cancelled, a message box that a handler's own
// action raises (a question before replacing a file) is answered like any
// other, and a modal dialog that appears while no answerer is there fails the
// test with its text after a few seconds and is closed.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

namespace orvane::ui::testing {

// The modal dialog showing now, if any. One that has not become the active
// modal widget yet (the window system decides when) counts already.
inline QDialog* ShowingModalDialog() {
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return dialog;
  QDialog* found = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (dialog && dialog->isVisible() && dialog->isModal()) found = dialog;
  }
  return found;
}

// What a dialog shows, for a failure message.
inline std::string Describe(const QDialog* dialog) {
  QString text =
      QString::fromLatin1(dialog->metaObject()->className()) + " \"" + dialog->windowTitle() + "\"";
  if (auto* box = qobject_cast<const QMessageBox*>(dialog)) text += ": " + box->text();
  return text.toStdString();
}

// Types `name` into a file dialog's name field, as a user does. QFileDialog::selectFile leaves
// the field as it is once the dialog shows with the field focused (it will not overwrite what
// a user is typing), and whether the window system has focused it by the time an answer runs
// depends on how busy the machine is.
inline void TypeFileName(QFileDialog* dialog, const QString& name) {
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr) << "the file dialog has no name field";
  field->setText(name);
}

class ModalAnswerer {
 public:
  // `on_message_box` runs while a message box is still up, before it is
  // closed; `on_dialog` gets every other modal dialog.
  explicit ModalAnswerer(std::function<void()> on_message_box = {},
                         std::function<void(QDialog*)> on_dialog = {})
      : on_message_box_(std::move(on_message_box)), on_dialog_(std::move(on_dialog)) {
    ++Alive();
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
  }
  ~ModalAnswerer() { --Alive(); }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  // The text and icon of the last message box, and how many boxes and other
  // dialogs were answered.
  const QString& Shown() const { return shown_; }
  QMessageBox::Icon Icon() const { return icon_; }
  int Boxes() const { return boxes_; }
  int Dialogs() const { return dialogs_; }

  // How many answerers there are now; the guard below stands back while there are any.
  static int& Alive() {
    static int alive = 0;
    return alive;
  }

 private:
  void Poll() {
    QDialog* modal = ShowingModalDialog();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      shown_ = box->text();
      icon_ = box->icon();
      ++boxes_;
      if (on_message_box_) on_message_box_();
      box->done(QMessageBox::No);
    } else if (modal && modal != answering_) {
      // The handler runs outside this timer's own call: Qt does not fire a timer again while
      // its call is running, so a box the handler's action raises (and waits on) could not be
      // answered from inside it.
      answering_ = modal;
      ++dialogs_;
      QTimer::singleShot(0, &poll_, [this, dialog = QPointer<QDialog>(modal)] {
        if (dialog && !on_dialog_) dialog->reject();
        if (dialog && on_dialog_) on_dialog_(dialog);
        if (dialog && dialog->isVisible()) {
          ADD_FAILURE() << "the answer left the dialog open: " << Describe(dialog);
          dialog->reject();
        }
        answering_ = nullptr;
      });
    }
  }

  std::function<void()> on_message_box_;
  std::function<void(QDialog*)> on_dialog_;
  QTimer poll_;
  QPointer<QDialog> answering_;
  QString shown_;
  QMessageBox::Icon icon_ = QMessageBox::NoIcon;
  int boxes_ = 0;
  int dialogs_ = 0;
};

// A modal dialog that nobody answers would block its test until ctest's time-out; this fails
// the test with what the dialog says instead, and closes it.
class UnansweredModalGuard : public ::testing::Environment {
 public:
  void SetUp() override {
    timer_ = new QTimer(qApp);
    timer_->setInterval(250);
    QObject::connect(timer_, &QTimer::timeout, [this] {
      QDialog* modal = ModalAnswerer::Alive() == 0 ? ShowingModalDialog() : nullptr;
      if (modal != seen_) {
        seen_ = modal;
        since_.start();
        return;
      }
      if (!modal || since_.elapsed() < kPatienceMs) return;
      ADD_FAILURE() << "a modal dialog that no answerer was there for: " << Describe(modal);
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->done(QMessageBox::No);
      } else {
        modal->reject();
      }
      seen_ = nullptr;
    });
    timer_->start();
  }
  void TearDown() override { delete timer_; }

 private:
  static constexpr int kPatienceMs = 5000;
  QTimer* timer_ = nullptr;
  QPointer<QDialog> seen_;
  QElapsedTimer since_;
};

inline ::testing::Environment* const kUnansweredModalGuard =
    ::testing::AddGlobalTestEnvironment(new UnansweredModalGuard);

}  // namespace orvane::ui::testing
