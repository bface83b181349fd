// RunCommand: one resize, with the wait window shown meanwhile. It starts the
// wait window program as a process of its own, runs the job on this thread
// (the window is frozen, the wait window keeps animating), then closes the
// wait window politely if it has reported its handle, or ends its process.
// It owns the message endpoint through which the wait window finds this
// program's window and reports itself. No widgets: the window shows what a
// run returns.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/job.h"
#include "core/picture.h"
#include "platform/window_messages.h"

class QWidget;

namespace orvane::ui {

class RunCommand : public QObject {
  Q_OBJECT

 public:
  // What a run does between starting and closing the wait window.
  using Job =
      std::function<void(const core::ResizeSettings&, const core::Picture&, core::ResultSink&)>;

  // How the last run's wait window ended.
  struct Outcome {
    bool launched = false;                   // the program was started
    bool closed_by_message = false;          // it reported and was asked to close
    bool terminated = false;                 // it never reported and was ended
    std::optional<int> exit_code;            // its own exit code, when it closed itself
    platform::WindowHandle wait_window = 0;  // the handle it reported, 0 if none
  };

  // `wait_window_program`: the wait window's executable. `window`: the window
  // the wait window centres on. `job`: the resize job (tests give their own).
  RunCommand(QString wait_window_program, QWidget* window, Job job = core::RunResize);
  ~RunCommand() override;

  // Makes the message endpoint through which the wait window reports; throws
  // when none can be made (runs then go on without a polite close).
  void openEndpoint();
  // The window's handle as the wait window is told it; 0 without an endpoint.
  platform::WindowHandle windowHandle() const;

  // Runs the job with the wait window shown. Returns the job's error text, or
  // nothing when it succeeded. A request while a run is under way (from one
  // of the run's own event-processing points) is ignored, so that every
  // run's wait window ends with that run.
  std::optional<std::string> run(const core::ResizeSettings& settings, const core::Picture& source,
                                 core::ResultSink& sink);

  bool isRunning() const { return running_; }
  const Outcome& lastOutcome() const { return outcome_; }

 private:
  QString wait_window_program_;
  QWidget* window_;
  Job job_;
  std::unique_ptr<platform::MessageEndpoint> endpoint_;
  // The handle the current run's wait window reported; set by the endpoint's
  // handler at the run's event-processing points.
  platform::WindowHandle reported_handle_ = 0;
  bool running_ = false;
  Outcome outcome_;
};

}  // namespace orvane::ui
