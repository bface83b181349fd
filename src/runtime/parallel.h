// A minimal fork-join helper: runs body(begin, end) over [0, count) cut into
// contiguous chunks, one per worker, the calling thread taking the first.
// Results never depend on the number of workers because chunks are
// independent by construction (each writes its own rows).
#pragma once

namespace orvane::runtime {

// Worker threads the vector paths may use: ORVANE_THREADS if set, otherwise
// the hardware concurrency (at most 64).
int WorkerCount();

// Runs body over [0, count) on min(workers, count / min_chunk) workers, at
// least one; workers <= 0 means WorkerCount(). When a thread cannot be
// started its chunk runs on the calling thread, so the only exceptions that
// leave are those the body throws: the first worker's in chunk order is
// rethrown here after every chunk has ended.
// Nothing here allocates on behalf of the body, so a body that cannot
// throw makes a call that cannot throw (the filter library relies on it).
template <class Body>
void ParallelFor(int count, int min_chunk, int workers, const Body& body);

// The untyped core of ParallelFor: run(context, begin, end) per chunk.
void ParallelForChunks(int count, int min_chunk, int workers, void (*run)(const void*, int, int),
                       const void* context);

template <class Body>
void ParallelFor(int count, int min_chunk, int workers, const Body& body) {
  ParallelForChunks(
      count, min_chunk, workers,
      [](const void* context, int begin, int end) {
        (*static_cast<const Body*>(context))(begin, end);
      },
      &body);
}

}  // namespace orvane::runtime
