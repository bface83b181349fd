// ParentWatch: tells Pendrel when the process that started it is gone, so that a main window
// killed outright (kill -9, a crash) does not leave "Now Processing..." on screen for good.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>

namespace orvane::waitwindow {

class ParentWatch : public QObject {
  Q_OBJECT

 public:
  // Watches this process's parent from now on and calls `gone` once, on the UI thread, when it
  // has ended (at once, through the event loop, when it has ended already).
  ParentWatch(std::function<void()> gone, QObject* parent = nullptr);
  ~ParentWatch() override;

 private:
  void report();

  std::function<void()> gone_;
  int pidfd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* poll_ = nullptr;
  bool reported_ = false;
};

}  // namespace orvane::waitwindow
