// What tests of the job and the span share: monitors made in code and a sink that keeps what a
// job hands it.
#pragma once

#include <string>
#include <utility>

#include "core/bitmap.h"
#include "core/job.h"
#include "core/monitor.h"

namespace orvane::testing {

inline core::Monitor MakeMonitor(std::string connector, int x, int y, int width, int height,
                                 int width_mm, int height_mm) {
  core::Monitor m;
  m.connector = std::move(connector);
  m.x = x;
  m.y = y;
  m.width = width;
  m.height = height;
  m.width_mm = width_mm;
  m.height_mm = height_mm;
  return m;
}

// Keeps the last report and result a job hands it.
class KeepingSink : public core::ResultSink {
 public:
  void ShowReport(const core::ResizeReport& report) override { report_ = report; }
  void ShowResult(const core::Bitmap& result) override { result_ = result; }
  core::ResizeReport report_;
  core::Bitmap result_;
};

}  // namespace orvane::testing
