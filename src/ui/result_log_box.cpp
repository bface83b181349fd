// The result log's table, gauge and corner label.
#include "result_log_box.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "controls/level_gauge.h"
#include "object_names.h"
#include "window_parts.h"

namespace orvane::ui {

ResultLogBox::ResultLogBox(QWidget* parent) : QGroupBox("Result Log", parent) {
  setObjectName(names::kResultLogBox);
  table_ = Named(new QTableWidget(4, 2, this), names::kResultLog);
  table_->setGeometry(16, 16, 194, 103);
  table_->setAccessibleName(title());
  table_->setHorizontalHeaderLabels({tr("キー"), tr("値")});
  table_->verticalHeader()->hide();
  table_->setColumnWidth(0, 111);
  table_->setColumnWidth(1, 77);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Arrows move between the rows; Tab goes on to the next control instead of cycling them.
  table_->setTabKeyNavigation(false);
  // The keys are the report's own, as the command line prints them.
  const auto rows = core::ReportRows(core::ResizeReport());
  QStringList keys;
  for (const core::ReportRow& row : rows)
    keys << QString::fromLatin1(row.key.data(), qsizetype(row.key.size()));
  for (int r = 0; r < 4; ++r) {
    table_->setItem(r, 0, new QTableWidgetItem(keys[r]));
    table_->setItem(r, 1, new QTableWidgetItem(QString()));
    table_->setRowHeight(r, 18);
  }
  gauge_ = Named(new controls::LevelGauge(this), names::kGauge);
  gauge_->setGeometry(216, 17, 25, 72);
  gauge_->setPeakHold(false);
  gauge_->setAccessibleName(keys[3]);  // it shows the scaling ratio
  corner_label_ = Named(new QLabel("Q", this), names::kResultLogCorner);
  corner_label_->setAlignment(Qt::AlignCenter);
  corner_label_->setFrameShape(QFrame::Panel);
  corner_label_->setFrameShadow(QFrame::Raised);
  corner_label_->setGeometry(216, 95, 25, 25);
  // The letter is a mark under the gauge; read aloud alone it means nothing.
  corner_label_->setAccessibleName(tr("拡大率ゲージ"));
}

void ResultLogBox::showReport(const core::ResizeReport& report) {
  const auto rows = core::ReportRows(report);
  for (int r = 0; r < int(rows.size()); ++r)
    table_->item(r, 1)->setText(QString::fromStdString(rows[std::size_t(r)].value));
  gauge_->setProgress(core::GaugeValue(report.scale_ratio));
}

}  // namespace orvane::ui
