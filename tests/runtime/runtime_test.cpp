// The run-time switches, the choice of kernel path and the fork-join helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/kernel_path.h"
#include "runtime/large_block.h"
#include "runtime/parallel.h"
#include "runtime/switches.h"

namespace orvane::runtime {
namespace {

// Runs ParseSwitches on a made-up environment, so the results do not depend on the real one. As
// with getenv, a missing name gives nullptr, which is distinct from a variable set to an empty
// string.
Switches Parse(const std::map<std::string, std::string>& env) {
  return ParseSwitches([&](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(LargeBlocks, EveryByteIsUsableAndLargeBlocksSitOnHugePageBoundaries) {
  constexpr std::size_t kPage = runtime::kLargeBlockBytes;
  // The sizes lie on both sides of the threshold, where rounding to whole pages could go wrong by
  // one.
  for (const std::size_t bytes : {std::size_t(1), kPage - 1, kPage, kPage + 1, 5 * kPage + 3}) {
    SCOPED_TRACE(bytes);
    void* block = runtime::AllocateBlock(bytes);
    ASSERT_NE(block, nullptr);
    // Smaller blocks carry no promise of alignment from AllocateBlock, whereas MapZeroedPages is
    // held to it below at every size, even one byte.
    if (bytes >= kPage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kPage, 0u);
    }
    std::memset(block, 0xA5, bytes);  // the whole size is ours
    runtime::ReleaseBlock(block, bytes);

    // Mapped pages come zeroed, to the last byte asked for.
    auto* zeroed = static_cast<unsigned char*>(runtime::MapZeroedPages(bytes));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroed) % kPage, 0u);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + bytes, [](unsigned char b) { return b == 0; }));
    runtime::ReleasePages(zeroed, bytes);
  }
  EXPECT_EQ(runtime::MapZeroedPages(0), nullptr);
  // Half the range cannot be mapped, yet it can still be rounded up to a page multiple without
  // wrapping to a small size. Unlike a request for zero pages, the failure is thrown and not
  // returned as null.
  EXPECT_THROW(runtime::AllocateBlock(std::size_t(-1) / 2), std::bad_alloc);
}

TEST(LargeBlocks, ScratchBlocksMoveTheirOwnership) {
  runtime::ScratchBlock a(3 * runtime::kLargeBlockBytes);
  unsigned char* data = a.Data();
  runtime::ScratchBlock b(std::move(a));
  EXPECT_EQ(b.Data(), data);
  EXPECT_EQ(b.Size(), 3 * runtime::kLargeBlockBytes);
  // The source must end up empty, or both destructors would release the same block.
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Size(), 0u);
  // Assignment replaces a block that b already owns, here a large one by a small one.
  b = runtime::ScratchBlock(16);
  EXPECT_EQ(b.Size(), 16u);
}

TEST(LargeBlocks, ARunKeepsGivenBackBlocksAndHandsThemOutAgain) {
  constexpr std::size_t kPage = runtime::kLargeBlockBytes;
  // Outside a run nothing is kept.
  runtime::ReleaseBlock(runtime::AllocateBlock(3 * kPage), 3 * kPage);
  EXPECT_EQ(runtime::KeptBlockBytes(), 0u);
  {
    // Blocks are kept only while this object lives, so the inner scope marks the run.
    const runtime::KeepBlocks keep;
    auto* block = static_cast<unsigned char*>(runtime::AllocateBlock(3 * kPage));
    std::memset(block, 0xA5, 3 * kPage);
    runtime::ReleaseBlock(block, 3 * kPage);
    EXPECT_EQ(runtime::KeptBlockBytes(), 3 * kPage);

    // A smaller request takes the head of the kept block; the rest stays.
    void* head = runtime::AllocateBlock(kPage + 1);
    // Requests are served in whole pages: kPage + 1 bytes take two of the three, which leaves one
    // kept.
    EXPECT_EQ(head, block);
    EXPECT_EQ(runtime::KeptBlockBytes(), kPage);
    // Pages that must be zero are cleared, though they held a picture.
    auto* zeroed = static_cast<unsigned char*>(runtime::MapZeroedPages(kPage));
    // This is the third page, right behind the two that head occupies. It still held 0xA5 from the
    // fill above, so the zeros prove that it was cleared.
    EXPECT_EQ(zeroed, block + 2 * kPage);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + kPage, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(runtime::KeptBlockBytes(), 0u);

    // Given back in any order, the parts join into the whole block again.
    runtime::ReleasePages(zeroed, kPage);
    // The size passed is the one asked for, kPage + 1, yet both pages must come back. The tail was
    // released first, so joining has to work towards a lower neighbour as well.
    runtime::ReleaseBlock(head, kPage + 1);
    EXPECT_EQ(runtime::KeptBlockBytes(), 3 * kPage);
    // Only a joined block can serve three pages at the old address; separate parts of one and two
    // pages could not.
    EXPECT_EQ(runtime::AllocateBlock(3 * kPage), block);
    runtime::ReleaseBlock(block, 3 * kPage);

    // A block given straight back is not kept; a request larger than every
    // kept block lets them all go before it maps its own.
    void* other = runtime::AllocateBlock(kPage);
    // The allocation took one of the three kept pages, and UnmapPages bypasses the keeping, so two
    // remain.
    runtime::UnmapPages(other, kPage);
    EXPECT_EQ(runtime::KeptBlockBytes(), 2 * kPage);
    // Four pages do not fit in the two kept ones, so those are dropped and the count falls to 0
    // before the release below raises it to 4.
    void* large = runtime::AllocateBlock(4 * kPage);
    EXPECT_EQ(runtime::KeptBlockBytes(), 0u);
    std::memset(large, 1, 4 * kPage);
    runtime::ReleaseBlock(large, 4 * kPage);
    EXPECT_EQ(runtime::KeptBlockBytes(), 4 * kPage);
  }
  // The end of the run gives everything back.
  EXPECT_EQ(runtime::KeptBlockBytes(), 0u);
}

TEST(LargeBlocks, KeptBlocksServeSeveralThreadsAtOnce) {
  constexpr std::size_t kPage = runtime::kLargeBlockBytes;
  // The threads are joined before this goes out of scope, so the run outlasts every allocation
  // they make.
  const runtime::KeepBlocks keep;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The sizes cycle through one to three pages, shifted by thread: at i = 0 the four threads
        // ask for 1, 2, 3 and 1 pages. Kept blocks are thus split and joined while other threads
        // use them.
        const std::size_t bytes = std::size_t(1 + (i + t) % 3) * kPage;
        auto* block = static_cast<unsigned char*>(runtime::AllocateBlock(bytes));
        // Each thread writes its own nonzero value, so a page shared by mistake shows up as a
        // foreign mark. The yield gives the others a chance to write before the check.
        const auto mark = static_cast<unsigned char>(t + 1);
        std::memset(block, mark, bytes);
        std::this_thread::yield();
        // No other thread was handed these pages meanwhile.
        if (!std::all_of(block, block + bytes, [mark](unsigned char b) { return b == mark; }))
          ++wrong;
        runtime::ReleaseBlock(block, bytes);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Switches, FlagsAndThreadCounts) {
  // A flag is on for "1" and "yes", and off when unset, empty or "0". A thread count must be a
  // whole positive number: 1000 is cut to 64, while "0", "-2" and "4x" give 0, the same as no
  // setting.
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
  // The first argument is the path asked for, the second the best one the routine has. A scalar
  // request is honoured even where a faster path exists.
  EXPECT_EQ(ResolvePath(KernelPath::Scalar, KernelPath::Avx512), KernelPath::Scalar);
  // A routine without an AVX-512 variant runs its AVX2 one (or the scalar one).
  const KernelPath avx2_or_scalar = Cpu().avx2_fma ? KernelPath::Avx2 : KernelPath::Scalar;
  EXPECT_EQ(ResolvePath(KernelPath::Avx512, KernelPath::Avx2), avx2_or_scalar);
  // A request is also an upper limit: asking for AVX2 never ends in AVX-512. Expectations come
  // from Cpu(), so they suit whatever processor runs the test.
  EXPECT_EQ(ResolvePath(KernelPath::Avx2, KernelPath::Avx512), avx2_or_scalar);
  EXPECT_EQ(ResolvePath(KernelPath::Avx512, KernelPath::Avx512),
            Cpu().avx512 ? KernelPath::Avx512 : avx2_or_scalar);
  EXPECT_EQ(ResolvePath(KernelPath::Avx2, KernelPath::Scalar), KernelPath::Scalar);
  // Auto is resolved to a real path, never beyond what the routine has.
  EXPECT_NE(ResolvePath(KernelPath::Auto, KernelPath::Avx512), KernelPath::Auto);
  // The comparison relies on the enumerators being ordered from narrower to wider paths.
  EXPECT_LE(ResolvePath(KernelPath::Auto, KernelPath::Avx2), KernelPath::Avx2);
  // The list includes the limit itself, runs from narrower to wider and leaves out the scalar
  // path.
  EXPECT_EQ(VectorPathsUpTo(KernelPath::Avx512),
            (std::vector<KernelPath>{KernelPath::Avx2, KernelPath::Avx512}));
  EXPECT_EQ(VectorPathsUpTo(KernelPath::Avx2), (std::vector<KernelPath>{KernelPath::Avx2}));
}

TEST(ParallelFor, CoversEveryIndexOnceInContiguousChunks) {
  for (int count : {0, 1, 5, 64, 1001}) {
    for (int workers : {0, 1, 2, 3, 7, 100}) {
      // At least one counter exists even for a count of 0. The counters are atomic because chunks
      // may run at the same time; the list of chunks needs the mutex for the same reason.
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
      // Exactly one hit for each index rules out both gaps and overlaps between chunks.
      for (int i = 0; i < count; ++i) ASSERT_EQ(hits[std::size_t(i)], 1) << count << " " << i;
      // Zero workers leaves the number to ParallelFor, so no limit is checked then. Otherwise
      // neither the workers nor the indices may be exceeded: 5 indices with 100 workers make at
      // most 5 chunks.
      if (workers > 0 && count > 0) {
        EXPECT_LE(int(chunks.size()), std::min(workers, count));
      }
    }
  }
}

TEST(ParallelFor, MinimumChunkKeepsSmallJobsOnOneWorker) {
  int calls = 0;
  // Fifteen indices are fewer than the minimum chunk of 16, so despite 8 workers there is one call
  // for the whole range. That is why a plain int is enough for the counter.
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
                             // Eight indices over four workers give chunks starting at 0, 2, 4 and
                             // 6, so exactly one throws. A different split would change both this
                             // condition and the count below.
                             if (begin == 4) throw std::runtime_error("chunk failed");
                             ++finished;
                           }),
               std::runtime_error);
  // The count is read right after the throw, so 3 shows that the error was held back until the
  // other chunks were done.
  EXPECT_EQ(finished, 3);
}

}  // namespace
}  // namespace orvane::runtime
