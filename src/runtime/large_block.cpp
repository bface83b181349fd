// Mapping large blocks on huge-page boundaries.
#include "large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace orvane::runtime {
namespace {

std::size_t WholePages(std::size_t bytes) {
  return (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
}

}  // namespace

void* MapZeroedPages(std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > std::size_t(-1) / 2 - kLargeBlockBytes) return nullptr;
  const std::size_t size = WholePages(bytes);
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

void ReleasePages(void* block, std::size_t bytes) noexcept {
  if (block) munmap(block, WholePages(bytes));
}

void* DiscardPages(void* begin, void* end) noexcept {
  static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / page * page;
  if (to <= from) return begin;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  return reinterpret_cast<void*>(to);
}

void* AllocateBlock(std::size_t bytes) {
  if (bytes < kLargeBlockBytes) return ::operator new(bytes);
  void* block = MapZeroedPages(bytes);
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
