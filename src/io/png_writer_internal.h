// The PNG writer's parts, for the tests: the row filter libpng's adaptive
// choice uses, and the writer with the band height given.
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

// WritePng with `rows_per_band` rows deflated together: the file's bytes
// depend on it, not on the number of threads.
void WritePngInBands(const core::Bitmap& picture, std::FILE* out, const std::string& name,
                     int level, int rows_per_band);

}  // namespace orvane::io::detail
