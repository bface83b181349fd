// TMusicGauge: a vertical level meter. A bar rises from the bottom in
// proportion to Progress between MinValue and MaxValue, coloured by height in
// three zones (A at the top, B in the middle, C at the bottom), on black with
// a black frame, with an optional peak marker held for a number of timer ticks
// after a high level. It is opaque: it paints every one of its pixels.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "core/color.h"

namespace orvane::controls {

class TMusicGauge : public QWidget {
  Q_OBJECT

 public:
  // Zones at 80 % and 60 %, red, yellow and lime, peak hold on for 1000 ticks
  // from 80 %, values 0 to 100, Progress 0. The peak timer runs from here on.
  explicit TMusicGauge(QWidget* parent = nullptr);

  // Zone boundaries in percent of the height from the bottom. Repaint at once.
  double ZoneAB() const { return FZoneAB; }
  void SetZoneAB(double value);
  double ZoneBC() const { return FZoneBC; }
  void SetZoneBC(double value);

  // Zone colours; they show from the next paint.
  core::Color ZoneAColor() const { return FZoneAColor; }
  void SetZoneAColor(core::Color value) { FZoneAColor = value; }
  core::Color ZoneBColor() const { return FZoneBColor; }
  void SetZoneBColor(core::Color value) { FZoneBColor = value; }
  core::Color ZoneCColor() const { return FZoneCColor; }
  void SetZoneCColor(core::Color value) { FZoneCColor = value; }

  // Capture and show a peak marker. Turning it off hides the marker from the
  // next paint but keeps the held value until its ticks run out.
  bool PeakHold() const { return FPeakHold; }
  void SetPeakHold(bool value) { FPeakHold = value; }
  // Ticks of the peak timer for which a peak is held.
  std::uint32_t PeakHoldTime() const { return FPeakHoldTime; }
  void SetPeakHoldTime(std::uint32_t value) { FPeakHoldTime = value; }
  // Lowest percentage that a paint captures as a peak.
  double PeakThreshold() const { return FPeakThreshold; }
  void SetPeakThreshold(double value) { FPeakThreshold = value; }

  // The value range and the level shown. Each repaints at once. MaxValue equal
  // to MinValue shows an empty gauge.
  std::int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int32_t value);
  std::int32_t MinValue() const { return FMinValue; }
  void SetMinValue(std::int32_t value);
  std::int32_t Progress() const { return FProgress; }
  void SetProgress(int value);

  // (Progress - MinValue) / (MaxValue - MinValue) x 100, not limited to
  // 0 .. 100; 0 when the range is empty.
  double Percent() const;
  // The row of a height v in pixels measured from the bottom: H - v rounded,
  // halves to even.
  int LevelToY(double v) const;

  // The held peak in percent (0 = none) and the ticks since it was captured.
  double PeakValue() const { return FPeakValue; }
  std::uint32_t PeakTicks() const { return FPeakTicks; }
  // Repeating, 1 ms, running from creation; each timeout is one PeakTimerTick.
  const QTimer& PeakTimer() const { return FPeakTimer; }
  // One tick: counts, and drops the peak (repainting at once) when the count
  // reaches PeakHoldTime.
  void PeakTimerTick();

  // Runs the paint steps, including the peak capture a paint does, and
  // returns a copy of the finished picture (RGB32, the gauge's size).
  QImage RenderToImage();
  // The two off-screen bitmaps, null until the first paint, then reused.
  const QImage& ZoneBitmap() const { return FZoneBitmap; }
  const QImage& BarBitmap() const { return FBarBitmap; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Leaves the finished picture in FBarBitmap; false when the gauge has no area.
  bool Paint();

  double FZoneAB = 80.0;
  double FZoneBC = 60.0;
  core::Color FZoneAColor = core::kRed;
  core::Color FZoneBColor = core::kYellow;
  core::Color FZoneCColor = core::kLime;
  bool FPeakHold = true;
  std::uint32_t FPeakHoldTime = 1000;
  double FPeakThreshold = 80.0;
  std::int32_t FMaxValue = 100;
  std::int32_t FMinValue = 0;
  std::int32_t FProgress = 0;

  double FPeakValue = 0.0;
  std::uint32_t FPeakTicks = 0;
  QTimer FPeakTimer;
  QImage FZoneBitmap;
  QImage FBarBitmap;
};

}  // namespace orvane::controls
