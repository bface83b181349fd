// The boxes of an ISO base media file (HEIF's container), the big-endian fields inside them and
// the items of its meta box, read without ever reading past the range they are given: the size
// checks of the HEIF reader, our own decoding of HEVC images and grids and the HEVC decoder we
// give libheif share them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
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

// A reader of bits, most significant first, that stops at the end of its bytes.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), bits_(size * 8) {}
  bool ok() const { return ok_; }
  std::uint64_t Read(unsigned count) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (at_ >= bits_) {
        ok_ = false;
        return 0;
      }
      value = value << 1 | ((data_[at_ >> 3] >> (7 - (at_ & 7))) & 1u);
      ++at_;
    }
    return value;
  }
  // A variable-length code: as many zeros as bits of value follow, then a one.
  std::uint64_t Uvlc() {
    unsigned zeros = 0;
    while (ok_ && Read(1) == 0) {
      if (++zeros == 32) {
        ok_ = false;
        return 0;
      }
    }
    return Read(zeros) + ((std::uint64_t(1) << zeros) - 1);
  }

 private:
  const std::uint8_t* data_;
  std::size_t bits_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The most items a HEIF file of ours may hold, and the most tiles a grid may have. A picture at
// our largest side (16384) in tiles of 256 x 256, the smallest any encoder uses for so large a
// picture, is a grid of 4096 tiles; 64 more leave room for the grid itself, thumbnails, an alpha
// plane's few items and metadata. Phones write fewer than 100. libheif's parsing of items takes
// time growing with the square of their number (20 000 take it 40 s), so a file of more is
// refused before libheif sees it.
constexpr std::size_t kMaxHeifItems = 4096 + 64;

// Where a piece of an item's data lies in the file.
struct Extent {
  std::size_t begin, end;
};

// An item's data: a single extent is read where it lies, several are joined.
struct ItemData {
  std::vector<Extent> extents;
  bool cut = false;  // an extent runs past the end of what holds it
  // The extents together are longer than the file: they overlap, which only a file made to
  // have its data read many times over does.
  bool overlong = false;
};

// An item's data read in order across its extents, without joining them.
class ItemCursor {
 public:
  ItemCursor(const std::uint8_t* data, const ItemData& item)
      : data_(data), extents_(item.extents), at_(extents_.empty() ? 0 : extents_[0].begin) {
    Settle();
  }
  bool AtEnd() const { return index_ == extents_.size(); }
  // An unsigned big-endian field of `bytes` bytes; false when the data ends first.
  bool Read(unsigned bytes, std::uint64_t& value) {
    value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      if (AtEnd()) return false;
      value = value << 8 | data_[at_++];
      Settle();
    }
    return true;
  }
  // Copies up to `bytes` bytes to `out` (replacing its content) and passes `skip` bytes in all
  // (skip >= bytes); false when the data ends before `skip` bytes.
  bool Take(std::size_t bytes, std::uint64_t skip, std::vector<std::uint8_t>& out) {
    out.clear();
    while (skip > 0) {
      if (AtEnd()) return false;
      const std::size_t here =
          std::size_t(std::min<std::uint64_t>(skip, std::uint64_t(extents_[index_].end - at_)));
      const std::size_t copied = std::min(here, bytes - std::min(bytes, out.size()));
      out.insert(out.end(), data_ + at_, data_ + at_ + copied);
      at_ += here;
      skip -= here;
      Settle();
    }
    return true;
  }

 private:
  // Moves past extents that have been read to their end.
  void Settle() {
    while (index_ < extents_.size() && at_ >= extents_[index_].end) {
      if (++index_ < extents_.size()) at_ = extents_[index_].begin;
    }
  }

  const std::uint8_t* data_;
  const std::vector<Extent>& extents_;
  std::size_t at_;
  std::size_t index_ = 0;
};

struct ItemInfo {
  char type[4] = {};
  std::vector<std::uint32_t> properties;  // 1-based indexes into the property container
};

// The meta box's items: their types, where their data lies, their properties and references,
// each box read once, so that looking an item up does not read the boxes again.
class HeifItems {
 public:
  // nullopt when the file has no meta box with items and their locations.
  static std::optional<HeifItems> Read(const std::uint8_t* data, std::size_t size);

  // The primary item, as the pitm box names it.
  std::optional<std::uint32_t> Primary() const { return primary_; }
  // How many items the iinf box lists and the iloc box locates (the larger of the two).
  std::size_t Count() const { return count_; }
  const ItemInfo* Info(std::uint32_t item) const;
  bool IsType(std::uint32_t item, const char* type) const {
    const ItemInfo* info = Info(item);
    return info && std::memcmp(info->type, type, 4) == 0;
  }
  // The ids of the items of `type`, in the order iinf lists them.
  std::vector<std::uint32_t> OfType(const char* type) const;
  // The item's data; nullopt when the location box does not list it or puts it elsewhere.
  std::optional<ItemData> Data(std::uint32_t item) const;
  // The item's properties of `type`, in the order they are associated.
  std::vector<const Box*> Properties(std::uint32_t item, const char* type) const;
  const Box* Property(std::uint32_t item, const char* type) const {
    const std::vector<const Box*> found = Properties(item, type);
    return found.empty() ? nullptr : found.front();
  }
  // The items the item refers to by references of `type` ("dimg": a grid's tiles), in order.
  std::vector<std::uint32_t> References(std::uint32_t item, const char* type) const;
  // The item's properties in the order they are associated.
  const std::vector<std::uint32_t>* Associations(std::uint32_t item) const;
  const Box* PropertyAt(std::uint32_t index) const {
    return index >= 1 && index <= properties_.size() ? &properties_[index - 1] : nullptr;
  }
  // Every property in the container, associated or not.
  const std::vector<Box>& AllProperties() const { return properties_; }

 private:
  void ReadLocations(const Box& iloc);

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> order_;  // the ids as iinf lists them
  std::unordered_map<std::uint32_t, ItemInfo> items_;
  // Each item iloc lists: its data, or nullopt for data elsewhere (another file, other items).
  std::unordered_map<std::uint32_t, std::optional<ItemData>> locations_;
  std::vector<Box> properties_;
  std::optional<Box> iref_, idat_;
  std::optional<std::uint32_t> primary_;
};

// The size an HEVC sequence parameter set (a whole NAL unit, or its start) gives its pictures,
// read through the fields before it; nullopt for another kind of NAL unit or one that ends
// first.
std::optional<std::pair<long long, long long>> HevcPictureSize(const std::uint8_t* nal,
                                                               std::size_t size);

}  // namespace orvane::io::detail
