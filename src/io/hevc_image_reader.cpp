// HEIC pictures decoded by our own code over libde265: an HEVC image, or a grid of HEVC tiles
// as phones store their photographs (4032 x 3024 as 8 x 6 tiles of 512 x 512). Each tile is
// decoded on its own, its colours turned into blue, green, red and put straight where they
// belong in the upright bitmap, tiles side by side on every core. libheif would assemble the
// whole picture in planes of its own first and then copy it once more into interleaved rows,
// three times the bitmap beside it; here a worker holds one decoded tile at a time.
//
// The colours are converted as libheif converts them (nearest chroma sample, its factors for
// video range, the matrix of the image's nclx description or of the stream itself), so that a
// picture looks the same whichever way it was read; what this path does not take (alpha, a
// clean aperture, other depths than 8 bits, other codecs and derivations) is left to libheif.
#include <libde265/de265.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "color_profile_internal.h"
#include "core/errors.h"
#include "core/messages.h"
#include "exif_orientation_internal.h"
#include "heif_boxes_internal.h"
#include "hevc_decoder_internal.h"
#include "messages.h"
#include "reader_internal.h"
#include "runtime/parallel.h"

namespace orvane::io::detail {
namespace {

// Colour description of an nclx box (or of an HEVC stream's own video signal information).
struct Nclx {
  int primaries = 2;
  int matrix = 2;
  bool full_range = true;
};

// ---- how the stored picture is turned upright ----

// A turn or mirror as the matrix it applies to coordinates about the picture's centre (x to
// the right, y down).
struct Turn {
  int a = 1, b = 0, c = 0, d = 1;  // x' = a x + b y, y' = c x + d y
  Turn Then(const Turn& next) const {
    return {next.a * a + next.b * c, next.a * b + next.b * d, next.c * a + next.d * c,
            next.c * b + next.d * d};
  }
  bool operator==(const Turn&) const = default;
};

// The orientation the file's rotations (irot, a quarter turn anticlockwise per step) and mirrors
// (imir: axis 0 turns the picture upside down, axis 1 mirrors it left to right, as libheif reads
// and writes them) make, applied in the order they are associated; nullopt when a clean aperture is
// among them, which libheif then applies.
std::optional<Orientation> ItemOrientation(const HeifItems& items, std::uint32_t item,
                                           const std::uint8_t* data) {
  Turn turn;
  const std::vector<std::uint32_t>* associations = items.Associations(item);
  if (!associations) return Orientation::Normal;
  for (const std::uint32_t index : *associations) {
    const Box* box = items.PropertyAt(index);
    if (!box) continue;
    if (std::memcmp(box->type, "clap", 4) == 0) return std::nullopt;
    const bool irot = std::memcmp(box->type, "irot", 4) == 0;
    const bool imir = std::memcmp(box->type, "imir", 4) == 0;
    if ((!irot && !imir) || box->end <= box->begin) continue;
    const unsigned value = data[box->begin];
    if (irot) {
      for (unsigned q = 0; q < (value & 3); ++q) turn = turn.Then(Turn{0, 1, -1, 0});
    } else {
      turn = turn.Then((value & 1) ? Turn{-1, 0, 0, 1} : Turn{1, 0, 0, -1});
    }
  }
  const struct {
    Turn turn;
    Orientation orientation;
  } kOrientations[] = {
      {{1, 0, 0, 1}, Orientation::Normal},       {{-1, 0, 0, 1}, Orientation::MirrorHorizontal},
      {{-1, 0, 0, -1}, Orientation::Rotate180},  {{1, 0, 0, -1}, Orientation::MirrorVertical},
      {{0, 1, 1, 0}, Orientation::Transpose},    {{0, -1, 1, 0}, Orientation::Rotate90},
      {{0, -1, -1, 0}, Orientation::Transverse}, {{0, 1, -1, 0}, Orientation::Rotate270},
  };
  for (const auto& known : kOrientations)
    if (known.turn == turn) return known.orientation;
  return std::nullopt;
}

// ---- colours ----

Nclx ReadNclx(const std::uint8_t* data, const Box& colr) {
  Nclx nclx;
  FieldReader r(data, colr.begin, colr.end);
  const std::uint64_t kind = r.Read(4);
  nclx.primaries = int(r.Read(2));
  r.Read(2);  // transfer
  nclx.matrix = int(r.Read(2));
  if (kind == 0x6E636C78) {  // nclx
    nclx.full_range = (r.Read(1) & 0x80) != 0;
  } else {  // nclc: full range only for RGB
    nclx.full_range = nclx.matrix == 0;
  }
  return nclx;
}

// The item's own nclx description, if it has one.
std::optional<Nclx> ItemNclx(const HeifItems& items, std::uint32_t item, const std::uint8_t* data) {
  for (const Box* colr : items.Properties(item, "colr")) {
    if (colr->end - colr->begin >= 10 && (std::memcmp(data + colr->begin, "nclx", 4) == 0 ||
                                          std::memcmp(data + colr->begin, "nclc", 4) == 0))
      return ReadNclx(data, *colr);
  }
  return std::nullopt;
}

// The weights of red and blue in luma (Kr, Kb) for a matrix of ITU-T H.273, with BT.601's for
// the unspecified ones; matrices 12 and 13 derive them from the primaries' chromaticities.
std::pair<float, float> LumaWeights(int matrix, int primaries) {
  switch (matrix) {
    case 1:
      return {0.2126f, 0.0722f};
    case 4:
      return {0.30f, 0.11f};
    case 7:
      return {0.212f, 0.087f};
    case 9:
    case 10:
      return {0.2627f, 0.0593f};
    case 12:
    case 13:
      break;
    default:
      return {0.299f, 0.114f};
  }
  // Red, green, blue and white x, y of the primaries H.273 lists.
  struct Chromaticities {
    int code;
    float rx, ry, gx, gy, bx, by, wx, wy;
  };
  static constexpr Chromaticities kPrimaries[] = {
      {1, 0.640f, 0.330f, 0.300f, 0.600f, 0.150f, 0.060f, 0.3127f, 0.3290f},
      {4, 0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f, 0.310f, 0.316f},
      {5, 0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f},
      {6, 0.630f, 0.340f, 0.310f, 0.595f, 0.155f, 0.070f, 0.3127f, 0.3290f},
      {7, 0.630f, 0.340f, 0.310f, 0.595f, 0.155f, 0.070f, 0.3127f, 0.3290f},
      {8, 0.681f, 0.319f, 0.243f, 0.692f, 0.145f, 0.049f, 0.310f, 0.316f},
      {9, 0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f},
      {11, 0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.314f, 0.351f},
      {12, 0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.3127f, 0.3290f},
      {22, 0.630f, 0.340f, 0.295f, 0.605f, 0.155f, 0.077f, 0.3127f, 0.3290f},
  };
  for (const Chromaticities& p : kPrimaries) {
    if (p.code != primaries) continue;
    const float zr = 1 - (p.rx + p.ry), zg = 1 - (p.gx + p.gy), zb = 1 - (p.bx + p.by);
    const float zw = 1 - (p.wx + p.wy);
    const float denominator =
        p.wy * (p.rx * (p.gy * zb - p.by * zg) + p.gx * (p.by * zr - p.ry * zb) +
                p.bx * (p.ry * zg - p.gy * zr));
    if (denominator == 0) break;
    const float kr = p.ry *
                     (p.wx * (p.gy * zb - p.by * zg) + p.wy * (p.bx * zg - p.gx * zb) +
                      zw * (p.gx * p.by - p.bx * p.gy)) /
                     denominator;
    const float kb = p.by *
                     (p.wx * (p.ry * zg - p.gy * zr) + p.wy * (p.gx * zr - p.rx * zg) +
                      zw * (p.rx * p.gy - p.gx * p.ry)) /
                     denominator;
    return {kr, kb};
  }
  return {0.299f, 0.114f};
}

// 8-bit Y'CbCr to R'G'B', by tables of each sample's share in single precision, summed in the
// order libheif sums them, so that both give the same bytes.
class YcbcrToRgb {
 public:
  explicit YcbcrToRgb(const Nclx& nclx) : matrix_(nclx.matrix) {
    if (matrix_ == 0 || matrix_ == 8) return;  // GBR, YCgCo: no weights
    const auto [kr, kb] = LumaWeights(nclx.matrix, nclx.primaries);
    const float r_cr = 2 * (1 - kr);
    const float g_cb = 2 * kb * (1 - kb) / (kb + kr - 1);
    const float g_cr = 2 * kr * (1 - kr) / (kb + kr - 1);
    const float b_cb = 2 * (1 - kb);
    for (int v = 0; v < 256; ++v) {
      float luma = float(v), chroma = float(v - 128);
      if (!nclx.full_range) {
        // Video range, with libheif's factors (close to 255 / 219 and 255 / 224).
        luma = (luma - 16) * 1.1689f;
        chroma = chroma * 1.1429f;
      }
      y_[v] = luma;
      r_cr_[v] = r_cr * chroma;
      g_cb_[v] = g_cb * chroma;
      g_cr_[v] = g_cr * chroma;
      b_cb_[v] = b_cb * chroma;
    }
  }

  // `width` pixels into blue, green, red; chroma samples shared by 1 << shift_x pixels.
  void Row(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, int shift_x,
           int width, std::uint8_t* out) const {
    if (matrix_ == 0) {
      for (int x = 0; x < width; ++x, out += 3) {
        out[0] = cb[x >> shift_x];
        out[1] = y[x];
        out[2] = cr[x >> shift_x];
      }
      return;
    }
    if (matrix_ == 8) {
      for (int x = 0; x < width; ++x, out += 3) {
        const int cg = cb[x >> shift_x] - 128, co = cr[x >> shift_x] - 128;
        const int t = y[x] - cg;
        out[0] = Clip8(t - co);
        out[1] = Clip8(y[x] + cg);
        out[2] = Clip8(t + co);
      }
      return;
    }
    for (int x = 0; x < width; ++x, out += 3) {
      const float luma = y_[y[x]];
      const std::uint8_t u = cb[x >> shift_x], v = cr[x >> shift_x];
      out[0] = Round(luma + b_cb_[u]);
      out[1] = Round(luma + g_cb_[u] + g_cr_[v]);
      out[2] = Round(luma + r_cr_[v]);
    }
  }

 private:
  static std::uint8_t Clip8(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }
  // Rounded half up, truncating toward zero as a conversion to an integer does.
  static std::uint8_t Round(float v) { return Clip8(int(long(v + 0.5f))); }

  int matrix_;
  float y_[256] = {}, r_cr_[256] = {}, g_cb_[256] = {}, g_cr_[256] = {}, b_cb_[256] = {};
};

// ---- placing rows in the upright bitmap ----

// Where the stored picture's pixels go in the upright bitmap, with the colour conversion on the
// way. Safe to use from several threads for different pixels.
class Placement {
 public:
  Placement(core::Bitmap& upright, int stored_width, int stored_height, Orientation orientation,
            const ColorConverter* color)
      : upright_(upright),
        width_(stored_width),
        height_(stored_height),
        orientation_(orientation),
        color_(color) {}

  // Where a run of stored pixels starting at (x, y) can be written in place (rows kept as rows,
  // not mirrored), or null: then the run is made elsewhere and handed to Place.
  std::uint8_t* InPlace(int x, int y) const {
    if (orientation_ == Orientation::Normal) return upright_.ScanLine(y) + std::size_t(x) * 3;
    if (orientation_ == Orientation::MirrorVertical)
      return upright_.ScanLine(height_ - 1 - y) + std::size_t(x) * 3;
    return nullptr;
  }
  // The run of `count` pixels written at InPlace(x, y) is finished.
  void Finish(std::uint8_t* run, int count) const {
    if (color_) color_->ConvertBgr(run, std::size_t(count));
  }
  // `rows` runs of `count` pixels (stride count * 3) of stored rows y.., starting at column x,
  // converted and placed; the runs are converted where they lie.
  void Place(std::uint8_t* runs, int x, int y, int count, int rows) const {
    if (color_) color_->ConvertBgr(runs, std::size_t(count) * std::size_t(rows));
    const std::size_t stride = std::size_t(count) * 3;
    if (!SwapsSides(orientation_)) {
      const bool flip =
          orientation_ == Orientation::Rotate180 || orientation_ == Orientation::MirrorVertical;
      const bool mirror =
          orientation_ == Orientation::MirrorHorizontal || orientation_ == Orientation::Rotate180;
      for (int i = 0; i < rows; ++i) {
        const int stored_y = y + i;
        std::uint8_t* row = upright_.ScanLine(flip ? height_ - 1 - stored_y : stored_y);
        const std::uint8_t* in = runs + std::size_t(i) * stride;
        if (!mirror) {
          std::memcpy(row + std::size_t(x) * 3, in, stride);
          continue;
        }
        for (int j = 0; j < count; ++j)
          std::memcpy(row + std::size_t(width_ - 1 - (x + j)) * 3, in + std::size_t(j) * 3, 3);
      }
      return;
    }
    // The upright picture is height_ wide: stored column x becomes an upright row, stored row y
    // an upright column.
    const bool reverse_rows =
        orientation_ == Orientation::Transverse || orientation_ == Orientation::Rotate270;
    const bool reverse_columns =
        orientation_ == Orientation::Rotate90 || orientation_ == Orientation::Transverse;
    for (int j = 0; j < count; ++j) {
      const int stored_x = x + j;
      std::uint8_t* row = upright_.ScanLine(reverse_rows ? width_ - 1 - stored_x : stored_x);
      const std::uint8_t* in = runs + std::size_t(j) * 3;
      for (int i = 0; i < rows; ++i, in += stride) {
        const int stored_y = y + i;
        std::memcpy(row + std::size_t(reverse_columns ? height_ - 1 - stored_y : stored_y) * 3, in,
                    3);
      }
    }
  }

 private:
  core::Bitmap& upright_;
  int width_, height_;
  Orientation orientation_;
  const ColorConverter* color_;
};

// ---- decoding ----

struct DecoderFree {
  void operator()(de265_decoder_context* p) const { de265_free_decoder(p); }
};

// One coded image: its HEVC configuration and data, its place in the stored picture.
struct Tile {
  std::uint32_t item = 0;
  const Box* config = nullptr;  // hvcC
  ItemData data;
  std::optional<Nclx> nclx;  // the item's own description
  int x = 0, y = 0;          // top left corner in the stored picture
};

class HevcImageDecoder {
 public:
  HevcImageDecoder(const FileBytes& file, const LoadContext& context, const std::string& format,
                   Placement& placement, int stored_width, int stored_height, int tile_width,
                   int tile_height)
      : file_(file),
        context_(context),
        format_(format),
        placement_(placement),
        stored_width_(stored_width),
        stored_height_(stored_height),
        tile_width_(tile_width),
        tile_height_(tile_height),
        deadline_(context.Deadline()) {}

  [[noreturn]] void Fail(const std::string& reason) const {
    throw core::GraphicError(msg::CannotReadPicture(format_, context_.path, reason));
  }
  void CheckDeadline() const {
    if (std::chrono::steady_clock::now() > deadline_) Fail(TimeBudgetReason(context_));
  }

  // Decodes the tile on `threads` decoder threads (0: on this one) and places what of it lies
  // inside the picture; `bands_in_parallel` converts its rows on every core.
  void Decode(const Tile& tile, int threads, bool bands_in_parallel) const;

 private:
  const FileBytes& file_;
  const LoadContext& context_;
  const std::string& format_;
  Placement& placement_;
  int stored_width_, stored_height_;
  int tile_width_, tile_height_;
  std::chrono::steady_clock::time_point deadline_;
};

void HevcImageDecoder::Decode(const Tile& tile, int threads, bool bands_in_parallel) const {
  const std::uint8_t* bytes = file_.Data();
  if (tile.data.cut) Fail(msg::PictureFileEndsEarly());
  if (tile.data.overlong) Fail(msg::PictureDataDamaged());
  const std::unique_ptr<de265_decoder_context, DecoderFree> decoder(de265_new_decoder());
  if (!decoder) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  if (threads > 0) de265_start_worker_threads(decoder.get(), threads);
  const auto push = [&](const std::uint8_t* nal, std::size_t length) {
    // The decoder sizes its pictures by the parameter sets it is given, whatever the extents
    // say; no set may have it take more than the load allows.
    if (const auto size = HevcPictureSize(nal, length))
      CheckDeclaredSize(context_, size->first, size->second);
    if (!de265_isOK(de265_push_NAL(decoder.get(), nal, int(length), 0, nullptr)))
      Fail(msg::PictureDataDamaged());
  };

  // The configuration's arrays of NAL units (parameter sets first), each after its length in
  // two bytes, follow 22 bytes of its own fields.
  const Box& config = *tile.config;
  if (config.end - config.begin < 23) Fail(msg::PictureDataDamaged());
  const unsigned length_size = (bytes[config.begin + 21] & 3u) + 1;
  FieldReader r(bytes, config.begin + 22, config.end);
  const unsigned arrays = unsigned(r.Read(1));
  for (unsigned a = 0; a < arrays && r.ok(); ++a) {
    r.Read(1);
    const unsigned units = unsigned(r.Read(2));
    for (unsigned u = 0; u < units && r.ok(); ++u) {
      const std::size_t length = std::size_t(r.Read(2));
      if (!r.ok() || length > config.end - r.at()) Fail(msg::PictureDataDamaged());
      push(bytes + r.at(), length);
      r = FieldReader(bytes, r.at() + length, config.end);
    }
  }
  if (!r.ok()) Fail(msg::PictureDataDamaged());

  // The data: NAL units after lengths of length_size bytes, in extents joined end to end.
  std::vector<std::uint8_t> joined;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (tile.data.extents.size() == 1) {
    data = bytes + tile.data.extents[0].begin;
    size = tile.data.extents[0].end - tile.data.extents[0].begin;
  } else {
    for (const Extent& e : tile.data.extents)
      joined.insert(joined.end(), bytes + e.begin, bytes + e.end);
    data = joined.data();
    size = joined.size();
  }
  FieldReader units(data, 0, size);
  while (units.at() < size) {
    const std::uint64_t length = units.Read(length_size);
    if (!units.ok() || length > size - units.at()) Fail(msg::PictureFileEndsEarly());
    push(data + units.at(), std::size_t(length));
    units = FieldReader(data, units.at() + std::size_t(length), size);
  }

  de265_decoder_context* context = decoder.get();
  if (!de265_isOK(de265_flush_data(context))) Fail(msg::PictureDataDamaged());
  const de265_image* image = nullptr;
  int more = 1;
  while (more && !image) {
    more = 0;
    if (!de265_isOK(de265_decode(context, &more))) Fail(msg::PictureDataDamaged());
    image = de265_get_next_picture(context);
  }
  if (!image || FirstDamage(context) != DE265_OK) Fail(msg::PictureDataDamaged());
  CheckDeadline();

  const de265_chroma chroma = de265_get_chroma_format(image);
  const int planes = chroma == de265_chroma_mono ? 1 : 3;
  // An encoder may code a small picture larger than the extents it declares (x265 takes no
  // picture under 64 pixels on a side unpadded); the declared part is the picture.
  if (de265_get_image_width(image, 0) < tile_width_ ||
      de265_get_image_height(image, 0) < tile_height_)
    Fail(msg::PictureDataDamaged());
  const std::uint8_t* plane[3] = {};
  int stride[3] = {};
  for (int c = 0; c < planes; ++c) {
    plane[c] = de265_get_image_plane(image, c, &stride[c]);
    if (!plane[c] || de265_get_bits_per_pixel(image, c) != 8) Fail(msg::PictureDataDamaged());
  }
  const int shift_x = chroma == de265_chroma_420 || chroma == de265_chroma_422 ? 1 : 0;
  const int shift_y = chroma == de265_chroma_420 ? 1 : 0;
  if (planes == 3 && (de265_get_image_width(image, 1) < (tile_width_ + shift_x) >> shift_x ||
                      de265_get_image_height(image, 1) < (tile_height_ + shift_y) >> shift_y))
    Fail(msg::PictureDataDamaged());
  if (planes == 1) {
    // Grey: the luma plane stands for all three, as if full-range GBR.
    plane[1] = plane[2] = plane[0];
    stride[1] = stride[2] = stride[0];
  }
  // The stream's own description unless the item has one.
  Nclx nclx;
  if (tile.nclx) {
    nclx = *tile.nclx;
  } else if (planes == 1) {
    nclx.matrix = 0;
  } else {
    nclx.primaries = de265_get_image_colour_primaries(image);
    nclx.matrix = de265_get_image_matrix_coefficients(image);
    nclx.full_range = de265_get_image_full_range_flag(image) != 0;
  }
  const YcbcrToRgb convert(nclx);
  const int shift_x_used = planes == 1 ? 0 : shift_x;
  const int shift_y_used = planes == 1 ? 0 : shift_y;

  // The part inside the picture: tiles at the right and bottom edges are cut.
  const int width = std::min(tile_width_, stored_width_ - tile.x);
  const int height = std::min(tile_height_, stored_height_ - tile.y);
  constexpr int kBandRows = 16;
  const auto band = [&](int begin, int end) {
    std::vector<std::uint8_t> runs;
    for (int y = begin; y < end; y += kBandRows) {
      const int rows = std::min(kBandRows, end - y);
      const auto source = [&](int row, int c) {
        const int at = c == 0 ? row : row >> shift_y_used;
        return plane[c] + std::size_t(at) * std::size_t(stride[c]);
      };
      if (placement_.InPlace(tile.x, tile.y + y)) {
        for (int i = 0; i < rows; ++i) {
          std::uint8_t* out = placement_.InPlace(tile.x, tile.y + y + i);
          convert.Row(source(y + i, 0), source(y + i, 1), source(y + i, 2), shift_x_used, width,
                      out);
          placement_.Finish(out, width);
        }
        continue;
      }
      runs.resize(std::size_t(width) * 3 * std::size_t(rows));
      for (int i = 0; i < rows; ++i) {
        convert.Row(source(y + i, 0), source(y + i, 1), source(y + i, 2), shift_x_used, width,
                    runs.data() + std::size_t(i) * std::size_t(width) * 3);
      }
      placement_.Place(runs.data(), tile.x, tile.y + y, width, rows);
    }
  };
  if (bands_in_parallel) {
    runtime::ParallelFor(height, 64, 0, band);
  } else {
    band(0, height);
  }
  de265_release_next_picture(context);
}

// The size an image spatial extents property gives, or nullopt.
std::optional<std::pair<int, int>> Extents(const std::uint8_t* data, const Box* ispe) {
  if (!ispe || ispe->end - ispe->begin < 12) return std::nullopt;
  const std::uint32_t width = Be32(data + ispe->begin + 4), height = Be32(data + ispe->begin + 8);
  if (width == 0 || height == 0 || width > std::uint32_t(kMaxSourceSide) ||
      height > std::uint32_t(kMaxSourceSide))
    return std::nullopt;
  return std::make_pair(int(width), int(height));
}

// The coded image `item`, or nullopt when it is one this path leaves to libheif: another
// codec, transformed on its own, or of other depths than 8 bits.
std::optional<Tile> CodedTile(const HeifItems& items, std::uint32_t item, const std::uint8_t* data,
                              const std::string& format, const LoadContext& context) {
  if (!items.IsType(item, "hvc1")) return std::nullopt;
  for (const char* transform : {"irot", "imir", "clap"})
    if (items.Property(item, transform)) return std::nullopt;
  Tile tile;
  tile.item = item;
  tile.config = items.Property(item, "hvcC");
  const auto damaged = [&] {
    throw core::GraphicError(
        msg::CannotReadPicture(format, context.path, msg::PictureDataDamaged()));
  };
  if (!tile.config || tile.config->end - tile.config->begin < 23) damaged();
  // The depths the configuration declares (the stream is held to them when decoded).
  if ((data[tile.config->begin + 17] & 7) != 0 || (data[tile.config->begin + 18] & 7) != 0)
    return std::nullopt;
  const std::optional<ItemData> item_data = items.Data(item);
  if (!item_data) damaged();
  tile.data = *item_data;
  tile.nclx = ItemNclx(items, item, data);
  return tile;
}

}  // namespace

core::Picture ReadHevcImage(const FileBytes& file, const LoadContext& context,
                            const std::string& format, int width, int height,
                            const ColorConverter* color) {
  const std::uint8_t* data = file.Data();
  const std::optional<HeifItems> items = HeifItems::Read(data, file.Size());
  if (!items || !items->Primary()) return {};
  const std::uint32_t primary = *items->Primary();
  const auto damaged = [&]() -> core::Picture {
    throw core::GraphicError(
        msg::CannotReadPicture(format, context.path, msg::PictureDataDamaged()));
  };
  const std::optional<Orientation> orientation = ItemOrientation(*items, primary, data);
  if (!orientation) return {};

  // The stored picture's size and its tiles, each at its place.
  std::vector<Tile> tiles;
  int stored_width = 0, stored_height = 0, tile_width = 0, tile_height = 0;
  if (items->IsType(primary, "hvc1")) {
    std::optional<Tile> tile = CodedTile(*items, primary, data, format, context);
    if (!tile) return {};
    const auto size = Extents(data, items->Property(primary, "ispe"));
    if (!size) return {};
    stored_width = tile_width = size->first;
    stored_height = tile_height = size->second;
    tiles.push_back(std::move(*tile));
  } else if (items->IsType(primary, "grid")) {
    const std::optional<ItemData> grid = items->Data(primary);
    if (!grid || grid->cut || grid->extents.empty()) return damaged();
    // Version, flags, rows and columns less one, then the output size in two or four bytes.
    const Extent& e = grid->extents.front();
    FieldReader r(data, e.begin, e.end);
    r.Read(1);
    const unsigned flags = unsigned(r.Read(1));
    const int rows = int(r.Read(1)) + 1, columns = int(r.Read(1)) + 1;
    const unsigned field = (flags & 1) ? 4 : 2;
    const std::uint64_t output_width = r.Read(field), output_height = r.Read(field);
    if (!r.ok() || output_width == 0 || output_height == 0) return damaged();
    CheckDeclaredSize(context, (long long)output_width, (long long)output_height);
    stored_width = int(output_width);
    stored_height = int(output_height);
    const std::vector<std::uint32_t> references = items->References(primary, "dimg");
    // Every tile is there, and they cover the picture.
    if (references.size() != std::size_t(rows) * std::size_t(columns)) return damaged();
    for (std::size_t i = 0; i < references.size(); ++i) {
      if (!items->Info(references[i])) return damaged();
      std::optional<Tile> tile = CodedTile(*items, references[i], data, format, context);
      if (!tile) return {};
      const auto size = Extents(data, items->Property(references[i], "ispe"));
      if (!size) return damaged();
      if (i == 0) {
        tile_width = size->first;
        tile_height = size->second;
      } else if (size->first != tile_width || size->second != tile_height) {
        return damaged();
      }
      tile->x = int(i % std::size_t(columns)) * tile_width;
      tile->y = int(i / std::size_t(columns)) * tile_height;
      tiles.push_back(std::move(*tile));
    }
    if ((long long)columns * tile_width < stored_width ||
        (long long)rows * tile_height < stored_height ||
        (long long)(columns - 1) * tile_width >= stored_width ||
        (long long)(rows - 1) * tile_height >= stored_height)
      return damaged();
  } else {
    return {};
  }
  const bool swaps = SwapsSides(*orientation);
  if ((swaps ? stored_height : stored_width) != width ||
      (swaps ? stored_width : stored_height) != height)
    return {};
  CheckDeclaredSize(context, stored_width, stored_height);

  core::Bitmap upright = swaps ? core::Bitmap::Uninitialized(stored_height, stored_width)
                               : core::Bitmap::Uninitialized(stored_width, stored_height);
  Placement placement(upright, stored_width, stored_height, *orientation, color);
  const HevcImageDecoder decoder(file, context, format, placement, stored_width, stored_height,
                                 tile_width, tile_height);
  const int workers = std::max(1, runtime::WorkerCount());
  if (tiles.size() == 1) {
    // One picture: its wavefront rows on the decoder's threads, its rows converted on all.
    decoder.Decode(tiles.front(), workers > 1 ? workers : 0, true);
  } else {
    // Tiles side by side, each worker taking the next tile not yet taken; a failure stops the
    // others at their next tile.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    runtime::ParallelFor(workers, 1, workers, [&](int, int) {
      try {
        for (std::size_t i; !failed && (i = next++) < tiles.size();) {
          decoder.CheckDeadline();
          decoder.Decode(tiles[i], 0, false);
        }
      } catch (...) {
        failed = true;
        throw;
      }
    });
  }
  core::Picture result;
  result.kind = core::GraphicClass::Other;
  result.image = std::move(upright);
  return result;
}

}  // namespace orvane::io::detail
