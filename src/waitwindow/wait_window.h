// WaitWindow, Pendrel's "Now Processing..." window: borderless, slightly transparent, a light
// grey face with a looping busy animation. It takes no input and answers one message, the
// caller's request to close it. Its parts carry the design's names as object names ("Form1",
// "Shape1", "Label1", "Animate1"), which is how tests and scripts find them.
#pragma once

#include <QDialog>
#include <QLabel>
#include <cstdint>

#include "animation_player.h"
#include "bordered_rect.h"
#include "platform/window_messages.h"

namespace orvane::waitwindow {

class WaitWindow : public QDialog {
  Q_OBJECT

 public:
  // A hidden window at the designed position; its message endpoint exists from here on.
  explicit WaitWindow(QWidget* parent = nullptr);
  ~WaitWindow() override;

  // The window handle other processes use to reach this window; 0 when no message endpoint
  // could be made (the window then still shows, it just cannot be closed politely).
  platform::WindowHandle messageHandle() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void startAnimation();
  void stopAnimation();
  // Runs on the UI thread for every message that reaches the endpoint; the result goes back to
  // a caller that sent rather than posted.
  std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);
  void closeOnQuitMessage();

  BorderedRect* face_;
  QLabel* caption_;
  AnimationPlayer* animation_;
  platform::MessageEndpoint* endpoint_ = nullptr;
};

}  // namespace orvane::waitwindow
