// Form1 of Pendrel.
#include "form1.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <stdexcept>

#include "pendrel_startup.h"
#include "platform/wait_window_protocol.h"

namespace orvane::waitwindow {

// Builds a fixed-size window whose animation starts when it is shown and stops when it closes.
// Showing loads the clip and then plays it; a WM_QUIT message goes from the endpoint through
// WndProc() to close(), whose close event stops the play. The endpoint is created last, since its
// callbacks use the form, and a runtime_error there leaves a window without one.
TForm1::TForm1(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      Shape1(new TShape(this)),
      Label1(new QLabel(this)),
      Animate1(new platform::AnimationPlayer(this)) {
  setWindowTitle(QStringLiteral("Form1"));
  setWindowOpacity(200.0 / 255.0);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(kClientSize);
  move(kDesignedPosition);

  Shape1->setGeometry(0, 0, kClientSize.width(), kClientSize.height());
  Shape1->SetBrushColor(QColor(240, 240, 240));
  Shape1->SetPenColor(Qt::black);

  Label1->setGeometry(72, 16, 206, 31);
  Label1->setText(QStringLiteral("Now Processing..."));
  QFont labelFont(QStringLiteral("Times New Roman"));
  labelFont.setPixelSize(27);
  labelFont.setBold(true);
  Label1->setFont(labelFont);
  QPalette labelPalette = Label1->palette();
  labelPalette.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
  Label1->setPalette(labelPalette);

  Animate1->setGeometry(8, 8, 48, 48);

  try {
    FEndpoint = new platform::MessageEndpoint(
        [this](std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
          return WndProc(msg, wParam, lParam);
        },
        [this] {
          // Adding the width gives an exclusive edge: x = 10 and width 300 give 310, where
          // QRect::right() would give 309.
          QRect g = frameGeometry();
          return platform::WindowRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
        },
        this);
  } catch (const std::runtime_error&) {
    FEndpoint = nullptr;
  }
}

TForm1::~TForm1() {
  // Remove the endpoint while the form is still whole: its rectangle source reads the form.
  delete FEndpoint;
}

platform::WindowHandle TForm1::Handle() const { return FEndpoint ? FEndpoint->Handle() : 0; }

void TForm1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // The window takes no input: Escape must not end it behind the caller's back.
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own handler would turn Escape into reject().
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm1::FormShow() {
  // The clip is loaded before play() because the range needs its frame count.
  Animate1->setResourceName(QStringLiteral("Loading"));
  Animate1->play(1, Animate1->frameCount(), 0);
}

void TForm1::FormClose() { Animate1->stop(); }

// Messages other than WM_QUIT are ignored, and the result is 0 either way.
std::intptr_t TForm1::WndProc(std::uint32_t msg, std::uintptr_t, std::intptr_t) {
  if (msg == platform::WM_QUIT) WMQuit();
  return 0;
}

void TForm1::WMQuit() { close(); }

}  // namespace orvane::waitwindow
