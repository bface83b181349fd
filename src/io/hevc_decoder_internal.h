// What the HEVC decoding over libde265 shares between libheif's plug-in and our own decoding
// of HEVC images and grids.
#pragma once

#include <libde265/de265.h>

#include "reader_internal.h"

namespace orvane::io::detail {

// The first of the decoder's queued warnings that speaks of damage, or DE265_OK; the queue is
// emptied.
de265_error FirstDamage(de265_decoder_context* context);

// A HEIF load under way, for the HEVC decoder libheif runs: libheif tells its decoders nothing of
// the load they decode for, and decodes a grid's tiles on threads of its own. While any scope
// lives, the decoder refuses a parameter set whose pictures no load under way allows, and stops
// before a picture once every load under way is past its time budget. (With one load at a time,
// as a run of ours has, that is the load's own limits and budget; loads side by side never cut
// each other short.) Without a scope the decoder holds pictures to kMaxSourcePixels and
// kMaxSourceSide.
class HevcLoadScope {
 public:
  explicit HevcLoadScope(const LoadContext& context);
  ~HevcLoadScope();
  HevcLoadScope(const HevcLoadScope&) = delete;
  HevcLoadScope& operator=(const HevcLoadScope&) = delete;

 private:
  long long max_pixels_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace orvane::io::detail
