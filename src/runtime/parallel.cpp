// Fork-join over contiguous chunks with plain std::thread: the jobs are few
// and long, so a pool would buy nothing.
#include "parallel.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "switches.h"

namespace orvane::runtime {

int WorkerCount() {
  if (const int n = EnvironmentSwitches().threads; n >= 1) return n;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : int(std::min(hw, 64u));
}

void ParallelForChunks(int count, int min_chunk, int workers, void (*run)(const void*, int, int),
                       const void* context) {
  auto body = [&](int begin, int end) { run(context, begin, end); };
  if (count <= 0) return;
  const int wanted = workers > 0 ? workers : WorkerCount();
  const int n = std::max(1, std::min(wanted, count / std::max(min_chunk, 1)));
  auto chunk = [&](int w, std::exception_ptr& error) {
    try {
      body(int((long long)count * w / n), int((long long)count * (w + 1) / n));
    } catch (...) {
      error = std::current_exception();
    }
  };
  if (n == 1) {
    body(0, count);
    return;
  }
  std::vector<std::exception_ptr> errors;
  std::vector<std::thread> threads;
  try {
    errors.resize(std::size_t(n));
    threads.reserve(std::size_t(n - 1));
  } catch (const std::bad_alloc&) {
    body(0, count);  // no memory to keep track of workers: one chunk here
    return;
  }
  int w = 1;
  for (; w < n; ++w) {
    try {
      threads.emplace_back(chunk, w, std::ref(errors[std::size_t(w)]));
    } catch (...) {
      break;  // no more threads to be had: the rest run here
    }
  }
  for (int rest = w; rest < n; ++rest) chunk(rest, errors[std::size_t(rest)]);
  chunk(0, errors[0]);
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace orvane::runtime
