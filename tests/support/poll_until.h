// Waiting in a test for something another process or thread brings about: poll the condition
// itself, with a deadline generous enough for a machine busy with other work. A test never
// sleeps a fixed time and hopes.
#pragma once

#include <chrono>
#include <thread>

namespace orvane::testing {

// Long enough for a loaded machine; a condition that holds returns at once, so a passing test
// never pays it.
inline constexpr std::chrono::seconds kGenerousWait{30};

// Checks `done()` every few milliseconds until it holds or `timeout` passes; returns done().
template <class Pred>
bool PollUntil(Pred done, std::chrono::milliseconds timeout = kGenerousWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orvane::testing
