// Memory for whole pictures and the other blocks of many megabytes a job
// needs. Large blocks are mapped as whole 2 MiB pages, aligned to them, and
// the kernel is asked to back them with huge pages where it offers them: a
// 4K picture then costs a few dozen page faults instead of thousands, which
// on virtual machines is most of the time spent making a picture. Small
// blocks come from the ordinary heap.
//
// Memory the process has not touched before is dear on a virtual machine:
// the hypervisor takes back the guest's free huge pages (free page
// reporting), and the first touch of one it took costs about 1.5 ms of
// kernel time per 2 MiB, twenty times a page it still backs. So while a run
// of several pictures goes on (KeepBlocks), large blocks given back are kept,
// at most 64 MiB, and handed out again for the next
// picture instead of fresh pages. A request that no kept block can hold
// first gives every kept block back to the kernel.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace orvane::runtime {

// Blocks of this many bytes or more are mapped.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(2) << 20;

// A block of `bytes` bytes whose contents are unspecified (a large one may
// hold an earlier picture's bytes). Throws std::bad_alloc.
void* AllocateBlock(std::size_t bytes);
// Gives back a block from AllocateBlock, with the size it was asked for.
void ReleaseBlock(void* block, std::size_t bytes) noexcept;

// Whole mapped pages, all zero, for callers that rely on the zeros (a kept
// block is cleared first); null when the memory cannot be had. Release with
// ReleasePages and the same size.
void* MapZeroedPages(std::size_t bytes) noexcept;
void ReleasePages(void* block, std::size_t bytes) noexcept;
// Gives such a block straight back to the kernel instead of keeping it: for
// a block most of whose pages were given back as it was read, whose few
// resident pages would otherwise be kept, and split off unused.
void UnmapPages(void* block, std::size_t bytes) noexcept;
// Gives every kept block back to the kernel.
void ReleaseKeptBlocks() noexcept;
// The bytes of the large blocks kept for reuse.
std::size_t KeptBlockBytes() noexcept;
// Gives the whole pages inside [begin, end) of such a block back to the
// kernel, which is then free to use them elsewhere; they read as zero if they
// are touched again. For a block read once from top to bottom, so that what
// has been read stops counting against the process. Returns where the pages
// it gave back end (`begin` when there were none): a later call from there
// loses no page between the two.
void* DiscardPages(void* begin, void* end) noexcept;

// While one lives, large blocks given back are kept for reuse; when the last
// one ends, what is kept goes back to the kernel. Only around a run of several
// pictures: a process that makes one has no use for them, and memory it
// takes while they are kept (a writer's buffers) would add to its peak.
class KeepBlocks {
 public:
  explicit KeepBlocks(bool keep = true);
  ~KeepBlocks();
  KeepBlocks(const KeepBlocks&) = delete;
  KeepBlocks& operator=(const KeepBlocks&) = delete;

 private:
  bool keep_;
};

// A standard allocator over AllocateBlock. Construction without a value
// leaves the bytes as they are, so that a block every byte of which is
// about to be written is not cleared first; every other path gives a value.
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { ReleaseBlock(p, n * sizeof(T)); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const BlockAllocator&, const BlockAllocator&) { return true; }
};

// Scratch bytes owned by one object: not cleared, since every user writes
// each byte before reading it.
class ScratchBlock {
 public:
  ScratchBlock() = default;
  // Throws std::bad_alloc.
  explicit ScratchBlock(std::size_t bytes)
      : data_(static_cast<unsigned char*>(AllocateBlock(bytes))), size_(bytes) {}
  ScratchBlock(ScratchBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ScratchBlock& operator=(ScratchBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;
  ~ScratchBlock() { Reset(); }

  unsigned char* Data() { return data_; }
  const unsigned char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void Reset() noexcept {
    if (data_) ReleaseBlock(data_, size_);
    data_ = nullptr;
    size_ = 0;
  }

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace orvane::runtime
