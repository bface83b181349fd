// ResultLogBox: the "Result Log" group of the settings area, where a run's
// sizes and scale ratio are listed and the ratio shows on the level gauge.
#pragma once

#include <QGroupBox>

#include "core/job.h"

class QLabel;
class QTableWidget;

namespace orvane::controls {
class LevelGauge;
}

namespace orvane::ui {

class ResultLogBox : public QGroupBox {
  Q_OBJECT

 public:
  explicit ResultLogBox(QWidget* parent = nullptr);

  // Writes the four values and the gauge's level.
  void showReport(const core::ResizeReport& report);

  QTableWidget* table() const { return table_; }
  controls::LevelGauge* gauge() const { return gauge_; }

 private:
  QTableWidget* table_;
  controls::LevelGauge* gauge_;
  QLabel* corner_label_;
};

}  // namespace orvane::ui
