// The wait window's layout and its life: the animation runs while the window shows, and the
// quit message closes it, which ends Pendrel's event loop.
#include "wait_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <stdexcept>

#include "pendrel_startup.h"
#include "platform/wait_window_protocol.h"

namespace orvane::waitwindow {

WaitWindow::WaitWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      face_(new BorderedRect(this)),
      caption_(new QLabel(this)),
      animation_(new AnimationPlayer(this)) {
  setObjectName(QStringLiteral("Form1"));
  // The window has no frame to show a title, but task bars and window lists show it by this one.
  // It says what the window is in the words of its caption, and stays ASCII so that the plain
  // WM_NAME property carries it unchanged.
  setWindowTitle(QStringLiteral("Now Processing - Orvane"));
  setWindowOpacity(200.0 / 255.0);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(kClientSize);
  move(kDesignedPosition);

  face_->setObjectName(QStringLiteral("Shape1"));
  face_->setGeometry(0, 0, kClientSize.width(), kClientSize.height());
  face_->setFillColor(QColor(240, 240, 240));
  face_->setBorderColor(Qt::black);

  caption_->setObjectName(QStringLiteral("Label1"));
  caption_->setGeometry(72, 16, 206, 31);
  caption_->setText(QStringLiteral("Now Processing..."));
  QFont caption_font(QStringLiteral("Times New Roman"));
  caption_font.setPixelSize(27);
  caption_font.setBold(true);
  caption_->setFont(caption_font);
  QPalette caption_palette = caption_->palette();
  caption_palette.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  caption_->setPalette(caption_palette);

  animation_->setObjectName(QStringLiteral("Animate1"));
  animation_->setGeometry(8, 8, 48, 48);

  try {
    endpoint_ = new platform::MessageEndpoint(
        [this](std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
          return handleMessage(msg, wparam, lparam);
        },
        [this] {
          QRect g = frameGeometry();
          return platform::WindowRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
        },
        this);
  } catch (const std::runtime_error&) {
    endpoint_ = nullptr;
  }
}

WaitWindow::~WaitWindow() {
  // Remove the endpoint while the window is still whole: its rectangle source reads the window.
  delete endpoint_;
}

platform::WindowHandle WaitWindow::messageHandle() const {
  return endpoint_ ? endpoint_->Handle() : 0;
}

void WaitWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  startAnimation();
}

void WaitWindow::closeEvent(QCloseEvent* event) {
  stopAnimation();
  QDialog::closeEvent(event);
}

void WaitWindow::keyPressEvent(QKeyEvent* event) {
  // The window takes no input: Escape must not end it behind the caller's back.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void WaitWindow::startAnimation() {
  animation_->setResourceName(QStringLiteral("Loading"));
  animation_->play(1, animation_->frameCount(), 0);
}

void WaitWindow::stopAnimation() { animation_->stop(); }

std::intptr_t WaitWindow::handleMessage(std::uint32_t msg, std::uintptr_t, std::intptr_t) {
  if (msg == platform::WM_QUIT) closeOnQuitMessage();
  return 0;
}

void WaitWindow::closeOnQuitMessage() { close(); }

}  // namespace orvane::waitwindow
