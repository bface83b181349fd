// The level gauge: a black-and-white mask of the bar and the peak line, ANDed
// with a bitmap of the three zone colours, then framed. The arithmetic on
// fractions runs in long double (the 80-bit extended type) and rounds halves
// to even, so the rows match the rules exactly.
#include "music_gauge.h"

#include <QPainter>
#include <cmath>
#include <limits>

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

TMusicGauge::TMusicGauge(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  FPeakTimer.setInterval(1);
  FPeakTimer.setSingleShot(false);
  connect(&FPeakTimer, &QTimer::timeout, this, &TMusicGauge::PeakTimerTick);
  FPeakTimer.start();
}

void TMusicGauge::SetZoneAB(double value) {
  FZoneAB = value;
  repaint();
}

void TMusicGauge::SetZoneBC(double value) {
  FZoneBC = value;
  repaint();
}

void TMusicGauge::SetMaxValue(std::int32_t value) {
  FMaxValue = value;
  repaint();
}

void TMusicGauge::SetMinValue(std::int32_t value) {
  FMinValue = value;
  repaint();
}

void TMusicGauge::SetProgress(int value) {
  FProgress = value;
  repaint();
}

double TMusicGauge::Percent() const {
  const std::int32_t range = Difference(FMaxValue, FMinValue);
  // An empty range would divide by zero: show an empty gauge instead.
  if (range == 0) return 0.0;
  const long double level = Difference(FProgress, FMinValue);
  return double(level / range * 100.0L);
}

int TMusicGauge::LevelToY(double v) const {
  const int h = height();
  return ToRow(std::nearbyintl(static_cast<long double>(h) - v), h);
}

void TMusicGauge::PeakTimerTick() {
  ++FPeakTicks;
  if (FPeakTicks >= FPeakHoldTime && FPeakValue > 0) {
    FPeakValue = 0.0;
    FPeakTicks = 0;
    repaint();
  }
}

bool TMusicGauge::Paint() {
  const int W = width();
  const int H = height();
  if (W <= 0 || H <= 0) return false;
  // Created once; a paint at the same size reuses both buffers.
  if (FZoneBitmap.size() != size()) FZoneBitmap = QImage(size(), QImage::Format_RGB32);
  if (FBarBitmap.size() != size()) FBarBitmap = QImage(size(), QImage::Format_RGB32);

  FBarBitmap.fill(kBlack);

  // The bar: rows H - d .. H - 1 with a one-pixel black outline around a
  // white inside; a bar taller than the gauge loses its top outline.
  const double percent = Percent();
  const long double d = std::nearbyintl(static_cast<long double>(percent) * H / 100.0L);
  if (d >= 1) {
    const int top = d > H ? -1 : H - int(d);
    for (int y = std::max(top, 0); y < H; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(FBarBitmap.scanLine(y));
      const bool edgeRow = y == top || y == H - 1;
      for (int x = 0; x < W; ++x) {
        line[x] = edgeRow || x == 0 || x == W - 1 ? kBlack : kWhite;
      }
    }
  }

  if (FPeakHold) {
    if (percent >= FPeakThreshold && percent >= FPeakValue) {
      FPeakTicks = 0;
      FPeakValue = percent;
    }
    if (FPeakValue > 0) {
      const int y = LevelToY(double(static_cast<long double>(FPeakValue) / 100.0L * H));
      if (y >= 0 && y < H) FillRows(FBarBitmap, y, y + 1, kWhite);
    }
  }

  // Zone heights: divided, then multiplied, then rounded, then taken from H.
  const long double heightAB = std::nearbyintl(H * (static_cast<long double>(FZoneAB) / 100.0L));
  const long double heightBC = std::nearbyintl(H * (static_cast<long double>(FZoneBC) / 100.0L));
  const int yAB = LevelToY(double(heightAB));
  const int yBC = LevelToY(double(heightBC));
  FZoneBitmap.fill(ToRgb(FZoneAColor));
  FillRows(FZoneBitmap, yAB, H, ToRgb(FZoneBColor));
  FillRows(FZoneBitmap, yBC, H, ToRgb(FZoneCColor));

  // White in the mask takes the zone colour, black stays black.
  for (int y = 0; y < H; ++y) {
    QRgb* bar = reinterpret_cast<QRgb*>(FBarBitmap.scanLine(y));
    const QRgb* zone = reinterpret_cast<const QRgb*>(FZoneBitmap.constScanLine(y));
    for (int x = 0; x < W; ++x) bar[x] &= zone[x];
  }

  // The frame's bottom edge would lie one row below the bitmap, so only the
  // left column, the top row and the right column are drawn.
  FillRows(FBarBitmap, 0, 1, kBlack);
  for (int y = 0; y < H; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(FBarBitmap.scanLine(y));
    line[0] = kBlack;
    line[W - 1] = kBlack;
  }
  return true;
}

void TMusicGauge::paintEvent(QPaintEvent*) {
  if (Paint()) QPainter(this).drawImage(0, 0, FBarBitmap);
}

QImage TMusicGauge::RenderToImage() {
  // A deep copy, so the caller's image never shares (and later detaches)
  // the buffer the next paint reuses.
  return Paint() ? FBarBitmap.copy() : QImage();
}

}  // namespace orvane::controls
