// LevelGauge: a vertical level meter. A bar rises from the bottom in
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

class LevelGauge : public QWidget {
  Q_OBJECT

 public:
  // Zones at 80 % and 60 %, red, yellow and lime, peak hold on for 1000 ticks
  // from 80 %, values 0 to 100, Progress 0.
  explicit LevelGauge(QWidget* parent = nullptr);

  // Zone boundaries in percent of the height from the bottom. Repaint at once.
  double zoneAB() const { return zone_ab_; }
  void setZoneAB(double value);
  double zoneBC() const { return zone_bc_; }
  void setZoneBC(double value);

  // Zone colours; they show from the next paint.
  core::Color zoneAColor() const { return zone_a_color_; }
  void setZoneAColor(core::Color value) { zone_a_color_ = value; }
  core::Color zoneBColor() const { return zone_b_color_; }
  void setZoneBColor(core::Color value) { zone_b_color_ = value; }
  core::Color zoneCColor() const { return zone_c_color_; }
  void setZoneCColor(core::Color value) { zone_c_color_ = value; }

  // Capture and show a peak marker. Turning it off hides the marker from the
  // next paint but keeps the held value until its ticks run out.
  bool peakHold() const { return peak_hold_; }
  void setPeakHold(bool value) { peak_hold_ = value; }
  // Ticks of the peak timer for which a peak is held.
  std::uint32_t peakHoldTime() const { return peak_hold_time_; }
  void setPeakHoldTime(std::uint32_t value) { peak_hold_time_ = value; }
  // Lowest percentage that a paint captures as a peak.
  double peakThreshold() const { return peak_threshold_; }
  void setPeakThreshold(double value) { peak_threshold_ = value; }

  // The value range and the level shown. Each repaints at once. MaxValue equal
  // to MinValue shows an empty gauge.
  std::int32_t maxValue() const { return max_value_; }
  void setMaxValue(std::int32_t value);
  std::int32_t minValue() const { return min_value_; }
  void setMinValue(std::int32_t value);
  std::int32_t progress() const { return progress_; }
  void setProgress(int value);

  // (Progress - minValue) / (MaxValue - minValue) x 100, not limited to
  // 0 .. 100; 0 when the range is empty.
  double percent() const;
  // The row of a height v in pixels measured from the bottom: H - v rounded,
  // halves to even.
  int levelToY(double v) const;

  // The held peak in percent (0 = none) and the ticks since it was captured.
  double peakValue() const { return peak_value_; }
  std::uint32_t peakTicks() const { return peak_ticks_; }
  // Repeating, 1 ms, running while a peak is held (ticks count nothing that
  // shows otherwise); each timeout is one peakTimerTick.
  const QTimer& peakTimer() const { return peak_timer_; }
  // One tick: counts, and drops the peak (repainting at once) when the count
  // reaches PeakHoldTime.
  void peakTimerTick();

  // Runs the paint steps, including the peak capture a paint does, and
  // returns a copy of the finished picture (RGB32, the gauge's size).
  QImage renderToImage();
  // The two off-screen bitmaps, null until the first paint, then reused.
  const QImage& zoneBitmap() const { return zone_bitmap_; }
  const QImage& barBitmap() const { return bar_bitmap_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Leaves the finished picture in bar_bitmap_; false when the gauge has no area.
  bool paint();

  double zone_ab_ = 80.0;
  double zone_bc_ = 60.0;
  core::Color zone_a_color_ = core::kRed;
  core::Color zone_b_color_ = core::kYellow;
  core::Color zone_c_color_ = core::kLime;
  bool peak_hold_ = true;
  std::uint32_t peak_hold_time_ = 1000;
  double peak_threshold_ = 80.0;
  std::int32_t max_value_ = 100;
  std::int32_t min_value_ = 0;
  std::int32_t progress_ = 0;

  double peak_value_ = 0.0;
  std::uint32_t peak_ticks_ = 0;
  QTimer peak_timer_;
  QImage zone_bitmap_;
  QImage bar_bitmap_;
};

}  // namespace orvane::controls
