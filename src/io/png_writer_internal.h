// The PNG writer's part the tests reach: the row filter libpng's adaptive
// choice uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/bitmap.h"

namespace orvane::io::detail {

// Filters one row of `bytes` bytes (3 per pixel) the way libpng chooses by
// default: each of the five filters is tried and the one whose output has
// the smallest sum of absolute values (bytes read as signed) is kept, the
// first of equals. `previous` is the row above, null for the first row.
// Writes the filter type and the filtered bytes to `out` (bytes + 1 long).
void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t bytes,
               std::uint8_t* out);

}  // namespace orvane::io::detail
