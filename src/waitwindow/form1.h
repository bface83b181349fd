// Form1, Pendrel's "Now Processing..." window: borderless, slightly transparent, a light grey
// face with a looping busy animation. It receives one message, the close request.
#pragma once

#include <QDialog>
#include <QLabel>
#include <cstdint>

#include "platform/animation_player.h"
#include "platform/window_messages.h"
#include "shape.h"

namespace orvane::waitwindow {

class TForm1 : public QDialog {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The window handle other processes use to reach this window; 0 when no message endpoint
  // could be made (the window then still shows, it just cannot be closed politely).
  platform::WindowHandle Handle() const;

  TShape* Shape1;
  QLabel* Label1;
  platform::AnimationPlayer* Animate1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  std::intptr_t WndProc(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
  void WMQuit();

  platform::MessageEndpoint* FEndpoint = nullptr;
};

}  // namespace orvane::waitwindow
