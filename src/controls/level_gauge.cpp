// The level gauge: a black-and-white mask of the bar and the peak line, ANDed
// with a bitmap of the three zone colours, then framed. The arithmetic on
// fractions runs in long double (the 80-bit extended type) and rounds halves
// to even, so the rows match the rules exactly.
#include "level_gauge.h"

#include <QAccessible>
#include <QPainter>
#include <cmath>
#include <limits>

#include "accessible_interfaces.h"

namespace orvane::controls {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

QRgb ToRgb(core::Color color) {
  const core::Color rgb = core::ColorToRGB(color);
  return qRgb(core::GetRValue(rgb), core::GetGValue(rgb), core::GetBValue(rgb));
}

// Differences of 32-bit values wrap around as 32-bit integers do, without
// undefined behaviour.
std::int32_t Difference(std::int32_t a, std::int32_t b) {
  return std::int32_t(std::uint32_t(a) - std::uint32_t(b));
}

// A rounded value as a row number; values beyond int lie off the bitmap
// anyway, and a NaN (from a NaN zone boundary) is treated as the bottom edge.
int ToRow(long double rounded, int bottom) {
  if (std::isnan(rounded)) return bottom;
  constexpr long double kLow = std::numeric_limits<int>::min();
  constexpr long double kHigh = std::numeric_limits<int>::max();
  if (rounded <= kLow) return std::numeric_limits<int>::min();
  if (rounded >= kHigh) return std::numeric_limits<int>::max();
  return int(rounded);
}

void FillRows(QImage& image, int top, int bottom, QRgb color) {
  top = std::max(top, 0);
  bottom = std::min(bottom, image.height());
  for (int y = top; y < bottom; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line, line + image.width(), color);
  }
}

}  // namespace

LevelGauge::LevelGauge(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  peak_timer_.setInterval(1);
  peak_timer_.setSingleShot(false);
  connect(&peak_timer_, &QTimer::timeout, this, &LevelGauge::peakTimerTick);
  InstallAccessibleInterfaces();
}

void LevelGauge::setZoneAB(double value) {
  zone_ab_ = value;
  repaint();
}

void LevelGauge::setZoneBC(double value) {
  zone_bc_ = value;
  repaint();
}

void LevelGauge::setMaxValue(std::int32_t value) {
  max_value_ = value;
  repaint();
}

void LevelGauge::setMinValue(std::int32_t value) {
  min_value_ = value;
  repaint();
}

void LevelGauge::setProgress(int value) {
  progress_ = value;
  repaint();
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent changed(this, value);
    QAccessible::updateAccessibility(&changed);
  }
}

double LevelGauge::percent() const {
  const std::int32_t range = Difference(max_value_, min_value_);
  // An empty range would divide by zero: show an empty gauge instead.
  if (range == 0) return 0.0;
  const long double level = Difference(progress_, min_value_);
  return double(level / range * 100.0L);
}

int LevelGauge::levelToY(double v) const {
  const int h = height();
  return ToRow(std::nearbyintl(static_cast<long double>(h) - v), h);
}

void LevelGauge::peakTimerTick() {
  ++peak_ticks_;
  if (peak_ticks_ >= peak_hold_time_ && peak_value_ > 0) {
    peak_value_ = 0.0;
    peak_ticks_ = 0;
    // Nothing is held any more: the timer sleeps until the next capture, so
    // an idle gauge does not wake the program a thousand times a second.
    peak_timer_.stop();
    repaint();
  }
}

bool LevelGauge::paint() {
  const int gauge_width = width();
  const int gauge_height = height();
  if (gauge_width <= 0 || gauge_height <= 0) return false;
  // Created once; a paint at the same size reuses both buffers.
  if (zone_bitmap_.size() != size()) zone_bitmap_ = QImage(size(), QImage::Format_RGB32);
  if (bar_bitmap_.size() != size()) bar_bitmap_ = QImage(size(), QImage::Format_RGB32);

  bar_bitmap_.fill(kBlack);

  // The bar: rows gauge_height - d .. gauge_height - 1 with a one-pixel black outline around a
  // white inside; a bar taller than the gauge loses its top outline.
  const double level = percent();
  const long double d = std::nearbyintl(static_cast<long double>(level) * gauge_height / 100.0L);
  if (d >= 1) {
    const int top = d > gauge_height ? -1 : gauge_height - int(d);
    for (int y = std::max(top, 0); y < gauge_height; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(bar_bitmap_.scanLine(y));
      const bool edge_row = y == top || y == gauge_height - 1;
      for (int x = 0; x < gauge_width; ++x) {
        line[x] = edge_row || x == 0 || x == gauge_width - 1 ? kBlack : kWhite;
      }
    }
  }

  if (peak_hold_) {
    if (level >= peak_threshold_ && level >= peak_value_) {
      peak_ticks_ = 0;
      peak_value_ = level;
      if (!peak_timer_.isActive()) peak_timer_.start();
    }
    if (peak_value_ > 0) {
      const int y = levelToY(double(static_cast<long double>(peak_value_) / 100.0L * gauge_height));
      if (y >= 0 && y < gauge_height) FillRows(bar_bitmap_, y, y + 1, kWhite);
    }
  }

  // Zone heights: divided, then multiplied, then rounded, then taken from gauge_height.
  const long double height_ab =
      std::nearbyintl(gauge_height * (static_cast<long double>(zone_ab_) / 100.0L));
  const long double height_bc =
      std::nearbyintl(gauge_height * (static_cast<long double>(zone_bc_) / 100.0L));
  const int y_ab = levelToY(double(height_ab));
  const int y_bc = levelToY(double(height_bc));
  zone_bitmap_.fill(ToRgb(zone_a_color_));
  FillRows(zone_bitmap_, y_ab, gauge_height, ToRgb(zone_b_color_));
  FillRows(zone_bitmap_, y_bc, gauge_height, ToRgb(zone_c_color_));

  // White in the mask takes the zone colour, black stays black.
  for (int y = 0; y < gauge_height; ++y) {
    QRgb* bar = reinterpret_cast<QRgb*>(bar_bitmap_.scanLine(y));
    const QRgb* zone = reinterpret_cast<const QRgb*>(zone_bitmap_.constScanLine(y));
    for (int x = 0; x < gauge_width; ++x) bar[x] &= zone[x];
  }

  // The frame's bottom edge would lie one row below the bitmap, so only the
  // left column, the top row and the right column are drawn.
  FillRows(bar_bitmap_, 0, 1, kBlack);
  for (int y = 0; y < gauge_height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(bar_bitmap_.scanLine(y));
    line[0] = kBlack;
    line[gauge_width - 1] = kBlack;
  }
  return true;
}

void LevelGauge::paintEvent(QPaintEvent*) {
  if (paint()) QPainter(this).drawImage(0, 0, bar_bitmap_);
}

QImage LevelGauge::renderToImage() {
  // A deep copy, so the caller's image never shares (and later detaches)
  // the buffer the next paint reuses.
  return paint() ? bar_bitmap_.copy() : QImage();
}

}  // namespace orvane::controls
