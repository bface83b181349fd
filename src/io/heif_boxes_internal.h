// The boxes of an ISO base media file (HEIF's container) and the big-endian fields inside them,
// read without ever reading past the range they are given: the size checks of the HEIF reader
// and our own decoding of HEVC images and grids share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "reader_internal.h"

namespace orvane::io::detail {

// One box of an ISO base media file: its type and where its content lies.
struct Box {
  char type[4];
  std::size_t begin;  // first byte of the content
  std::size_t end;    // one past the last
};

// The boxes lying in [begin, end), in order; stops at one whose size does
// not fit, which libheif then refuses on its own.
inline std::vector<Box> BoxesIn(const std::uint8_t* data, std::size_t begin, std::size_t end) {
  std::vector<Box> boxes;
  std::size_t at = begin;
  while (end - at >= 8) {
    std::uint64_t size = Be32(data + at);
    std::size_t header = 8;
    if (size == 1) {
      if (end - at < 16) break;
      size = std::uint64_t(Be32(data + at + 8)) << 32 | Be32(data + at + 12);
      header = 16;
    } else if (size == 0) {
      size = end - at;
    }
    if (size < header || size > end - at) break;
    Box box{};
    std::memcpy(box.type, data + at + 4, 4);
    box.begin = at + header;
    box.end = at + std::size_t(size);
    boxes.push_back(box);
    at = box.end;
  }
  return boxes;
}

// A reader of big-endian fields that stops, rather than reads past, at the end of its range.
class FieldReader {
 public:
  FieldReader(const std::uint8_t* data, std::size_t begin, std::size_t end)
      : data_(data), at_(begin), end_(end) {}
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  // An unsigned field of `bytes` bytes (0 to 8); 0 once the range has run out.
  std::uint64_t Read(unsigned bytes) {
    if (!ok_ || bytes > 8 || end_ - at_ < bytes) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value = value << 8 | data_[at_ + i];
    at_ += bytes;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t at_;
  std::size_t end_;
  bool ok_ = true;
};

// The first box of `type` among `boxes`, or null.
inline const Box* FindBox(const std::vector<Box>& boxes, const char* type) {
  for (const Box& box : boxes)
    if (std::memcmp(box.type, type, 4) == 0) return &box;
  return nullptr;
}

}  // namespace orvane::io::detail
