// Mapping large blocks on huge-page boundaries, and keeping them for reuse.
#include "large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace orvane::runtime {
namespace {

// Enough for a 1920 x 1080 result's blocks and a photograph's file, and
// little enough that what is kept while the other worker's decoder and
// writer take their own memory leaves the run's peak where it was.
constexpr std::size_t kMaxKeptBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxKeptBlocks = 16;

std::size_t WholePages(std::size_t bytes) {
  return (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
}

void* MapFresh(std::size_t size) noexcept {
  // One page more than needed, so that an aligned run of `size` bytes lies
  // inside; the ends beyond it are given back at once.
  const std::size_t mapped = size + kLargeBlockBytes;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned =
      (start + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
  if (aligned > start) munmap(memory, aligned - start);
  if (aligned + size < start + mapped) {
    munmap(reinterpret_cast<void*>(aligned + size), start + mapped - aligned - size);
  }
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);  // a hint; failure changes nothing
#endif
  return block;
}

// Runs of whole huge pages given back by their users and not yet by us.
// Neighbouring runs are joined, so a block split for a smaller request is
// whole again once both parts are back.
class KeptBlocks {
 public:
  // The smallest kept run of `size` bytes or more, its start handed out and
  // the rest kept; null when no run is long enough, after every run has been
  // given back to the kernel, which is then asked for `size` fresh bytes.
  void* Take(std::size_t size) noexcept {
    Run dropped[kMaxKeptBlocks];
    std::size_t count = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      Run* best = nullptr;
      for (std::size_t i = 0; i < count_; ++i) {
        Run& run = runs_[i];
        if (run.size >= size && (best == nullptr || run.size < best->size)) best = &run;
      }
      if (best != nullptr) {
        const std::uintptr_t start = best->start;
        if (best->size > size) {
          best->start += size;
          best->size -= size;
        } else {
          *best = runs_[--count_];
        }
        bytes_ -= size;
        return reinterpret_cast<void*>(start);
      }
      count = Drop(dropped);
    }
    Unmap(dropped, count);
    return nullptr;
  }

  void Keep(void* block, std::size_t size) noexcept {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (keepers_ > 0 && bytes_ + size <= kMaxKeptBytes &&
          Join({reinterpret_cast<std::uintptr_t>(block), size}))
        return;
    }
    munmap(block, size);
  }

  void ReleaseAll() noexcept {
    Run dropped[kMaxKeptBlocks];
    std::size_t count = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      count = Drop(dropped);
    }
    Unmap(dropped, count);
  }

  void AddKeeper() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++keepers_;
  }

  // True when the last keeper has gone.
  bool RemoveKeeper() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return --keepers_ == 0;
  }

  std::size_t Bytes() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  struct Run {
    std::uintptr_t start;
    std::size_t size;
  };

  // Adds the run, joined to the runs it touches; false when the table is
  // full and it touches none. Called with the lock held.
  bool Join(Run run) noexcept {
    const std::size_t size = run.size;
    for (std::size_t i = 0; i < count_;) {
      const Run other = runs_[i];
      if (other.start + other.size == run.start || run.start + run.size == other.start) {
        run.start = std::min(run.start, other.start);
        run.size += other.size;
        runs_[i] = runs_[--count_];
      } else {
        ++i;
      }
    }
    if (count_ == kMaxKeptBlocks) return false;
    runs_[count_++] = run;
    bytes_ += size;
    return true;
  }

  // Empties the table into `into`; called with the lock held, the pages
  // unmapped after it is let go.
  std::size_t Drop(Run* into) noexcept {
    const std::size_t count = count_;
    std::copy(runs_, runs_ + count_, into);
    count_ = 0;
    bytes_ = 0;
    return count;
  }

  static void Unmap(const Run* runs, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i)
      munmap(reinterpret_cast<void*>(runs[i].start), runs[i].size);
  }

  std::mutex mutex_;
  Run runs_[kMaxKeptBlocks];
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
  int keepers_ = 0;
};

KeptBlocks& Kept() {
  // Never destroyed: blocks may be given back by other objects' destructors
  // at exit.
  static KeptBlocks* const kept = new KeptBlocks;
  return *kept;
}

void* MapPages(std::size_t bytes, bool zero) noexcept {
  if (bytes == 0 || bytes > std::size_t(-1) / 2 - kLargeBlockBytes) return nullptr;
  const std::size_t size = WholePages(bytes);
  if (void* block = Kept().Take(size)) {
    if (zero) std::memset(block, 0, bytes);
    return block;
  }
  return MapFresh(size);
}

}  // namespace

void* MapZeroedPages(std::size_t bytes) noexcept { return MapPages(bytes, true); }

void ReleasePages(void* block, std::size_t bytes) noexcept {
  if (block) Kept().Keep(block, WholePages(bytes));
}

void UnmapPages(void* block, std::size_t bytes) noexcept {
  if (block) munmap(block, WholePages(bytes));
}

void ReleaseKeptBlocks() noexcept { Kept().ReleaseAll(); }

std::size_t KeptBlockBytes() noexcept { return Kept().Bytes(); }

namespace {

void* Discard(void* begin, void* end, std::uintptr_t page) noexcept {
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / page * page;
  if (to <= from) return begin;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  return reinterpret_cast<void*>(to);
}

}  // namespace

KeepBlocks::KeepBlocks(bool keep) : keep_(keep) {
  if (keep_) Kept().AddKeeper();
}

KeepBlocks::~KeepBlocks() {
  if (keep_ && Kept().RemoveKeeper()) Kept().ReleaseAll();
}

void* DiscardPages(void* begin, void* end) noexcept {
  static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  return Discard(begin, end, page);
}

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kLargeBlockBytes) return ::operator new(bytes);
  void* block = MapPages(bytes, false);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void ReleaseBlock(void* block, std::size_t bytes) noexcept {
  if (bytes < kLargeBlockBytes) {
    ::operator delete(block);
  } else {
    ReleasePages(block, bytes);
  }
}

}  // namespace orvane::runtime
