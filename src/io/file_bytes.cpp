// Reading a picture file whole, and the declared-size check every reader
// makes before it allocates pixels.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "reader_internal.h"
#include "runtime/unique_fd.h"

namespace orvane::io::detail {
namespace {

runtime::ScratchBlock AllocateBytes(std::size_t size) {
  try {
    // Not cleared: the read overwrites every byte.
    return runtime::ScratchBlock(size == 0 ? 1 : size);
  } catch (const std::bad_alloc&) {
    throw core::OutOfMemoryError(core::msg::OutOfMemory());
  }
}

}  // namespace

runtime::UniqueFd OpenPictureFile(const std::string& path, struct stat& info) {
  // Non-blocking, so that a FIFO's open returns at once instead of waiting for a writer; the
  // flag changes nothing for the regular file that is all we go on to read.
  runtime::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd || fstat(fd.Get(), &info) != 0) {
    throw core::FileError(core::msg::CannotOpenFile(path, core::msg::SystemReason(errno)));
  }
  if (!S_ISREG(info.st_mode)) {
    throw core::FileError(core::msg::CannotOpenFile(path, core::msg::NotARegularFile()));
  }
  if (std::uint64_t(info.st_size) > kMaxPictureFileBytes) {
    throw core::FileError(core::msg::CannotOpenFile(
        path, core::msg::FileLongerThan((long long)(kMaxPictureFileBytes >> 10))));
  }
  return fd;
}

FileBytes FileBytes::Read(const std::string& path) {
  struct stat info {};
  const runtime::UniqueFd fd = OpenPictureFile(path, info);
  FileBytes file;
  // Read at the size the file has now: one that grows meanwhile is cut there, one that
  // shrinks ends early, and the reader says what it makes of either.
  const std::size_t capacity = std::size_t(info.st_size);
  file.data_ = AllocateBytes(capacity);
  while (file.size_ < capacity) {
    const ssize_t n = read(fd.Get(), file.data_.Data() + file.size_, capacity - file.size_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw core::FileError(core::msg::CannotOpenFile(path, core::msg::SystemReason(errno)));
    }
    if (n == 0) break;
    file.size_ += std::size_t(n);
  }
  return file;
}

FileBytes FileBytes::Copy(const void* data, std::size_t size) {
  FileBytes file;
  file.data_ = AllocateBytes(size);
  if (size > 0) std::memcpy(file.data_.Data(), data, size);
  file.size_ = size;
  return file;
}

void CheckDeclaredSize(const LoadContext& context, long long width, long long height) {
  CheckDeclaredSize(context, width, height, context.peak_per_picture);
}

void CheckDeclaredSize(const LoadContext& context, long long width, long long height,
                       double peak_per_picture) {
  const long long max_pixels = std::min(context.options.max_pixels, kMaxSourcePixels);
  if (width > kMaxSourceSide || height > kMaxSourceSide || width * height > max_pixels) {
    throw core::GraphicError(msg::PictureFileTooLarge(context.path, width, height));
  }
  const std::uint64_t estimate = EstimatedLoadBytes(width, height, peak_per_picture);
  if (context.memory_limit > 0 && estimate > context.memory_limit) {
    throw core::GraphicError(msg::PictureNeedsMoreMemoryThanAllowed(
        context.path, width, height, estimate, context.memory_limit));
  }
}

std::uint64_t EstimatedLoadBytes(long long width, long long height, double peak_per_picture) {
  if (width <= 0 || height <= 0) return 0;
  // Within the side and pixel limits, so the product is far from overflowing.
  return std::uint64_t(double(width) * double(height) * 3 * peak_per_picture + 0.5);
}

void RefusePicture(const char* format, const LoadContext& context, const std::string& reason) {
  throw core::GraphicError(msg::CannotReadPicture(format, context.path, reason));
}

std::string TimeBudgetReason(const LoadContext& context) {
  return msg::PictureTakesTooLong((context.options.time_budget.count() + 999) / 1000);
}

void CheckReaderBlock(const LoadContext& context, const char* format, std::uint64_t bytes) {
  if (bytes > kMaxReaderBlock) {
    throw core::GraphicError(msg::CannotReadPicture(
        format, context.path, msg::PictureNeedsTooMuchMemory(kMaxReaderBlock)));
  }
}

void DecodeDeadline::Fail() const {
  throw core::GraphicError(
      msg::CannotReadPicture(format_, context_.path, TimeBudgetReason(context_)));
}

}  // namespace orvane::io::detail
