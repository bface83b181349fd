// The Draft View popup's shape, placement and fade.
#include "draft_view_popup.h"

#include <QGuiApplication>
#include <QThread>

#include "controls/fit_image.h"
#include "controls/shaping_frame.h"
#include "controls/system_colors.h"
#include "error_box.h"
#include "window_parts.h"

namespace orvane::ui {

bool WindowOpacitySupported() {
  const QString platform = QGuiApplication::platformName();
  return platform == "xcb" || platform.startsWith("wayland");
}

DraftViewPopup::DraftViewPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  frame_ = SetUpShapedWindow(this, "PopImg", "popup_frame.png");
  frame_->setTransparentColor(core::RGB(255, 255, 255));

  picture_area_ = Named(new controls::FitImage(this), "Image1");
  picture_area_->setGeometry(kMargin, kTopMargin, width() - 2 * kMargin,
                             height() - kTopMargin - kMargin);
  picture_area_->raise();
  shapeFromFrame();
}

void DraftViewPopup::shapeFromFrame() {
  Guarded(nullptr, [this] {
    // The frame's surroundings have the colour of its top-left pixel.
    const QImage& picture = frame_->picture();
    if (!picture.isNull())
      frame_->setTransparentColor(controls::FromQColor(picture.pixelColor(0, 0)));
    frame_->buildRegion();
    frame_->applyRegion();
  });
}

void DraftViewPopup::showAt(QPoint pos, const QImage& picture) {
  move(pos);
  picture_area_->setPicture(picture);
  hide();
  setWindowOpacity(1.0);
  show();
  raise();
}

void DraftViewPopup::fadeOut() {
  if (WindowOpacitySupported() && isVisible()) {
    // 256 steps of about a millisecond.
    for (int opacity = 255; opacity >= 0; --opacity) {
      setWindowOpacity(opacity / 255.0);
      QThread::msleep(1);
    }
  }
  hide();
  setWindowOpacity(1.0);
}

}  // namespace orvane::ui
