// The run: launch, job, close, in the order the wait window's protocol needs.
#include "run_command.h"

#include <QApplication>
#include <QWidget>
#include <exception>

#include "platform/process.h"
#include "platform/wait_window_protocol.h"
#include "window_parts.h"

namespace orvane::ui {
namespace {

// How the wait window is asked to show (the desktop's "show normally").
constexpr std::uint16_t kShowNormally = 5;

}  // namespace

RunCommand::RunCommand(QString wait_window_program, QWidget* window, Job job)
    : QObject(window),
      wait_window_program_(std::move(wait_window_program)),
      window_(window),
      job_(std::move(job)) {}

RunCommand::~RunCommand() = default;

void RunCommand::openEndpoint() {
  endpoint_ = std::make_unique<platform::MessageEndpoint>(
      [this](std::uint32_t msg, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
        if (msg == platform::WM_WAITWINDOW_HANDLE)
          reported_handle_ = static_cast<platform::WindowHandle>(wparam);
        return 0;
      },
      [this] {
        const QRect r = window_->frameGeometry();
        return platform::WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
      },
      this);
}

platform::WindowHandle RunCommand::windowHandle() const {
  return endpoint_ ? endpoint_->Handle() : 0;
}

std::optional<std::string> RunCommand::run(const core::ResizeSettings& settings,
                                           const core::Picture& source, core::ResultSink& sink) {
  if (running_) return std::nullopt;
  const FlagScope running(running_);

  reported_handle_ = 0;
  // The wait window centres on the rectangle the endpoint answers with, which is only read
  // when asked to be: the window may have moved, or been framed, since the last run.
  if (endpoint_) endpoint_->UpdateWindowRect();
  const QString arguments = platform::kWaitWindowSwitch.toString() + " " +
                            QString::number(static_cast<std::uint32_t>(windowHandle())) + " /show";
  platform::ProcessHandle process =
      platform::LaunchProcess(wait_window_program_, arguments, kShowNormally);
  QCoreApplication::processEvents();

  std::optional<std::string> error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    job_(settings, source, sink);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unexpected error";
  }
  QApplication::restoreOverrideCursor();

  // The wait window's report, posted while the job ran, arrives here.
  QCoreApplication::processEvents();
  outcome_ = Outcome{};
  outcome_.launched = bool(process);
  outcome_.wait_window = reported_handle_;
  if (reported_handle_ != 0) {
    // A wait window that does not answer within the bounded wait is ended
    // below like one that never reported.
    outcome_.closed_by_message = platform::SendMessageTimeout(reported_handle_, platform::WM_QUIT,
                                                              0, 0, platform::kSendTimeout)
                                     .has_value();
  }
  if (outcome_.closed_by_message && process) {
    // The wait window ends its process as it closes; collect it here.
    outcome_.exit_code = platform::WaitForProcess(process, std::chrono::seconds(2));
  }
  if (!outcome_.closed_by_message && process) {
    platform::TerminateProcess(process, 0);
    outcome_.terminated = true;
  }
  process.Close();
  return error;
}

}  // namespace orvane::ui
