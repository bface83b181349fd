// The items of a HEIF file's meta box, read once for the size checks before libheif, for our own
// decoding of HEVC images and grids, and the parameter sets the HEVC decoders are given.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "heif_boxes_internal.h"

namespace orvane::io::detail {

// Builds an index over the meta box and answers lookups by item id: type, properties, references
// and data ranges. Read fills the item table from iinf first, because ipma associations are
// attached only to items already in it, and ReadLocations turns iloc into byte ranges of the
// buffer. The index keeps the caller's pointer, not a copy, so the buffer must outlive it. A
// missing meta, iinf or iloc yields nullopt, while a missing iprp only leaves items without
// properties. HevcPictureSize stands apart and parses a single NAL unit.
std::optional<HeifItems> HeifItems::Read(const std::uint8_t* data, std::size_t size) {
  const std::vector<Box> top = BoxesIn(data, 0, size);
  const Box* meta = FindBox(top, "meta");
  // Four bytes of version and flags come before meta's child boxes; the length test keeps begin +
  // 4 within the box.
  if (!meta || meta->end - meta->begin < 4) return std::nullopt;
  const std::vector<Box> in_meta = BoxesIn(data, meta->begin + 4, meta->end);
  const Box* iinf = FindBox(in_meta, "iinf");
  const Box* iloc = FindBox(in_meta, "iloc");
  if (!iinf || !iloc) return std::nullopt;
  HeifItems items;
  items.data_ = data;
  items.size_ = size;
  if (const Box* iref = FindBox(in_meta, "iref")) items.iref_ = *iref;
  if (const Box* idat = FindBox(in_meta, "idat")) items.idat_ = *idat;
  if (const Box* pitm = FindBox(in_meta, "pitm")) {
    FieldReader r(data, pitm->begin, pitm->end);
    const unsigned version = unsigned(r.Read(1));
    r.Read(3);
    const std::uint32_t id = std::uint32_t(r.Read(version == 0 ? 2 : 4));
    // A cut pitm leaves primary_ unset instead of holding a half-read id.
    if (r.ok()) items.primary_ = id;
  }

  FieldReader header(data, iinf->begin, iinf->end);
  const unsigned iinf_version = unsigned(header.Read(1));
  header.Read(3);
  // The declared entry count is only stepped over: the loop below goes by the boxes really
  // present.
  header.Read(iinf_version == 0 ? 2 : 4);
  if (!header.ok()) return std::nullopt;
  std::size_t listed = 0;
  for (const Box& infe : BoxesIn(data, header.at(), iinf->end)) {
    if (std::memcmp(infe.type, "infe", 4) != 0) continue;
    // Counted before the tests below, so entries skipped for their version or length still count
    // towards the item limit.
    ++listed;
    FieldReader entry(data, infe.begin, infe.end);
    const unsigned version = unsigned(entry.Read(1));
    entry.Read(3);
    if (version < 2) continue;  // no item type before version 2
    const std::uint32_t id = std::uint32_t(entry.Read(version == 2 ? 2 : 4));
    entry.Read(2);  // protection index
    if (!entry.ok() || infe.end - entry.at() < 4) continue;
    ItemInfo info;
    std::memcpy(info.type, data + entry.at(), 4);
    // With a repeated id the first entry wins, and order_ takes the id once, so OfType cannot list
    // an item twice.
    if (items.items_.emplace(id, info).second) items.order_.push_back(id);
  }
  items.ReadLocations(*iloc);
  // Either box may list more than the other: 3 infe entries and 5 locations count as 5.
  // ReadLocations must therefore run first, and it needs data_, size_ and idat_ set.
  items.count_ = std::max(listed, items.locations_.size());

  const Box* iprp = FindBox(in_meta, "iprp");
  if (!iprp) return items;
  const std::vector<Box> in_iprp = BoxesIn(data, iprp->begin, iprp->end);
  if (const Box* ipco = FindBox(in_iprp, "ipco"))
    items.properties_ = BoxesIn(data, ipco->begin, ipco->end);
  for (const Box& ipma : in_iprp) {
    if (std::memcmp(ipma.type, "ipma", 4) != 0) continue;
    FieldReader r(data, ipma.begin, ipma.end);
    const unsigned version = unsigned(r.Read(1));
    // Flag bit 0 widens each association to two bytes, with 15 bits of index instead of 7. In the
    // narrow form a byte of 0x83 gives index 3.
    const unsigned flags = unsigned(r.Read(3));
    const std::uint64_t entries = r.Read(4);
    for (std::uint64_t e = 0; e < entries && r.ok(); ++e) {
      const std::uint32_t id = std::uint32_t(r.Read(version < 1 ? 2 : 4));
      const unsigned count = unsigned(r.Read(1));
      std::vector<std::uint32_t> indexes;
      for (unsigned a = 0; a < count && r.ok(); ++a) {
        // The top bit says whether the property is essential.
        indexes.push_back((flags & 1) ? std::uint32_t(r.Read(2) & 0x7FFF)
                                      : std::uint32_t(r.Read(1) & 0x7F));
      }
      // An entry cut short is dropped whole, so no partial list reaches the item.
      if (!r.ok()) break;
      const auto found = items.items_.find(id);
      if (found != items.items_.end()) {
        // Appended rather than assigned, since an item may be named by several entries or ipma
        // boxes.
        std::vector<std::uint32_t>& properties = found->second.properties;
        properties.insert(properties.end(), indexes.begin(), indexes.end());
      }
    }
  }
  return items;
}

// Reads the location box once, every item and every extent of it.
void HeifItems::ReadLocations(const Box& iloc) {
  FieldReader r(data_, iloc.begin, iloc.end);
  const unsigned version = unsigned(r.Read(1));
  r.Read(3);
  const unsigned sizes = unsigned(r.Read(1));
  // Each half byte is a field width in bytes: 0x44 means four-byte offsets and four-byte lengths.
  const unsigned offset_size = sizes >> 4, length_size = sizes & 15;
  const unsigned more = unsigned(r.Read(1));
  const unsigned base_offset_size = more >> 4;
  const unsigned index_size = version >= 1 ? (more & 15) : 0;
  const std::uint64_t count = r.Read(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < count && r.ok(); ++i) {
    const std::uint32_t id = std::uint32_t(r.Read(version < 2 ? 2 : 4));
    const unsigned method = version >= 1 ? unsigned(r.Read(2) & 15) : 0;
    const std::uint64_t reference = r.Read(2);
    const std::uint64_t base = r.Read(base_offset_size);
    const std::uint64_t extent_count = r.Read(2);
    ItemData result;
    // Construction method 0: offsets into the file; 1: into the item data box.
    std::size_t holder_begin = 0, holder_end = size_;
    if (method == 1 && idat_) {
      holder_begin = idat_->begin;
      holder_end = idat_->end;
    }
    // Only data in this file can be located. For other items the extents are still read, to keep
    // the reader in step with the next item.
    const bool here = reference == 0 && (method == 0 || (method == 1 && idat_));
    const std::uint64_t held = holder_end - holder_begin;
    std::uint64_t total = 0;
    for (std::uint64_t e = 0; e < extent_count && r.ok(); ++e) {
      if (result.overlong) {
        // The rest of the item's extents are passed over at once: fields of no bytes at all
        // would otherwise have 65535 extents read for every item.
        const std::uint64_t field_bytes = index_size + offset_size + length_size;
        // With 10 extents, stopped at e = 3 and 8 bytes of fields each, 7 * 8 = 56 bytes are
        // skipped.
        const std::uint64_t rest = (extent_count - e) * field_bytes;
        if (rest > iloc.end - r.at()) {
          r.Read(9);  // past the end: the box is cut
        } else {
          r = FieldReader(data_, r.at() + std::size_t(rest), iloc.end);
        }
        break;
      }
      r.Read(index_size);
      const std::uint64_t offset = base + r.Read(offset_size);
      const std::uint64_t length = r.Read(length_size);
      if (!here) continue;
      // A length of 0 runs to the end of what holds the data.
      if (offset > held || (length != 0 && length > held - offset)) {
        // An extent reaching outside its holder is left out and the item marked, while its other
        // extents stay. Comparing length with held - offset avoids a sum that could wrap.
        result.cut = true;
        continue;
      }
      const std::size_t begin = holder_begin + std::size_t(offset);
      const std::size_t end = length == 0 ? holder_end : begin + std::size_t(length);
      if (end == begin) continue;
      total += end - begin;
      // Overlapping extents can add up to more than the file: in 1000 bytes, two extents of 600
      // make 1200. The first is kept, and the mark lets CheckDeclaredSides refuse a coded image.
      if (total > size_) {
        result.overlong = true;
        continue;
      }
      result.extents.push_back(Extent{begin, end});
    }
    // When the box ends early, the item being read is discarded and earlier ones stay.
    if (!r.ok()) break;
    if (!here || extent_count == 0) {
      // Recorded without data, so the item still counts in locations_.size().
      locations_.emplace(id, std::nullopt);
    } else {
      locations_.emplace(id, std::move(result));
    }
  }
}

const ItemInfo* HeifItems::Info(std::uint32_t item) const {
  const auto found = items_.find(item);
  return found == items_.end() ? nullptr : &found->second;
}

std::vector<std::uint32_t> HeifItems::OfType(const char* type) const {
  std::vector<std::uint32_t> ids;
  for (const std::uint32_t id : order_)
    if (IsType(id, type)) ids.push_back(id);
  return ids;
}

// Null means an unknown item; a known item without properties gives an empty list.
const std::vector<std::uint32_t>* HeifItems::Associations(std::uint32_t item) const {
  const ItemInfo* info = Info(item);
  return info ? &info->properties : nullptr;
}

std::vector<const Box*> HeifItems::Properties(std::uint32_t item, const char* type) const {
  std::vector<const Box*> found;
  if (const std::vector<std::uint32_t>* indexes = Associations(item)) {
    for (const std::uint32_t index : *indexes) {
      const Box* box = PropertyAt(index);
      if (box && std::memcmp(box->type, type, 4) == 0) found.push_back(box);
    }
  }
  return found;
}

// Scans iref anew on each call. Targets keep their file order and repeats, and matching boxes for
// the same item add to one list.
std::vector<std::uint32_t> HeifItems::References(std::uint32_t item, const char* type) const {
  std::vector<std::uint32_t> to;
  if (!iref_) return to;
  FieldReader header(data_, iref_->begin, iref_->end);
  const unsigned version = unsigned(header.Read(1));
  header.Read(3);
  if (!header.ok()) return to;
  const unsigned id_size = version == 0 ? 2 : 4;
  for (const Box& reference : BoxesIn(data_, header.at(), iref_->end)) {
    if (std::memcmp(reference.type, type, 4) != 0) continue;
    FieldReader r(data_, reference.begin, reference.end);
    const std::uint32_t from = std::uint32_t(r.Read(id_size));
    const unsigned count = unsigned(r.Read(2));
    if (!r.ok() || from != item) continue;
    for (unsigned i = 0; i < count && r.ok(); ++i) {
      const std::uint32_t id = std::uint32_t(r.Read(id_size));
      if (r.ok()) to.push_back(id);
    }
  }
  return to;
}

// Gives nullopt both for an item iloc does not list and for one whose data cannot be located here.
std::optional<ItemData> HeifItems::Data(std::uint32_t item) const {
  const auto found = locations_.find(item);
  if (found == locations_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::pair<long long, long long>> HevcPictureSize(const std::uint8_t* nal,
                                                               std::size_t size) {
  // The type is the six bits after the top one: a first byte of 0x42 gives 33, a sequence
  // parameter set.
  if (size < 3 || ((nal[0] >> 1) & 0x3F) != 33) return std::nullopt;
  std::vector<std::uint8_t> payload;
  payload.reserve(size - 2);
  unsigned zeros = 0;
  for (std::size_t i = 2; i < size; ++i) {
    // HEVC puts a 3 after two zero bytes so that no start code appears in the payload: 00 00 03 01
    // stands for 00 00 01. Left in, it would shift every later field.
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    payload.push_back(nal[i]);
    zeros = nal[i] == 0 ? zeros + 1 : 0;
  }
  BitReader b(payload.data(), payload.size());
  b.Read(4);  // video parameter set
  // Three bits give 0 to 7, which keeps the indexes below inside the arrays of 8.
  const unsigned sub_layers = unsigned(b.Read(3));
  b.Read(1);
  b.Read(88);  // the general profile
  b.Read(8);   // and level
  bool profile[8] = {}, level[8] = {};
  for (unsigned i = 0; i < sub_layers; ++i) {
    // All the presence flags come before the first sub-layer's data, so they have to be remembered
    // for the second loop.
    profile[i] = b.Read(1) != 0;
    level[i] = b.Read(1) != 0;
  }
  // The flags are padded to eight pairs: 2 sub-layers take 4 bits and are followed by 12 of
  // padding. With none, there is no padding either.
  if (sub_layers > 0)
    for (unsigned i = sub_layers; i < 8; ++i) b.Read(2);
  for (unsigned i = 0; i < sub_layers; ++i) {
    if (profile[i]) b.Read(88);
    if (level[i]) b.Read(8);
  }
  b.Uvlc();  // this set's id
  const std::uint64_t chroma = b.Uvlc();
  // The flag is in the stream only when chroma is 3; reading it otherwise would misplace the
  // width.
  const bool separate_planes = chroma == 3 && b.Read(1) != 0;
  long long width = (long long)b.Uvlc();
  long long height = (long long)b.Uvlc();
  if (!b.ok()) return std::nullopt;
  // The coded size is a whole number of blocks; the conformance window takes the padding off,
  // so that a picture at the limits is not refused for its last block.
  if (b.Read(1)) {
    // Window offsets count chroma samples: 4:2:0 doubles them both ways, 4:2:2 only across.
    const long long unit_x = (chroma == 1 || chroma == 2) && !separate_planes ? 2 : 1;
    const long long unit_y = chroma == 1 && !separate_planes ? 2 : 1;
    const std::uint64_t left = b.Uvlc(), right = b.Uvlc(), top = b.Uvlc(), bottom = b.Uvlc();
    const long long cut_x = (long long)(left + right) * unit_x;
    // For 4:2:0 at 1920 x 1088, a bottom offset of 4 cuts 8 rows and leaves 1080.
    const long long cut_y = (long long)(top + bottom) * unit_y;
    // A window that is cut short or would leave no picture is ignored, and the coded size is
    // returned.
    if (b.ok() && cut_x < width && cut_y < height) {
      width -= cut_x;
      height -= cut_y;
    }
  }
  return std::make_pair(width, height);
}

}  // namespace orvane::io::detail
