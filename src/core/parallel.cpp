// Fork-join over contiguous chunks with plain std::thread: the jobs are few
// and long, so a pool would buy nothing.
#include "parallel.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

namespace orvane::core {

int WorkerCount() {
  if (const char* env = std::getenv("ORVANE_THREADS")) {
    const int n = std::atoi(env);
    if (n >= 1) return std::min(n, 64);
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw == 0 ? 1 : int(std::min(hw, 64u));
}

void ParallelFor(int count, int min_chunk, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  const int workers = std::max(1, std::min(WorkerCount(), count / std::max(min_chunk, 1)));
  if (workers == 1) {
    body(0, count);
    return;
  }
  std::vector<std::exception_ptr> errors(workers);
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  auto run = [&](int w) {
    const int begin = int((long long)count * w / workers);
    const int end = int((long long)count * (w + 1) / workers);
    try {
      body(begin, end);
    } catch (...) {
      errors[w] = std::current_exception();
    }
  };
  for (int w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(run, w);
    } catch (...) {
      run(w);  // no thread to be had: do that chunk here
    }
  }
  run(0);
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace orvane::core
