// What the HEVC decoding over libde265 shares between libheif's plug-in and our own decoding
// of HEVC images and grids.
#pragma once

#include <libde265/de265.h>

namespace orvane::io::detail {

// The first of the decoder's queued warnings that speaks of damage, or DE265_OK; the queue is
// emptied.
de265_error FirstDamage(de265_decoder_context* context);

}  // namespace orvane::io::detail
