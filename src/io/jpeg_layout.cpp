// Walking a JPEG file's segments: the metadata we need (EXIF, the pieces of
// an ICC profile) and, for progressive files, where each scan starts and
// ends. The walk trusts no length and stops at the first thing it does not
// expect; decoding then goes the plain way, where libjpeg judges the file.
#include <algorithm>
#include <cstring>

#include "core/messages.h"
#include "jpeg_internal.h"
#include "messages.h"

namespace orvane::io::detail {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD, kDht = 0xC4,
                       kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp14 = 0xEE, kCom = 0xFE;

bool IsSof(std::uint8_t marker) {
  // C0..CF except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsApp(std::uint8_t marker) { return marker >= 0xE0 && marker <= 0xEF; }

// The end of entropy-coded data starting at `from`: the first 0xFF that
// begins a marker other than a restart marker, as libjpeg's bit reader sees
// it (0xFF 0x00 is a stuffed byte, runs of 0xFF are fill). `size` when the
// data runs to the end of the file.
std::size_t EntropyEnd(const std::uint8_t* data, std::size_t size, std::size_t from) {
  std::size_t i = from;
  for (;;) {
    const void* ff = std::memchr(data + i, 0xFF, size - i);
    if (!ff) return size;
    const std::size_t at = std::size_t(static_cast<const std::uint8_t*>(ff) - data);
    std::size_t j = at + 1;
    while (j < size && data[j] == 0xFF) ++j;
    if (j >= size) return size;
    const std::uint8_t code = data[j];
    if (code != 0x00 && !(code >= 0xD0 && code <= 0xD7)) return at;
    i = j + 1;
    if (i >= size) return size;
  }
}

// Joins the APP2 "ICC_PROFILE" pieces: each carries its number (from 1) and
// the count; all must be there exactly once.
void JoinProfile(const std::vector<JpegSegment>& pieces, JpegLayout& layout) {
  if (pieces.empty()) return;
  constexpr std::size_t kPrefix = 4 + 12 + 2;  // marker, length, "ICC_PROFILE\0", number, count
  const int count = pieces.front().data[4 + 12 + 1];
  std::vector<const JpegSegment*> ordered(std::size_t(count), nullptr);
  std::size_t total = 0;
  for (const JpegSegment& piece : pieces) {
    const int number = piece.data[4 + 12];
    if (piece.data[4 + 12 + 1] != count || number < 1 || number > count ||
        ordered[std::size_t(number - 1)]) {
      layout.icc_problem = msg::ProfileChunksIncomplete();
      return;
    }
    ordered[std::size_t(number - 1)] = &piece;
    total += piece.size - kPrefix;
  }
  if (count == 0 || std::find(ordered.begin(), ordered.end(), nullptr) != ordered.end()) {
    layout.icc_problem = msg::ProfileChunksIncomplete();
    return;
  }
  if (total > kMaxProfileBytes) {
    layout.icc_problem = msg::ProfileTooLarge(kMaxProfileBytes);
    return;
  }
  layout.icc.reserve(total);
  for (const JpegSegment* piece : ordered)
    layout.icc.insert(layout.icc.end(), piece->data + kPrefix, piece->data + piece->size);
}

}  // namespace

JpegLayout ReadJpegLayout(const std::uint8_t* data, std::size_t size) {
  JpegLayout layout;
  if (size < 2 || data[0] != 0xFF || data[1] != kSoi) return layout;
  layout.header.push_back({data, 2});
  std::vector<JpegSegment> profile_pieces;
  std::vector<JpegSegment> pending_tables;
  bool progressive = false;
  std::size_t i = 2;
  for (;;) {
    // A marker: 0xFF, maybe more 0xFF fill, then its code.
    if (i >= size || data[i] != 0xFF) break;
    while (i < size && data[i] == 0xFF) ++i;
    if (i >= size) break;
    const std::uint8_t marker = data[i++];
    if (marker == kEoi) {
      layout.complete = progressive && !layout.scans.empty();
      break;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) break;
    if (i + 2 > size) break;
    const std::size_t length = std::size_t(data[i]) << 8 | data[i + 1];
    if (length < 2 || length > size - i) break;
    // Fill bytes before a marker are dropped from the segment we keep.
    const JpegSegment segment{data + i - 2, length + 2};
    i += length;

    const bool before_scans = layout.scans.empty();
    if (marker == kSos) {
      if (!progressive) {
        // A sequential file: everything we need lies before its first scan.
        break;
      }
      JpegScan scan;
      scan.tables = std::move(pending_tables);
      pending_tables.clear();
      scan.header = segment;
      const std::uint8_t* p = segment.data + 4;
      const std::size_t body = length - 2;
      if (body < 1) break;
      scan.component_count = p[0];
      if (scan.component_count < 1 || scan.component_count > 4 ||
          body != std::size_t(1 + 2 * scan.component_count + 3)) {
        break;
      }
      for (int c = 0; c < scan.component_count; ++c) scan.component_ids[c] = p[1 + 2 * c];
      const std::uint8_t* q = p + 1 + 2 * scan.component_count;
      scan.ss = q[0];
      scan.se = q[1];
      scan.ah = q[2] >> 4;
      scan.al = q[2] & 15;
      const std::size_t end = EntropyEnd(data, size, i);
      if (end >= size) break;  // the data runs off the end: truncated
      scan.data = {data + i, end - i};
      layout.scans.push_back(std::move(scan));
      i = end;
      continue;
    }
    if (before_scans) {
      if (IsSof(marker)) {
        if (layout.sof_index >= 0) break;
        layout.sof_index = int(layout.header.size());
        layout.frame_marker = marker;
        layout.header.push_back(segment);
        progressive = marker == 0xC2;
      } else if (marker == kDqt || marker == kDht || marker == kDri || marker == kApp0 ||
                 marker == kApp14) {
        layout.header.push_back(segment);
      } else if (marker == kApp1 && layout.exif.empty() && length >= 2 + 6 &&
                 std::memcmp(segment.data + 4, "Exif\0\0", 6) == 0) {
        layout.exif.assign(segment.data + 4, segment.data + segment.size);
      } else if (marker == kApp2 && length >= 2 + 14 &&
                 std::memcmp(segment.data + 4, "ICC_PROFILE\0", 12) == 0) {
        profile_pieces.push_back(segment);
      } else if (!IsApp(marker) && marker != kCom) {
        // DNL, DAC, DHP, EXP or unknown markers: leave the file to libjpeg.
        break;
      }
    } else if (marker == kDht || marker == kDri) {
      pending_tables.push_back(segment);
    } else if (!IsApp(marker) && marker != kCom) {
      // Anything else between scans (a new quantisation table among them)
      // is beyond the pipelined decoder: the walk ends incomplete.
      break;
    }
  }
  JoinProfile(profile_pieces, layout);
  if (!layout.complete) layout.scans.clear();
  return layout;
}

}  // namespace orvane::io::detail
