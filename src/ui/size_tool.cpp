// The size tool's zoom and aspect-locked pixel rules.
#include "size_tool.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "controls/close_cross.h"
#include "controls/shaping_frame.h"
#include "controls/spin_edit.h"
#include "error_box.h"
#include "object_names.h"
#include "window_parts.h"

namespace orvane::ui {
namespace {

// Round half to even in extended precision; values beyond an int count as
// above (or below) the range and are pulled to its end.
int RoundToInt(long double v) {
  if (std::isnan(v)) return 0;
  const long double r = std::nearbyintl(v);
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// The shortest general form with up to 15 significant digits: 100, 123.4, 0.1.
QString GeneralText(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  return QString::fromLatin1(buffer);
}

// A decimal number as the user may type it; false for anything else.
bool ParseDecimal(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!(c.isDigit() || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  bool ok = false;
  value = QLocale::c().toDouble(t, &ok);
  return ok && std::isfinite(value);
}

// The zoom slider's range, in tenths of a percent.
constexpr int kZoomMax = 3000;
constexpr int kZoomActualSize = 1000;

}  // namespace

SizeTool::SizeTool(std::function<QSize()> source_size, std::function<QSize()> destination_size)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      source_size_(std::move(source_size)),
      destination_size_(std::move(destination_size)) {
  frame_ = SetUpShapedWindow(this, names::kSizeTool, tr("サイズの詳細設定"), "size_tool_frame.png");

  tabs_ = Named(new QTabWidget(this), names::kSizeToolTabs);
  tabs_->setGeometry(9, 41, 313, 86);
  tabs_->setUsesScrollButtons(false);

  zoom_tab_ = Named(new QWidget(), names::kZoomTab);
  zoom_slider_ = Named(new QSlider(Qt::Horizontal, zoom_tab_), names::kZoomSlider);
  zoom_slider_->setGeometry(3, 11, 174, 30);
  zoom_slider_->setRange(0, kZoomMax);
  zoom_slider_->setTickInterval(100);
  zoom_slider_->setTickPosition(QSlider::TicksBelow);
  zoom_slider_->setValue(kZoomActualSize);
  zoom_text_ = Named(new QLineEdit(zoom_tab_), names::kZoomText);
  zoom_text_->setGeometry(175, 13, 58, 21);
  Named(new QLabel("%", zoom_tab_), names::kZoomPercentLabel)->move(239, 20);
  zoom_actual_size_ = Named(new QPushButton(tr("原寸"), zoom_tab_), names::kZoomActualSize);
  zoom_actual_size_->setGeometry(256, 12, 41, 29);

  pixel_tab_ = Named(new QWidget(), names::kPixelTab);
  auto* width_label = Named(new QLabel(tr("横"), pixel_tab_), names::kPixelWidthLabel);
  width_label->move(16, 7);
  width_box_ = Named(new controls::SpinEdit(pixel_tab_), names::kPixelWidth);
  width_label->setBuddy(width_box_);  // which names the box for screen readers
  width_box_->setGeometry(34, 3, 78, 22);
  Named(new QLabel(tr("ピクセル"), pixel_tab_), names::kPixelWidthUnit)->move(118, 6);
  auto* height_label = Named(new QLabel(tr("縦"), pixel_tab_), names::kPixelHeightLabel);
  height_label->move(16, 35);
  height_box_ = Named(new controls::SpinEdit(pixel_tab_), names::kPixelHeight);
  height_label->setBuddy(height_box_);
  height_box_->setGeometry(34, 31, 78, 22);
  Named(new QLabel(tr("ピクセル"), pixel_tab_), names::kPixelHeightUnit)->move(118, 34);
  pixels_actual_size_ = Named(new QPushButton(tr("原寸"), pixel_tab_), names::kPixelsActualSize);
  pixels_actual_size_->setGeometry(256, 12, 41, 29);

  tabs_->addTab(zoom_tab_, QIcon(":/images/tab_percent.png"), tr("ズーム指定"));
  // The zoom's slider and box are named after their tab.
  zoom_slider_->setAccessibleName(tabs_->tabText(0));
  zoom_text_->setAccessibleName(tabs_->tabText(0));
  tabs_->addTab(pixel_tab_, QIcon(":/images/tab_pixels.png"), tr("ピクセル指定"));
  tabs_->setCurrentWidget(pixel_tab_);

  close_cross_ = Named(new controls::CloseCross(this), names::kSizeToolClose);
  close_cross_->setGeometry(308, 25, 17, 17);

  connect(zoom_slider_, &QSlider::valueChanged, this, [this] { zoomChanged(true); });
  connect(zoom_actual_size_, &QPushButton::clicked, this, [this] { zoomToActualSize(); });
  connect(pixels_actual_size_, &QPushButton::clicked, this, [this] { pixelsToActualSize(); });
  connect(close_cross_, &QAbstractButton::clicked, this, &SizeTool::closeRequested);
  connect(width_box_, &controls::SpinEdit::edited, this, [this] {
    const QSize source = source_size_();
    lockAspect(width_box_, height_box_, source.width(), source.height());
  });
  connect(height_box_, &controls::SpinEdit::edited, this, [this] {
    const QSize source = source_size_();
    lockAspect(height_box_, width_box_, source.height(), source.width());
  });
  zoom_text_->installEventFilter(this);
  pixel_tab_->installEventFilter(this);

  setWindowOpacity(220 / 255.0);
  shapeFromFrame();
}

void SizeTool::shapeFromFrame() {
  Guarded(nullptr, [this] {
    frame_->setTransparentColor(core::RGB(255, 255, 255));
    frame_->buildRegion();
    frame_->applyRegion();
    zoomChanged(false);
    updating_ = false;
  });
}

void SizeTool::placeAt(QPoint anchor) { move(anchor.x() - 12, anchor.y() + 15); }

void SizeTool::zoomChanged(bool by_user) {
  const double percent = zoom_slider_->value() / 10.0;
  zoom_text_->setText(GeneralText(percent));
  if (!by_user) return;
  const QSize source = source_size_();
  emit sizeChosen(RoundToInt(static_cast<long double>(source.width()) * percent / 100),
                  RoundToInt(static_cast<long double>(source.height()) * percent / 100));
}

void SizeTool::zoomTextEntered() {
  double percent = 0;
  if (!ParseDecimal(zoom_text_->text(), percent)) percent = 100;
  // An unchanged position reports nothing, so the typed text then stays.
  zoom_slider_->setValue(
      std::clamp(RoundToInt(static_cast<long double>(percent) * 10), 0, kZoomMax));
}

void SizeTool::zoomToActualSize() {
  // The sizes follow even when the zoom already stood at 100 %.
  zoom_slider_->blockSignals(true);
  zoom_slider_->setValue(kZoomActualSize);
  zoom_slider_->blockSignals(false);
  zoomChanged(true);
}

void SizeTool::pixelTabShown() {
  // The boxes show the destination size as it stands. Under the updating
  // flag, so that showing them does not lock one box to the source's aspect
  // and hand a size the user never chose back to the window.
  const FlagScope updating(updating_);
  width_box_->setClampedValue(destination_size_().width());
  height_box_->setClampedValue(destination_size_().height());
}

void SizeTool::lockAspect(controls::SpinEdit* self, controls::SpinEdit* other, int self_size,
                          int other_size) {
  if (updating_) return;
  bool locked = false;
  {
    const FlagScope updating(updating_);
    if (!controls::ClearEmptySpin(self)) {
      const double r =
          static_cast<double>(static_cast<long double>(other_size) / (self_size + 1e-100L));
      if (r > 1e10 || !(r > 0)) {
        self->setClampedValue(1);
        other->setClampedValue(1);
      } else {
        other->setClampedValue(RoundToInt(self->readValue() * static_cast<long double>(r)));
        const QSize source = source_size_();
        const long double zoom =
            self == width_box_
                ? static_cast<long double>(other->readValue()) / source.height() * 1000
                : static_cast<long double>(other->readValue()) / source.width() * 1000;
        zoom_slider_->setValue(std::clamp(RoundToInt(zoom), 0, kZoomMax));
        locked = true;
      }
    }
  }
  if (locked) emit sizeChosen(width_box_->readValue(), height_box_->readValue());
}

void SizeTool::pixelsToActualSize() {
  {
    const FlagScope updating(updating_);
    const QSize source = source_size_();
    width_box_->setClampedValue(source.width());
    height_box_->setClampedValue(source.height());
  }
  emit sizeChosen(width_box_->readValue(), height_box_->readValue());
}

void SizeTool::keyPressEvent(QKeyEvent* event) {
  // A floating tool closes with Escape as a dialog does; the boxes and the
  // slider leave the key to their window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit closeRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool SizeTool::eventFilter(QObject* watched, QEvent* event) {
  if (watched == zoom_text_) {
    if (event->type() == QEvent::FocusOut) {
      Guarded(this, [this] { zoomTextEntered(); });
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Guarded(this, [this] { zoomTextEntered(); });
        return true;
      }
    }
  } else if (watched == pixel_tab_ && event->type() == QEvent::Show) {
    Guarded(this, [this] { pixelTabShown(); });
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvane::ui
