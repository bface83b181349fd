// Where decoded rows go: straight into the upright picture. Readers decode
// rows in the order the file stores them; this puts each where the EXIF
// orientation wants it and converts its colours on the way, so that turning
// and converting a picture cost no copy of it.
#pragma once

#include <cstdint>
#include <vector>

#include "color_profile_internal.h"
#include "core/bitmap.h"
#include "exif_orientation_internal.h"

namespace orvane::io::detail {

// The picture being decoded: its stored size, how it is turned upright, the
// colour conversion, and the upright bitmap (taken uninitialised: the
// readers write every stored row exactly once).
class UprightPicture {
 public:
  // `color` may be null; it must outlive this object.
  UprightPicture(int stored_width, int stored_height, Orientation orientation,
                 const ColorConverter* color);

  int StoredWidth() const { return stored_width_; }
  int StoredHeight() const { return stored_height_; }
  // The finished picture; call once, after every row was written.
  core::Bitmap Take() { return std::move(bitmap_); }

 private:
  friend class RowWriter;

  int stored_width_;
  int stored_height_;
  Orientation orientation_;
  const ColorConverter* color_;
  core::Bitmap bitmap_;
};

// One decoding thread's access to the picture. Begin hands out addresses for
// a run of stored rows (blue, green, red, StoredWidth * 3 bytes each); End
// says they are written, and the rows are converted and placed. When the
// orientation keeps rows as rows, the addresses are the upright picture's
// own rows, and runs may come in any order. When it turns rows into columns
// the addresses are a band of scratch rows, and runs must come in increasing
// order; Flush places what is held (End does so whenever the band is full).
class RowWriter {
 public:
  explicit RowWriter(UprightPicture& picture);
  ~RowWriter() = default;
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // Addresses for stored rows first .. first + count - 1.
  std::uint8_t* const* Begin(int first, int count);
  // The first `written` rows of the last Begin are written (a decoder may
  // deliver fewer rows than it was offered room for).
  void End(int written);
  void Flush();

 private:
  void PlaceBand();

  UprightPicture& picture_;
  bool swaps_;
  std::vector<std::uint8_t*> rows_;
  int first_ = 0;
  int count_ = 0;
  // Scratch band for orientations that swap sides.
  std::vector<std::uint8_t> band_;
  int band_first_ = 0;
  int band_rows_ = 0;
};

}  // namespace orvane::io::detail
