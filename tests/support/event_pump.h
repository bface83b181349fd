// Running the event loop from a test until something has happened.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace orvane::testing {

// Processes events until `done()` holds or `timeout` passes; returns done().
template <class Pred>
bool PumpUntil(Pred done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline void PumpFor(std::chrono::milliseconds time) {
  PumpUntil([] { return false; }, time);
}

}  // namespace orvane::testing
