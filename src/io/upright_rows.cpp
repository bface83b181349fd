// Placing decoded rows in the upright picture. Rows that stay rows are
// decoded in place and, when mirrored, reversed where they lie; rows that
// become columns are gathered in a band of a few rows and written out column
// by column, each target row receiving the band's pixels as one contiguous
// run, which keeps the scattered writes cache-friendly.
#include <algorithm>
#include <cstring>

#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

// Stored rows gathered before a band is placed: enough for each upright row
// to receive a run of pixels at once.
constexpr int kBandRows = 32;

void MirrorRow(std::uint8_t* row, int width) {
  for (int l = 0, r = width - 1; l < r; ++l, --r) {
    std::uint8_t* a = row + std::size_t(l) * 3;
    std::uint8_t* b = row + std::size_t(r) * 3;
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
  }
}

}  // namespace

UprightPicture::UprightPicture(int stored_width, int stored_height, Orientation orientation,
                               const ColorConverter* color)
    : stored_width_(stored_width),
      stored_height_(stored_height),
      orientation_(orientation),
      color_(color),
      bitmap_(SwapsSides(orientation) ? core::Bitmap::Uninitialized(stored_height, stored_width)
                                      : core::Bitmap::Uninitialized(stored_width, stored_height)) {}

RowWriter::RowWriter(UprightPicture& picture)
    : picture_(picture), swaps_(SwapsSides(picture.orientation_)) {}

std::uint8_t* const* RowWriter::Begin(int first, int count) {
  first_ = first;
  count_ = count;
  rows_.resize(std::size_t(count));
  const int w = picture_.stored_width_;
  const int h = picture_.stored_height_;
  const std::size_t stride = std::size_t(w) * 3;
  if (!swaps_) {
    const Orientation o = picture_.orientation_;
    const bool flip = o == Orientation::Rotate180 || o == Orientation::MirrorVertical;
    for (int i = 0; i < count; ++i) {
      const int y = first + i;
      rows_[std::size_t(i)] = picture_.bitmap_.Data() + std::size_t(flip ? h - 1 - y : y) * stride;
    }
    return rows_.data();
  }
  if (band_rows_ > 0 && (first != band_first_ + band_rows_ || band_rows_ + count > kBandRows)) {
    PlaceBand();
  }
  if (band_rows_ == 0) band_first_ = first;
  const std::size_t needed = std::size_t(std::max(kBandRows, band_rows_ + count)) * stride;
  if (band_.size() < needed) band_.resize(needed);
  for (int i = 0; i < count; ++i)
    rows_[std::size_t(i)] = band_.data() + std::size_t(band_rows_ + i) * stride;
  return rows_.data();
}

void RowWriter::End(int written) {
  count_ = std::min(written, count_);
  const int w = picture_.stored_width_;
  if (!swaps_) {
    const Orientation o = picture_.orientation_;
    const bool mirror = o == Orientation::MirrorHorizontal || o == Orientation::Rotate180;
    for (int i = 0; i < count_; ++i) {
      std::uint8_t* row = rows_[std::size_t(i)];
      if (picture_.color_) picture_.color_->ConvertBgr(row, std::size_t(w));
      if (mirror) MirrorRow(row, w);
    }
    count_ = 0;
    return;
  }
  band_rows_ += count_;
  count_ = 0;
  if (band_rows_ >= kBandRows) PlaceBand();
}

void RowWriter::Flush() {
  if (swaps_ && band_rows_ > 0) PlaceBand();
}

void RowWriter::PlaceBand() {
  const int w = picture_.stored_width_;
  const int h = picture_.stored_height_;
  const std::size_t stride = std::size_t(w) * 3;
  if (picture_.color_) picture_.color_->ConvertBgr(band_.data(), std::size_t(w) * band_rows_);
  // The upright picture is h wide and w high. Stored pixel (x, y) lands in
  // upright row ux(x) at column uy(y): for Transpose (x, y) -> column y,
  // row x; Rotate90 -> column h-1-y, row x; Transverse -> column h-1-y,
  // row w-1-x; Rotate270 -> column y, row w-1-x.
  const Orientation o = picture_.orientation_;
  const bool reverse_rows = o == Orientation::Transverse || o == Orientation::Rotate270;
  const bool reverse_columns = o == Orientation::Rotate90 || o == Orientation::Transverse;
  const std::size_t target_stride = std::size_t(h) * 3;
  std::uint8_t* target = picture_.bitmap_.Data();
  for (int x = 0; x < w; ++x) {
    const int row = reverse_rows ? w - 1 - x : x;
    std::uint8_t* out = target + std::size_t(row) * target_stride;
    const std::uint8_t* in = band_.data() + std::size_t(x) * 3;
    for (int i = 0; i < band_rows_; ++i, in += stride) {
      const int y = band_first_ + i;
      std::uint8_t* p = out + std::size_t(reverse_columns ? h - 1 - y : y) * 3;
      p[0] = in[0];
      p[1] = in[1];
      p[2] = in[2];
    }
  }
  band_rows_ = 0;
}

}  // namespace orvane::io::detail
