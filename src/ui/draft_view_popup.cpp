// The Draft View popup's shape, placement and fade.
#include "draft_view_popup.h"

#include <QGuiApplication>

#include "controls/fit_image.h"
#include "controls/shaping_frame.h"
#include "controls/system_colors.h"
#include "error_box.h"
#include "object_names.h"
#include "platform/display_session.h"
#include "window_parts.h"

namespace orvane::ui {

bool WindowOpacitySupported() {
  const QString platform = QGuiApplication::platformName();
  return platform == "xcb" || platform.startsWith("wayland");
}

DraftViewPopup::DraftViewPopup(bool fades, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      fades_(fades) {
  frame_ = SetUpShapedWindow(this, names::kDraftView, tr("ドラフト表示"), "popup_frame.png");
  frame_->setTransparentColor(core::RGB(255, 255, 255));

  picture_area_ = Named(new controls::FitImage(this), names::kDraftViewPicture);
  picture_area_->setGeometry(kMargin, kTopMargin, width() - 2 * kMargin,
                             height() - kTopMargin - kMargin);
  picture_area_->raise();
  fade_timer_.setTimerType(Qt::PreciseTimer);
  fade_timer_.setInterval(1);
  connect(&fade_timer_, &QTimer::timeout, this, &DraftViewPopup::stepFade);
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
  fade_timer_.stop();
  fade_level_ = -1;
  move(pos);
  picture_area_->setPicture(picture);
  hide();
  setWindowOpacity(1.0);
  show();
  raise();
}

void DraftViewPopup::fadeOut() {
  if (!fades_ || !isVisible()) {
    hide();
    return;
  }
  if (fade_level_ >= 0) return;  // already fading
  fade_level_ = 255;
  setWindowOpacity(1.0);
  platform::FlushWindowSystem();
  fade_timer_.start();
}

void DraftViewPopup::stepFade() {
  // One step a tick, so that the window goes on meanwhile; each step is sent
  // to the window system as it is made, or the steps would wait for the event
  // loop's next read from the server and arrive there in one burst, which a
  // compositor shows as no fade at all.
  --fade_level_;
  if (fade_level_ >= 0) {
    setWindowOpacity(fade_level_ / 255.0);
    platform::FlushWindowSystem();
    return;
  }
  fade_timer_.stop();
  hide();
  setWindowOpacity(1.0);
}

}  // namespace orvane::ui
