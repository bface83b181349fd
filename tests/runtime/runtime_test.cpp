// The run-time switches, the choice of kernel path and the fork-join helper.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/kernel_path.h"
#include "runtime/parallel.h"
#include "runtime/switches.h"

namespace orvane::runtime {
namespace {

Switches Parse(const std::map<std::string, std::string>& env) {
  return ParseSwitches([&](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(Switches, FlagsAndThreadCounts) {
  struct Case {
    std::map<std::string, std::string> env;
    bool force_scalar, no_avx512;
    int threads;
  } cases[] = {
      {{}, false, false, 0},
      {{{"ORVANE_FORCE_SCALAR", "1"}, {"ORVANE_NO_AVX512", "yes"}}, true, true, 0},
      {{{"ORVANE_FORCE_SCALAR", "0"}, {"ORVANE_NO_AVX512", ""}}, false, false, 0},
      {{{"ORVANE_THREADS", "3"}}, false, false, 3},
      {{{"ORVANE_THREADS", "1000"}}, false, false, 64},
      {{{"ORVANE_THREADS", "0"}}, false, false, 0},
      {{{"ORVANE_THREADS", "-2"}}, false, false, 0},
      {{{"ORVANE_THREADS", "4x"}}, false, false, 0},
  };
  for (const auto& c : cases) {
    const Switches s = Parse(c.env);
    EXPECT_EQ(s.force_scalar, c.force_scalar);
    EXPECT_EQ(s.no_avx512, c.no_avx512);
    EXPECT_EQ(s.threads, c.threads);
  }
}

TEST(KernelPaths, ExplicitRequestsFallBackToWhatTheRoutineAndProcessorHave) {
  EXPECT_EQ(ResolvePath(KernelPath::Scalar, KernelPath::Avx512), KernelPath::Scalar);
  // A routine without an AVX-512 variant runs its AVX2 one (or the scalar one).
  const KernelPath avx2_or_scalar = Cpu().avx2_fma ? KernelPath::Avx2 : KernelPath::Scalar;
  EXPECT_EQ(ResolvePath(KernelPath::Avx512, KernelPath::Avx2), avx2_or_scalar);
  EXPECT_EQ(ResolvePath(KernelPath::Avx2, KernelPath::Avx512), avx2_or_scalar);
  EXPECT_EQ(ResolvePath(KernelPath::Avx512, KernelPath::Avx512),
            Cpu().avx512 ? KernelPath::Avx512 : avx2_or_scalar);
  EXPECT_EQ(ResolvePath(KernelPath::Avx2, KernelPath::Scalar), KernelPath::Scalar);
  // Auto is resolved to a real path, never beyond what the routine has.
  EXPECT_NE(ResolvePath(KernelPath::Auto, KernelPath::Avx512), KernelPath::Auto);
  EXPECT_LE(ResolvePath(KernelPath::Auto, KernelPath::Avx2), KernelPath::Avx2);
  EXPECT_EQ(VectorPathsUpTo(KernelPath::Avx512),
            (std::vector<KernelPath>{KernelPath::Avx2, KernelPath::Avx512}));
  EXPECT_EQ(VectorPathsUpTo(KernelPath::Avx2), (std::vector<KernelPath>{KernelPath::Avx2}));
}

TEST(ParallelFor, CoversEveryIndexOnceInContiguousChunks) {
  for (int count : {0, 1, 5, 64, 1001}) {
    for (int workers : {0, 1, 2, 3, 7, 100}) {
      std::vector<std::atomic<int>> hits(std::size_t(std::max(count, 1)));
      std::mutex mutex;
      std::vector<std::pair<int, int>> chunks;
      ParallelFor(count, 1, workers, [&](int begin, int end) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          chunks.emplace_back(begin, end);
        }
        for (int i = begin; i < end; ++i) ++hits[std::size_t(i)];
      });
      for (int i = 0; i < count; ++i) ASSERT_EQ(hits[std::size_t(i)], 1) << count << " " << i;
      if (workers > 0 && count > 0) {
        EXPECT_LE(int(chunks.size()), std::min(workers, count));
      }
    }
  }
}

TEST(ParallelFor, MinimumChunkKeepsSmallJobsOnOneWorker) {
  int calls = 0;
  ParallelFor(15, 16, 8, [&](int begin, int end) {
    ++calls;
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 15);
  });
  EXPECT_EQ(calls, 1);
}

TEST(ParallelFor, WorkersErrorReachesTheCallerAfterAllChunksEnd) {
  std::atomic<int> finished{0};
  EXPECT_THROW(ParallelFor(8, 1, 4,
                           [&](int begin, int) {
                             if (begin == 4) throw std::runtime_error("chunk failed");
                             ++finished;
                           }),
               std::runtime_error);
  EXPECT_EQ(finished, 3);
}

}  // namespace
}  // namespace orvane::runtime
