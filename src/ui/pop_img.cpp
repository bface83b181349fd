/*
 * Shows a picture in a frameless popup and fades it away again. The constructor loads the frame,
 * gives the window its size and places the picture area inside it, and then FormCreate() cuts the
 * window to the frame's shape. ShowAt() hands over the picture, which is fitted anew at each
 * paint, and FadeOut() leaves the window hidden but opaque again for the next showing.
 */
#include "pop_img.h"

#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include "controls/system_colors.h"
#include "error_box.h"
#include "form_rgn.h"
#include "platform/fonts.h"
#include "widget_util.h"

namespace orvane::ui {

TFitImage::TFitImage(QWidget* parent) : QWidget(parent) {}

void TFitImage::SetPicture(const QImage& picture) {
  FPicture = picture;
  update();
}

QRect TFitImage::PictureRect() const {
  if (FPicture.isNull()) return QRect();
  QSize size = FPicture.size();
  // An 800 x 600 picture in a 200 x 200 area becomes 200 x 150, drawn at (0, 25). A smaller one is
  // centred at its own size, not enlarged.
  if (size.width() > width() || size.height() > height())
    size = size.scaled(this->size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TFitImage::paintEvent(QPaintEvent*) {
  if (FPicture.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(PictureRect(), FPicture);
}

bool WindowOpacitySupported() {
  const QString platform = QGuiApplication::platformName();
  return platform == "xcb" || platform.startsWith("wayland");
}

TPopImg::TPopImg(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName("PopImg");
  setWindowTitle("PopImg");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(platform::DesignFont("Tahoma", 11));

  FormRgn1 = Named(new TFormRgn(this), "FormRgn1");
  FormRgn1->SetPicture(QImage(":/images/popup_frame.png"));
  FormRgn1->SetTransparentColor(core::RGB(255, 255, 255));
  FormRgn1->move(0, 0);
  setFixedSize(FormRgn1->size());

  Image1 = Named(new TFitImage(this), "Image1");
  Image1->setGeometry(kMargin, kTopMargin, width() - 2 * kMargin, height() - kTopMargin - kMargin);
  Image1->raise();
  FormCreate();
}

void TPopImg::FormCreate() {
  Guarded(nullptr, [this] {
    const QImage& frame = FormRgn1->Picture();
    // Without a frame there is no corner pixel to read, and the white set by the constructor
    // stays.
    if (!frame.isNull())
      FormRgn1->SetTransparentColor(controls::FromQColor(frame.pixelColor(0, 0)));
    FormRgn1->BuildRegion();
    FormRgn1->ApplyRegion();
  });
}

void TPopImg::ShowAt(QPoint pos, const QImage& picture) {
  move(pos);
  Image1->SetPicture(picture);
  // show() does nothing on a window that is already visible, so the popup is hidden first and
  // comes up afresh.
  hide();
  setWindowOpacity(1.0);
  show();
  raise();
}

void TPopImg::FadeOut() {
  if (WindowOpacitySupported() && isVisible()) {
    // 256 steps of about a millisecond; the window system shows each one as
    // it comes, without our event loop.
    for (int opacity = 255; opacity >= 0; --opacity) {
      // The sleep blocks the calling thread: FadeOut() returns after a quarter of a second or
      // more.
      setWindowOpacity(opacity / 255.0);
      QThread::msleep(1);
    }
  }
  hide();
  setWindowOpacity(1.0);
}

}  // namespace orvane::ui
