/*
 * Parses flags and a thread count through a lookup function; EnvironmentSwitches feeds it getenv
 * once, so later changes to the environment go unnoticed.
 */
#include "switches.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::runtime {
namespace {

bool Flag(const char* value) { return value != nullptr && value[0] != '\0' && value[0] != '0'; }

int ThreadCount(const char* value) {
  if (value == nullptr || value[0] == '\0') return 0;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  // A leftover character rejects the whole value: "4x" gives 0, not 4. "100" passes and is capped
  // at 64.
  if (*end != '\0' || n < 1) return 0;
  return int(std::min(n, 64L));
}

}  // namespace

Switches ParseSwitches(const std::function<const char*(const char*)>& lookup) {
  Switches s;
  s.force_scalar = Flag(lookup("ORVANE_FORCE_SCALAR"));
  s.no_avx512 = Flag(lookup("ORVANE_NO_AVX512"));
  s.threads = ThreadCount(lookup("ORVANE_THREADS"));
  return s;
}

const Switches& EnvironmentSwitches() {
  static const Switches switches =
      ParseSwitches([](const char* name) { return std::getenv(name); });
  return switches;
}

}  // namespace orvane::runtime
