/*
 * Turns a requested path into one the processor can run. ResolvePath starts from AutoPath or the
 * caller's choice, caps it at the routine's widest and steps down through Narrower until
 * PathSupported agrees. The switches sway only Auto requests.
 */
#include "kernel_path.h"

#include <algorithm>

#include "cpu.h"
#include "switches.h"

namespace orvane::runtime {
namespace {

KernelPath Narrower(KernelPath path) {
  return path == KernelPath::Avx512 ? KernelPath::Avx2 : KernelPath::Scalar;
}

KernelPath AutoPath() {
  const Switches& s = EnvironmentSwitches();
  if (s.force_scalar) return KernelPath::Scalar;
  if (Cpu().avx512 && !s.no_avx512) return KernelPath::Avx512;
  if (Cpu().avx2_fma) return KernelPath::Avx2;
  return KernelPath::Scalar;
}

}  // namespace

bool PathSupported(KernelPath path) {
  switch (path) {
    case KernelPath::Auto:
    case KernelPath::Scalar:
      return true;
    case KernelPath::Avx2:
      return Cpu().avx2_fma;
    case KernelPath::Avx512:
      return Cpu().avx512;
  }
  return false;
}

KernelPath ResolvePath(KernelPath requested, KernelPath widest) {
  KernelPath path = requested == KernelPath::Auto ? AutoPath() : requested;
  // The cap relies on the enumerators' order. With Avx512 requested and widest Avx2, min gives
  // Avx2; if the processor lacks that too, the loop below takes one step to Scalar and ends.
  path = std::min(path, widest);
  while (path != KernelPath::Scalar && !PathSupported(path)) path = Narrower(path);
  return path;
}

std::vector<KernelPath> VectorPathsUpTo(KernelPath widest) {
  std::vector<KernelPath> paths;
  for (KernelPath p : {KernelPath::Avx2, KernelPath::Avx512})
    if (p <= widest) paths.push_back(p);
  return paths;
}

const char* PathName(KernelPath path) {
  switch (path) {
    case KernelPath::Auto:
      return "auto";
    case KernelPath::Scalar:
      return "scalar";
    case KernelPath::Avx2:
      return "avx2";
    case KernelPath::Avx512:
      return "avx512";
  }
  return "?";
}

}  // namespace orvane::runtime
