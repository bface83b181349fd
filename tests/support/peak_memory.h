// How much resident memory a piece of code takes at its peak, for tests that
// hold a reader to a memory budget: the kernel's high-water mark of this
// process, reset before the code runs and read after it.
#pragma once

#include <fstream>
#include <functional>
#include <string>

namespace orvane::testing {

// A line "NAME: N kB" of /proc/self/status, in KiB; -1 when absent.
inline long ProcessStatusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0)
      return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

// The most resident memory `run` held above what the process held before it,
// in MiB (whatever `run` throws is caught and dropped); negative when the
// kernel does not let the high-water mark be reset.
inline double PeakMibDuring(const std::function<void()>& run) {
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";  // resets the peak resident set size to the current one
    if (!reset.flush()) return -1;
  }
  const long before = ProcessStatusKib("VmRSS");
  try {
    run();
  } catch (...) {
  }
  const long peak = ProcessStatusKib("VmHWM");
  if (before < 0 || peak < 0) return -1;
  return double(peak - before) / 1024.0;
}

}  // namespace orvane::testing
