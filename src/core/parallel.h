// A minimal fork-join helper: runs body(begin, end) over [0, count) cut into
// contiguous chunks, one per worker, the calling thread taking the first.
// Results never depend on the number of workers because chunks are
// independent by construction (each writes its own rows).
#pragma once

#include <functional>

namespace orvane::core {

// Number of workers the fast paths use: ORVANE_THREADS if set (>= 1),
// otherwise the hardware concurrency.
int WorkerCount();

// Runs body over [0, count). `min_chunk` keeps tiny jobs on one thread.
// An exception thrown by a worker is rethrown on the calling thread.
void ParallelFor(int count, int min_chunk, const std::function<void(int, int)>& body);

}  // namespace orvane::core
