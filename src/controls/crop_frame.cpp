// The crop frame: its plan, its drawing, and what the pointer and the keys do to it.
#include "crop_frame.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>

#include "accessible_interfaces.h"
#include "image_view.h"

namespace orvane::controls {
namespace {

// The longer side of the drawing of a box's canvas, and its gap from the corner of the view.
constexpr double kDrawingSide = 120;
constexpr double kDrawingGap = 8;
// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

// A position as the keys leave it: whole steps stay whole, without a binary fraction's tail
// piling up one press after another.
double Tidy(double position) { return std::round(position * 1e6) / 1e6; }

QColor ToQColor(core::Color color) {
  return QColor(core::GetRValue(color), core::GetGValue(color), core::GetBValue(color));
}

}  // namespace

CropFrame::CropFrame(ImageView* view) : QWidget(view), view_(view) {
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(view->rect());
  view->installEventFilter(this);
  if (view->parentWidget()) view->parentWidget()->installEventFilter(this);
  setAccessibleName(tr("トリミング枠"));
  setAccessibleDescription(
      tr("矢印キーで移動（Shift で大きく）、+ と − でズーム、Home で中央に戻す"));
  InstallAccessibleInterfaces();
  hide();
}

void CropFrame::setJob(const core::ResizeSettings& settings, QSize picture) {
  settings_ = settings;
  picture_ = picture;
  replan();
}

void CropFrame::setCrop(Crop crop) {
  crop.x = std::clamp(crop.x, 0.0, 1.0);
  crop.y = std::clamp(crop.y, 0.0, 1.0);
  crop.zoom = std::clamp(crop.zoom, core::kMinZoom, core::kMaxZoom);
  if (crop == crop_) return;
  crop_ = crop;
  replan();
  emit cropChanged();
}

core::ResizeSettings CropFrame::applyTo(core::ResizeSettings settings) const {
  settings.position_x = crop_.x;
  settings.position_y = crop_.y;
  settings.zoom = crop_.zoom;
  settings.auto_position = false;
  return settings;
}

void CropFrame::bringIntoSight() {
  if (shows_ != Shows::KeptPart) return;
  for (QWidget* w = view_->parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area || area->widget() != view_) continue;
    // Its middle, with as much around it as the box has room for.
    const QRectF kept = keptPart();
    area->ensureVisible(int(kept.center().x()), int(kept.center().y()), int(kept.width() / 2),
                        int(kept.height() / 2));
    return;
  }
}

void CropFrame::replan() {
  plan_.reset();
  shows_ = Shows::Nothing;
  const bool placed =
      settings_.size_mode == core::SizeMode::Box || settings_.size_mode == core::SizeMode::SideCut;
  if (placed && !picture_.isEmpty()) {
    try {
      plan_ = core::PlanResize(applyTo(settings_), picture_.width(), picture_.height());
    } catch (const std::exception&) {
      // Settings that no run would take (an empty size box) place nothing; the run says why.
    }
  }
  if (plan_) {
    const bool margin =
        plan_->scaled_width < plan_->canvas_width || plan_->scaled_height < plan_->canvas_height;
    const bool cut =
        plan_->scaled_width > plan_->canvas_width || plan_->scaled_height > plan_->canvas_height;
    if (margin && !cut) {
      shows_ = Shows::Place;
    } else if (cut || settings_.size_mode == core::SizeMode::SideCut) {
      // A side-cut of the canvas's own shape cuts nothing until it is zoomed: the frame is the
      // whole picture then, and the wheel still zooms it.
      shows_ = Shows::KeptPart;
    }
  }
  setVisible(shows_ != Shows::Nothing);
  update();
  tellAssistiveTechnology();
}

QRectF CropFrame::keptPart() const {
  if (!plan_ || picture_.isEmpty()) return {};
  const double sx = double(plan_->scaled_width) / picture_.width();
  const double sy = double(plan_->scaled_height) / picture_.height();
  const QRectF part(-plan_->left / sx, -plan_->top / sy, plan_->canvas_width / sx,
                    plan_->canvas_height / sy);
  return part.intersected(QRectF(QPointF(0, 0), QSizeF(picture_)));
}

CropFrame::CanvasDrawing CropFrame::canvasDrawing() const {
  if (!plan_) return {};
  QRectF sight = visibleRegion().boundingRect();
  if (sight.isEmpty()) sight = rect();
  // Within the part in sight, however small the picture.
  const double side = std::max(
      std::min({kDrawingSide, sight.width() - 2 * kDrawingGap, sight.height() - 2 * kDrawingGap}),
      kDrawingGap);
  const double m = std::min(side / plan_->canvas_width, side / plan_->canvas_height);
  const QSizeF canvas(plan_->canvas_width * m, plan_->canvas_height * m);
  const QPointF corner(sight.right() + 1 - kDrawingGap - canvas.width(), sight.top() + kDrawingGap);
  CanvasDrawing drawing;
  drawing.canvas = QRectF(corner, canvas);
  drawing.picture = QRectF(corner + QPointF(plan_->left * m, plan_->top * m),
                           QSizeF(plan_->scaled_width * m, plan_->scaled_height * m));
  return drawing;
}

QRectF CropFrame::hitRect() const {
  switch (shows_) {
    case Shows::KeptPart:
      return keptPart();
    case Shows::Place:
      return canvasDrawing().canvas;
    case Shows::Nothing:
      break;
  }
  return {};
}

QPointF CropFrame::positionPerPixel() const {
  if (!plan_) return {};
  const int room_x = plan_->scaled_width - plan_->canvas_width;
  const int room_y = plan_->scaled_height - plan_->canvas_height;
  if (shows_ == Shows::KeptPart) {
    // A pixel of the picture is ratio pixels of the scaled picture, across which the part kept
    // moves room pixels from one end to the other.
    const double sx = double(plan_->scaled_width) / picture_.width();
    const double sy = double(plan_->scaled_height) / picture_.height();
    return {room_x > 0 ? sx / room_x : 0, room_y > 0 ? sy / room_y : 0};
  }
  if (shows_ == Shows::Place) {
    const CanvasDrawing drawing = canvasDrawing();
    const double m = drawing.canvas.width() / plan_->canvas_width;
    return {room_x < 0 ? 1 / (-room_x * m) : 0, room_y < 0 ? 1 / (-room_y * m) : 0};
  }
  return {};
}

void CropFrame::nudge(double dx, double dy) {
  const QPointF per_pixel = positionPerPixel();
  Crop crop = crop_;
  if (per_pixel.x() > 0) crop.x = Tidy(crop.x + dx);
  if (per_pixel.y() > 0) crop.y = Tidy(crop.y + dy);
  setCrop(crop);
}

bool CropFrame::zooms() const {
  return shows_ == Shows::KeptPart && settings_.size_mode == core::SizeMode::SideCut;
}

void CropFrame::zoomBy(int steps) {
  if (!zooms()) return;
  Crop crop = crop_;
  crop.zoom = std::clamp(crop.zoom + steps * kZoomStep, core::kMinZoom, core::kMaxZoom);
  // A zoom whose scaled picture the job would refuse is not taken: the frame stays where a run
  // can follow it.
  core::ResizeSettings zoomed = applyTo(settings_);
  zoomed.zoom = crop.zoom;
  try {
    core::PlanResize(zoomed, picture_.width(), picture_.height());
  } catch (const std::exception&) {
    return;
  }
  setCrop(crop);
}

QString CropFrame::valueText() const {
  const auto percent = [](double p) { return QString::number(std::lround(p * 100)); };
  QString text = tr("位置 %1 %、%2 %").arg(percent(crop_.x), percent(crop_.y));
  if (settings_.size_mode == core::SizeMode::SideCut)
    text += tr("、ズーム %1×").arg(QString::number(crop_.zoom, 'g', 3));
  return text;
}

void CropFrame::tellAssistiveTechnology() {
  if (!QAccessible::isActive()) return;
  QAccessibleValueChangeEvent changed(this, valueText());
  QAccessible::updateAccessibility(&changed);
}

void CropFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor focus = palette().color(QPalette::Highlight);
  if (shows_ == Shows::KeptPart) {
    const QRectF kept = keptPart();
    // What is cut away is shaded; the part kept is the picture as it is.
    const QColor shade(0, 0, 0, 128);
    const QRectF all = rect();
    painter.fillRect(QRectF(all.left(), all.top(), all.width(), kept.top() - all.top()), shade);
    painter.fillRect(
        QRectF(all.left(), kept.bottom(), all.width(), all.bottom() + 1 - kept.bottom()), shade);
    painter.fillRect(QRectF(all.left(), kept.top(), kept.left() - all.left(), kept.height()),
                     shade);
    painter.fillRect(
        QRectF(kept.right(), kept.top(), all.right() + 1 - kept.right(), kept.height()), shade);
    // Black and white together show on any picture.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(kept.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(kept.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
      painter.setPen(QPen(focus, 3));
      painter.drawRect(kept.adjusted(2.5, 2.5, -2.5, -2.5));
    }
    return;
  }
  if (shows_ != Shows::Place) return;
  const CanvasDrawing drawing = canvasDrawing();
  const QImage& picture = view_->image();
  if (!picture.isNull() && thumbnail_of_ != picture.cacheKey()) {
    thumbnail_ = picture.scaled(int(kDrawingSide), int(kDrawingSide), Qt::KeepAspectRatio,
                                Qt::SmoothTransformation);
    thumbnail_of_ = picture.cacheKey();
  }
  if (settings_.box_fill == core::BoxFill::Color || thumbnail_.isNull()) {
    painter.fillRect(drawing.canvas, ToQColor(settings_.box_color));
  } else {
    // Frosted glass: the picture itself, spread and pale.
    painter.drawImage(drawing.canvas, thumbnail_);
    painter.fillRect(drawing.canvas, QColor(255, 255, 255, 170));
  }
  if (!thumbnail_.isNull()) painter.drawImage(drawing.picture, thumbnail_);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(drawing.canvas.adjusted(-0.5, -0.5, 0.5, 0.5));
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawRect(drawing.picture.adjusted(0.5, 0.5, -0.5, -0.5));
  if (hasFocus()) {
    painter.setPen(QPen(focus, 3));
    painter.drawRect(drawing.canvas.adjusted(-3, -3, 3, 3));
  }
}

void CropFrame::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !hitRect().contains(event->position())) {
    event->ignore();
    return;
  }
  dragging_ = true;
  drag_from_ = event->position();
  drag_start_ = crop_;
}

void CropFrame::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    event->ignore();
    return;
  }
  const QPointF per_pixel = positionPerPixel();
  const QPointF moved = event->position() - drag_from_;
  Crop crop = crop_;
  if (per_pixel.x() > 0) crop.x = drag_start_.x + moved.x() * per_pixel.x();
  if (per_pixel.y() > 0) crop.y = drag_start_.y + moved.y() * per_pixel.y();
  setCrop(crop);
}

void CropFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  dragging_ = false;
}

void CropFrame::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !hitRect().contains(event->position())) {
    event->ignore();
    return;
  }
  dragging_ = false;
  centre();
}

void CropFrame::wheelEvent(QWheelEvent* event) {
  if (!zooms() || !hitRect().contains(event->position())) {
    event->ignore();
    return;
  }
  wheel_rest_ += event->angleDelta().y();
  const int steps = wheel_rest_ / kWheelNotch;
  wheel_rest_ -= steps * kWheelNotch;
  if (steps != 0) zoomBy(steps);
}

void CropFrame::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const double step = modifiers == Qt::ShiftModifier ? kLargeStep : kStep;
  const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
  switch (plain ? event->key() : 0) {
    case Qt::Key_Left:
      nudge(-step, 0);
      break;
    case Qt::Key_Right:
      nudge(step, 0);
      break;
    case Qt::Key_Up:
      nudge(0, -step);
      break;
    case Qt::Key_Down:
      nudge(0, step);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
      if (!zooms()) {
        QWidget::keyPressEvent(event);
        return;
      }
      zoomBy(event->key() == Qt::Key_Minus ? -1 : 1);
      break;
    case Qt::Key_Home:
      centre();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // What the keys move, the user should see move.
  bringIntoSight();
}

void CropFrame::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
    bringIntoSight();
  update();
}

void CropFrame::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

bool CropFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_) {
    if (event->type() == QEvent::Resize) setGeometry(view_->rect());
    // Scrolling moves the view and copies what was drawn; the drawing of a box's canvas keeps to
    // the corner of the part in sight, so it is drawn again there.
    if (event->type() == QEvent::Move && shows_ == Shows::Place) update();
    // The view goes into a scroll box after it is made: the box's own size is the part in sight.
    if (event->type() == QEvent::ParentChange && view_->parentWidget())
      view_->parentWidget()->installEventFilter(this);
  } else if (watched == view_->parentWidget() && event->type() == QEvent::Resize &&
             shows_ == Shows::Place) {
    update();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvane::controls
