// The vector paths a hot routine can take, and the one rule that picks the
// path a call runs on. Every routine keeps a plain scalar path that defines
// its result; its vector variants must give the same bytes.
#pragma once

#include <vector>

namespace orvane::runtime {

// Ordered from the plainest to the widest.
enum class KernelPath {
  Auto,    // the widest path the processor and the switches allow
  Scalar,  // the plain reference, one thread
  Avx2,    // AVX2 + FMA3
  Avx512,  // AVX-512 F + VL
};

// How one call runs: its path and its worker threads (0: as many as
// WorkerCount() allows for the amount of work).
struct Execution {
  KernelPath path = KernelPath::Auto;
  int workers = 0;
};

// True when this processor can run `path` (Auto and Scalar always can).
bool PathSupported(KernelPath path);

// The path a routine whose widest variant is `widest` runs for `requested`:
// Auto becomes the widest path that the processor offers and the switches
// allow (Scalar under ORVANE_FORCE_SCALAR, nothing wider than AVX2 under
// ORVANE_NO_AVX512); an explicit request is honoured as far as the routine
// has it and the processor can run it, falling back to the next narrower
// path otherwise. Never returns Auto.
KernelPath ResolvePath(KernelPath requested, KernelPath widest);

// The vector paths up to `widest` (Scalar excluded), for tests and
// benchmarks that compare each against the reference.
std::vector<KernelPath> VectorPathsUpTo(KernelPath widest);

const char* PathName(KernelPath path);

}  // namespace orvane::runtime
