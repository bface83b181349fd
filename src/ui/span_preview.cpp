// The span preview is one picture drawn when the dialog opens; the dialog then sits idle.
#include "span_preview.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "controls/image_view.h"
#include "core/span.h"

namespace orvane::ui {
namespace {

// Room around the layout, so that the outermost outlines are not cut by the widget's edge.
constexpr int kMargin = 6;

}  // namespace

QString SpanPreview::accessibleNameFor(int monitors) {
  return tr("%1 台のモニターに広げた壁紙のプレビュー").arg(monitors);
}

// Works in three passes: the bounds of all screens on the desktop, one rectangle per screen in
// places_, then one picture painted from those rectangles. Screens and parts are paired by index.
// Two 1920 x 1080 monitors side by side span 3840 x 1080; the factor is min(640/3840, 360/1080) =
// 1/6, which gives 320 x 180 rectangles at x = 6 and x = 326 in a widget of 652 x 192.
SpanPreview::SpanPreview(const std::vector<wallpaper::Screen>& screens,
                         const std::vector<core::Bitmap>& parts, QWidget* parent)
    : QLabel(parent) {
  setObjectName(kSpanPreviewName);
  // Starting from the opposite extremes lets the first screen set all four edges, negative
  // coordinates included. The sums are widened first, so x + width cannot overflow an int.
  long long left = std::numeric_limits<long long>::max();
  long long top = left;
  long long right = std::numeric_limits<long long>::min();
  long long bottom = right;
  for (const wallpaper::Screen& screen : screens) {
    left = std::min<long long>(left, screen.x);
    top = std::min<long long>(top, screen.y);
    right = std::max<long long>(right, (long long)screen.x + screen.width);
    bottom = std::max<long long>(bottom, (long long)screen.y + screen.height);
  }
  // Without screens the edges still hold their extremes and right - left would overflow, so
  // emptiness is tested first. The lower bound of 1 keeps the divisions below defined for screens
  // of no size.
  const double span_width = screens.empty() ? 1 : double(std::max(1LL, right - left));
  const double span_height = screens.empty() ? 1 : double(std::max(1LL, bottom - top));
  const double factor = std::min(kFitWidth / span_width, kFitHeight / span_height);
  // Both edges of every monitor are rounded on their own, so neighbours that touch on the
  // desktop touch in the preview too.
  const auto scaled = [&](double desktop, long long origin) {
    return kMargin + int(std::lround((desktop - double(origin)) * factor));
  };
  for (const wallpaper::Screen& screen : screens) {
    const int x0 = scaled(screen.x, left);
    const int y0 = scaled(screen.y, top);
    const int x1 = scaled(double(screen.x) + screen.width, left);
    const int y1 = scaled(double(screen.y) + screen.height, top);
    // A tiny monitor can round to nothing; one pixel each way keeps its rectangle valid.
    places_.emplace_back(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
  }
  const QSize size(int(std::lround(span_width * factor)) + 2 * kMargin,
                   int(std::lround(span_height * factor)) + 2 * kMargin);

  const qreal ratio = qApp->devicePixelRatio();
  // The image is sized in device pixels, while painting stays in widget coordinates: at a ratio of
  // 2, 652 x 192 becomes 1304 x 384. The ratio must be set before the painter starts, which takes
  // its scale from it.
  QImage picture(size * ratio, QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  picture.fill(palette().color(QPalette::Window));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QStringList labels;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const QRect place = places_[i];
    // A screen whose part is missing or empty still gets its outline and label.
    if (i < parts.size() && !parts[i].Empty()) {
      const QImage part = controls::BitmapToImage(parts[i]).scaled(
          place.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(place, part);
    }
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen of width 1 reaches one unit past the right and bottom of the rectangle it draws, so
    // the rectangle is shrunk to keep the outline inside its own monitor.
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    // The label sits in the monitor's top-left corner on a plate of its own, readable over any
    // picture.
    const QString label = QString::fromStdString(screens[i].label);
    labels << label;
    const QFontMetrics metrics = painter.fontMetrics();
    // Clipped to the inside of the outline, so a long label cannot run into the neighbouring
    // monitor.
    const QRect text = QRect(place.left() + 2, place.top() + 2,
                             metrics.horizontalAdvance(label) + 6, metrics.height() + 2)
                           .intersected(place.adjusted(1, 1, -1, -1));
    painter.fillRect(text, palette().color(QPalette::Window));
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, label);
  }
  painter.end();
  setPixmap(QPixmap::fromImage(picture));
  setFixedSize(size);
  setAccessibleName(accessibleNameFor(int(screens.size())));
  // The labels exist only as painted pixels, so assistive tools get them here as text.
  setAccessibleDescription(labels.join(", "));
}

QString SpanPreviewDialog::titleText() { return tr("壁紙のプレビュー"); }
// The caption of the Ok button; it sets nothing itself.
QString SpanPreviewDialog::setText() { return tr("設定"); }
QString SpanPreviewDialog::cancelText() { return tr("キャンセル"); }
QString SpanPreviewDialog::bezelText() { return tr("モニターの枠 (mm)"); }

SpanPreviewDialog::SpanPreviewDialog(const std::vector<wallpaper::Screen>& screens,
                                     std::vector<core::Bitmap> parts, double bezel_mm,
                                     MakeParts remake, QWidget* parent)
    : QDialog(parent),
      screens_(screens),
      parts_(std::move(parts)),
      bezel_mm_(bezel_mm),
      remake_(std::move(remake)) {
  setObjectName(kSpanPreviewDialogName);
  setWindowTitle(titleText());
  setAccessibleName(titleText());
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  preview_ = new SpanPreview(screens_, parts_, this);
  layout->addWidget(preview_, 0, Qt::AlignCenter);

  problem_ = new QLabel(this);
  problem_->setObjectName(kSpanProblemName);
  problem_->setWordWrap(true);
  problem_->hide();
  layout->addWidget(problem_);

  // The frames between monitors, as much as --bezel takes; tenths of a millimetre are as fine as
  // the pixels of the densest monitors.
  bezel_ = new QDoubleSpinBox(this);
  bezel_->setObjectName(kSpanBezelName);
  // Range and decimals come before the value, because setValue clamps and rounds to whatever holds
  // at that moment.
  bezel_->setRange(0, core::kMaxBezelMm);
  bezel_->setDecimals(1);
  bezel_->setValue(bezel_mm_);
  // Typing 12.5 then remakes the parts once, when the entry is finished, and not after each key.
  bezel_->setKeyboardTracking(false);
  bezel_->setAccessibleName(bezelText());
  auto* form = new QFormLayout;
  form->addRow(bezelText(), bezel_);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  set_ = buttons->button(QDialogButtonBox::Ok);
  set_->setText(setText());
  buttons->button(QDialogButtonBox::Cancel)->setText(cancelText());
  layout->addWidget(buttons);
  // The dialog follows its layout's size, so it grows and shrinks as the problem line comes and
  // goes.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the first setValue, so that opening the dialog does not remake the parts it
  // was given.
  connect(bezel_, &QDoubleSpinBox::valueChanged, this, [this] { remakeParts(); });
}

void SpanPreviewDialog::remakeParts() {
  const double bezel_mm = bezel_->value();
  // Filled apart from parts_, so a failure leaves the last good parts, their bezel and their
  // preview in place.
  std::vector<core::Bitmap> parts;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    parts = remake_(bezel_mm);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    problem_->setText(QString::fromUtf8(e.what()));
    problem_->show();
    set_->setEnabled(false);
    return;
  }
  problem_->hide();
  set_->setEnabled(true);
  // Parts and bezel change together; bezelMm() and parts() must describe the same spread.
  parts_ = std::move(parts);
  bezel_mm_ = bezel_mm;
  // A SpanPreview paints only in its constructor, so new parts need a new widget.
  auto* preview = new SpanPreview(screens_, parts_, this);
  layout()->replaceWidget(preview_, preview);
  // Out of the layout, the old preview is still a child of the dialog and would stay visible if
  // not deleted.
  delete preview_;
  preview_ = preview;
}

}  // namespace orvane::ui
