// The HEIF reader (HEIC from phones and cameras, AVIF): libheif decoding the
// primary image into one interleaved RGB plane, which is then turned into
// the bitmap's blue, green, red rows on all cores, with 10- and 12-bit
// samples rounded to 8 bits, alpha composed over white and the colours
// converted to sRGB from the file's ICC profile or its nclx description.
//
// Orientation: the file's irot and imir transforms (and its crop) are part
// of the picture and libheif applies them while decoding. An EXIF block
// inside a HEIF file only repeats them for other programs' sake, so it is
// never applied on top: a phone writes both, and turning the picture by
// both would turn it twice.
#include <lcms2.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "heif_boxes_internal.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "reader_internal.h"
#include "runtime/parallel.h"
#include "runtime/text.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

struct ContextFree {
  void operator()(heif_context* p) const { heif_context_free(p); }
};
struct HandleRelease {
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
};
struct ImageRelease {
  void operator()(heif_image* p) const { heif_image_release(p); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
};
struct NclxFree {
  void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};

// libheif keeps process-wide state (its codec plug-ins) that wants setting
// up once; it counts its users, and this one stays for the process.
void InitLibheif() {
  static const bool ready = [] {
    heif_init(nullptr);
    RegisterHevcDecoder();
    return true;
  }();
  (void)ready;
}

// The name the file's extension gives its format: an .avif is an AVIF picture to its owner,
// though any HEIF file is read from it.
std::string FormatName(const LoadContext& context) {
  const std::string& path = context.path;
  const std::size_t dot = path.find_last_of("./");
  const bool avif = dot != std::string::npos && path[dot] == '.' &&
                    runtime::AsciiLower(path.substr(dot + 1)) == "avif";
  return avif ? "AVIF" : "HEIF";
}

[[noreturn]] void Fail(const LoadContext& context, const heif_error& error) {
  // libheif's own texts are English only and speak of boxes and limits; a run speaks one
  // language, so its failures come down to the two the user can tell apart: the file ends too
  // soon, or its content is damaged.
  const std::string reason = error.subcode == heif_suberror_End_of_data
                                 ? msg::PictureFileEndsEarly()
                                 : msg::PictureDataDamaged();
  throw core::GraphicError(msg::CannotReadPicture(FormatName(context), context.path, reason));
}

// ---- colours ----

struct ProfileClose {
  void operator()(void* p) const { cmsCloseProfile(p); }
};

// True for the nclx transfer functions that we show with the sRGB curve:
// sRGB itself, and the video curves, which describe how a camera encoded the
// light, not how a display shows it, and are shown by every viewer as if they
// were sRGB. The HDR curves (PQ, HLG) would need tone mapping; they too are
// shown with the sRGB curve rather than refused.
bool ShownAsSrgbCurve(heif_transfer_characteristics transfer) {
  switch (transfer) {
    case heif_transfer_characteristic_linear:
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
      return false;
    default:
      return true;
  }
}

// An ICC profile for the colours an nclx box describes, made with Little
// CMS so that it goes through the same conversion as an embedded profile.
// Empty when the colours are sRGB's already.
std::vector<std::uint8_t> NclxProfile(const heif_color_profile_nclx& nclx) {
  const bool srgb_primaries = nclx.color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                              nclx.color_primaries == heif_color_primaries_unspecified ||
                              nclx.color_primary_red_x <= 0 || nclx.color_primary_green_y <= 0 ||
                              nclx.color_primary_white_y <= 0;
  if (srgb_primaries && ShownAsSrgbCurve(nclx.transfer_characteristics)) return {};

  cmsToneCurve* curve = nullptr;
  switch (nclx.transfer_characteristics) {
    case heif_transfer_characteristic_linear:
      curve = cmsBuildGamma(nullptr, 1.0);
      break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
      curve = cmsBuildGamma(nullptr, 2.2);
      break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
      curve = cmsBuildGamma(nullptr, 2.8);
      break;
    default: {
      // IEC 61966-2-1: a straight segment near black, then a 2.4 power.
      const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
      break;
    }
  }
  if (!curve) return {};
  cmsCIExyY white = {0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  if (!srgb_primaries) {
    white = {nclx.color_primary_white_x, nclx.color_primary_white_y, 1.0};
    primaries = {{nclx.color_primary_red_x, nclx.color_primary_red_y, 1.0},
                 {nclx.color_primary_green_x, nclx.color_primary_green_y, 1.0},
                 {nclx.color_primary_blue_x, nclx.color_primary_blue_y, 1.0}};
  }
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const std::unique_ptr<void, ProfileClose> profile(
      cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  std::vector<std::uint8_t> bytes;
  cmsUInt32Number size = 0;
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return bytes;
  bytes.resize(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) bytes.clear();
  return bytes;
}

// The conversion to sRGB the file asks for, or null; a profile that cannot
// be used is said in a warning.
std::unique_ptr<ColorConverter> ProfileConverter(const heif_image_handle* handle,
                                                 const LoadContext& context) {
  std::vector<std::uint8_t> icc;
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    icc.resize(heif_image_handle_get_raw_color_profile_size(handle));
    if (icc.size() > kMaxProfileBytes) {
      context.Warn(msg::ColorProfileIgnored(context.path, msg::ProfileTooLarge(kMaxProfileBytes)));
      return nullptr;
    }
    if (icc.empty() ||
        heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) {
      context.Warn(msg::ColorProfileIgnored(context.path, msg::ProfileNotReadable()));
      return nullptr;
    }
  } else {
    heif_color_profile_nclx* raw = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok)
      return nullptr;
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
    icc = NclxProfile(*nclx);
    if (icc.empty()) return nullptr;
  }
  std::string problem;
  std::unique_ptr<ColorConverter> converter =
      ColorConverter::Create(icc.data(), icc.size(), PixelModel::Rgb, problem);
  if (!converter && !problem.empty()) {
    // A grey picture's profile describes grey; it comes out of libheif as
    // RGB with equal channels, which the grey conversion reads.
    std::string gray_problem;
    converter = ColorConverter::Create(icc.data(), icc.size(), PixelModel::Gray, gray_problem);
    if (converter || gray_problem.empty()) problem.clear();
  }
  if (!problem.empty()) context.Warn(msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

// ---- samples into blue, green, red ----

struct PlaneLayout {
  int width = 0;
  int channels = 3;  // 3 or 4 (alpha last)
  int bits = 8;      // per sample; above 8 the samples are 16-bit little-endian
  bool premultiplied = false;
};

// A high-bit-depth sample reduced to 8 bits, rounded.
inline int ReduceSample(unsigned v, unsigned max) { return int((v * 255 + max / 2) / max); }

// Colour x with alpha a, both of 0..max, composed over white and reduced to
// 8 bits with one rounding.
inline int OverWhiteDeep(std::uint64_t x, std::uint64_t a, std::uint64_t max) {
  const std::uint64_t full = max * max;
  return int(((x * a + (max - a) * max) * 255 + full / 2) / full);
}

void ConvertRow(const std::uint8_t* in, std::uint8_t* out, const PlaneLayout& layout) {
  const int width = layout.width;
  if (layout.bits <= 8) {
    if (layout.channels == 3) {
      for (int x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    } else if (layout.premultiplied) {
      for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const int white = 255 - in[3];
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(std::min(255, in[2 - c] + white));
      }
    } else {
      for (int x = 0; x < width; ++x, in += 4, out += 3) {
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(OverWhite(in[2 - c], in[3]));
      }
    }
    return;
  }
  const unsigned max = (1u << layout.bits) - 1;
  // Samples beyond the declared depth only come from a damaged stream; they
  // are held to it so that the arithmetic stays in range.
  const auto sample = [max](const std::uint8_t* p) { return std::min<unsigned>(Le16(p), max); };
  const int step = layout.channels * 2;
  for (int x = 0; x < width; ++x, in += step, out += 3) {
    if (layout.channels == 3) {
      for (int c = 0; c < 3; ++c)
        out[c] = std::uint8_t(ReduceSample(sample(in + 2 * (2 - c)), max));
    } else {
      const unsigned a = sample(in + 6);
      for (int c = 0; c < 3; ++c) {
        const unsigned v = sample(in + 2 * (2 - c));
        out[c] = layout.premultiplied
                     ? std::uint8_t(std::min(255, ReduceSample(std::min(v + max - a, max), max)))
                     : std::uint8_t(OverWhiteDeep(v, a, max));
      }
    }
  }
}

// ---- the declared sizes ----

// The ids of the items of type `type` listed in an item information box.
std::vector<std::uint32_t> ItemsOfType(const std::uint8_t* data, const Box& iinf,
                                       const char* type) {
  std::vector<std::uint32_t> ids;
  FieldReader header(data, iinf.begin, iinf.end);
  const unsigned version = unsigned(header.Read(1));
  header.Read(3);
  header.Read(version == 0 ? 2 : 4);  // the entry count; the boxes themselves are counted
  if (!header.ok()) return ids;
  for (const Box& infe : BoxesIn(data, header.at(), iinf.end)) {
    if (std::memcmp(infe.type, "infe", 4) != 0) continue;
    FieldReader entry(data, infe.begin, infe.end);
    const unsigned infe_version = unsigned(entry.Read(1));
    entry.Read(3);
    if (infe_version < 2) continue;  // no item type before version 2
    const std::uint32_t id = std::uint32_t(entry.Read(infe_version == 2 ? 2 : 4));
    entry.Read(2);  // protection index
    if (entry.ok() && entry.at() + 4 <= infe.end && std::memcmp(data + entry.at(), type, 4) == 0)
      ids.push_back(id);
  }
  return ids;
}

// Where an item's data begins, from the item location box: the file offset (construction
// method 0) or an offset into the item data box (method 1); nullopt when it is elsewhere or the
// box cannot be read.
struct ItemPlace {
  int method;
  std::uint64_t offset;
  std::uint64_t length;  // of the first extent; 0: to the end of the file or item data box
};
std::optional<ItemPlace> ItemData(const std::uint8_t* data, const Box& iloc, std::uint32_t item) {
  FieldReader r(data, iloc.begin, iloc.end);
  const unsigned version = unsigned(r.Read(1));
  r.Read(3);
  const unsigned sizes = unsigned(r.Read(1));
  const unsigned offset_size = sizes >> 4, length_size = sizes & 15;
  const unsigned more = unsigned(r.Read(1));
  const unsigned base_offset_size = more >> 4;
  const unsigned index_size = version >= 1 ? (more & 15) : 0;
  const std::uint64_t count = r.Read(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < count && r.ok(); ++i) {
    const std::uint32_t id = std::uint32_t(r.Read(version < 2 ? 2 : 4));
    const int method = version >= 1 ? int(r.Read(2) & 15) : 0;
    r.Read(2);  // data reference index
    const std::uint64_t base = r.Read(base_offset_size);
    const std::uint64_t extents = r.Read(2);
    std::uint64_t first = 0, first_length = 0;
    for (std::uint64_t e = 0; e < extents && r.ok(); ++e) {
      r.Read(index_size);
      const std::uint64_t offset = r.Read(offset_size);
      const std::uint64_t length = r.Read(length_size);
      if (e == 0) {
        first = offset;
        first_length = length;
      }
    }
    if (r.ok() && id == item && extents > 0) return ItemPlace{method, base + first, first_length};
  }
  return std::nullopt;
}

// Held to the limits like every declared size: a side beyond the longest we take is refused
// with the size in the message, and so is a picture of more pixels than we open.
void HoldToLimits(long long width, long long height, const LoadContext& context) {
  if (width > kMaxSourceSide || height > kMaxSourceSide) {
    throw core::GraphicError(msg::PictureFileTooLarge(context.path, width, height));
  }
  CheckDeclaredSize(context, width, height);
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

// The largest frame an AV1 sequence header allows (its payload given), read through the fields
// before it; nullopt when the header ends first.
std::optional<std::pair<long long, long long>> Av1LargestFrame(const std::uint8_t* data,
                                                               std::size_t size) {
  BitReader b(data, size);
  b.Read(3);  // profile
  b.Read(1);  // still picture
  if (b.Read(1)) {
    b.Read(5);  // the reduced header's one level
  } else {
    bool decoder_model = false;
    unsigned delay_bits = 0;
    if (b.Read(1)) {  // timing information
      b.Read(32);
      b.Read(32);
      if (b.Read(1)) b.Uvlc();
      decoder_model = b.Read(1) != 0;
      if (decoder_model) {
        delay_bits = unsigned(b.Read(5)) + 1;
        b.Read(32);
        b.Read(5);
        b.Read(5);
      }
    }
    const bool display_delay = b.Read(1) != 0;
    const unsigned points = unsigned(b.Read(5)) + 1;
    for (unsigned i = 0; i < points && b.ok(); ++i) {
      b.Read(12);
      if (b.Read(5) > 7) b.Read(1);
      if (decoder_model && b.Read(1)) {
        b.Read(delay_bits);
        b.Read(delay_bits);
        b.Read(1);
      }
      if (display_delay && b.Read(1)) b.Read(4);
    }
  }
  const unsigned width_bits = unsigned(b.Read(4)) + 1;
  const unsigned height_bits = unsigned(b.Read(4)) + 1;
  const long long width = (long long)b.Read(width_bits) + 1;
  const long long height = (long long)b.Read(height_bits) + 1;
  if (!b.ok()) return std::nullopt;
  return std::make_pair(width, height);
}

// The AV1 decoder sizes its frames by the sequence headers it is given, whatever the image
// extents say: every sequence header among the OBUs in [data, data + size) is held to the
// limits.
void CheckAv1SequenceHeaders(const std::uint8_t* data, std::size_t size,
                             const LoadContext& context) {
  std::size_t at = 0;
  while (at < size) {
    const unsigned header = data[at];
    const unsigned type = (header >> 3) & 15;
    const bool has_size = (header & 2) != 0;
    std::size_t payload = at + 1 + ((header & 4) ? 1 : 0);
    if (payload > size) return;
    std::uint64_t length = size - payload;
    if (has_size) {
      length = 0;
      for (unsigned i = 0;; ++i) {
        if (i == 8 || payload >= size) return;
        const unsigned byte = data[payload++];
        length |= std::uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
      }
      length = std::min<std::uint64_t>(length, size - payload);
    }
    if (type == 1) {  // a sequence header
      if (const auto frame = Av1LargestFrame(data + payload, std::size_t(length))) {
        HoldToLimits(frame->first, frame->second, context);
      }
    }
    if (!has_size) return;
    at = payload + std::size_t(length);
  }
}

// The size an HEVC sequence parameter set gives its pictures, read through the fields before
// it (the emulation-prevention bytes taken out); nullopt for another kind of NAL unit or one
// that ends first.
std::optional<std::pair<long long, long long>> HevcPictureSize(const std::uint8_t* nal,
                                                               std::size_t size) {
  if (size < 3 || ((nal[0] >> 1) & 0x3F) != 33) return std::nullopt;
  std::vector<std::uint8_t> payload;
  payload.reserve(size - 2);
  unsigned zeros = 0;
  for (std::size_t i = 2; i < size; ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    payload.push_back(nal[i]);
    zeros = nal[i] == 0 ? zeros + 1 : 0;
  }
  BitReader b(payload.data(), payload.size());
  b.Read(4);  // video parameter set
  const unsigned sub_layers = unsigned(b.Read(3));
  b.Read(1);
  b.Read(88);  // the general profile
  b.Read(8);   // and level
  bool profile[8] = {}, level[8] = {};
  for (unsigned i = 0; i < sub_layers; ++i) {
    profile[i] = b.Read(1) != 0;
    level[i] = b.Read(1) != 0;
  }
  if (sub_layers > 0)
    for (unsigned i = sub_layers; i < 8; ++i) b.Read(2);
  for (unsigned i = 0; i < sub_layers; ++i) {
    if (profile[i]) b.Read(88);
    if (level[i]) b.Read(8);
  }
  b.Uvlc();                      // this set's id
  if (b.Uvlc() == 3) b.Read(1);  // chroma format, separate planes
  const long long width = (long long)b.Uvlc();
  const long long height = (long long)b.Uvlc();
  if (!b.ok()) return std::nullopt;
  return std::make_pair(width, height);
}

// The HEVC decoder sizes its pictures by the sequence parameter sets it is given, whatever the
// image extents say. They come in the HEVC configuration (arrays of NAL units, each after its
// length in two bytes) and in the images' data (NAL units after lengths of `length_size` bytes).
void CheckHevcConfiguration(const std::uint8_t* data, std::size_t size,
                            const LoadContext& context) {
  // The NAL unit arrays follow 22 bytes of the configuration's own fields.
  if (size < 23) return;
  FieldReader r(data, 22, size);
  const unsigned arrays = unsigned(r.Read(1));
  for (unsigned a = 0; a < arrays && r.ok(); ++a) {
    r.Read(1);
    const unsigned units = unsigned(r.Read(2));
    for (unsigned u = 0; u < units && r.ok(); ++u) {
      const std::size_t length = std::size_t(r.Read(2));
      if (!r.ok() || length > size - r.at()) return;
      if (const auto picture = HevcPictureSize(data + r.at(), length))
        HoldToLimits(picture->first, picture->second, context);
      r = FieldReader(data, r.at() + length, size);
    }
  }
}

void CheckHevcUnits(const std::uint8_t* data, std::size_t size, unsigned length_size,
                    const LoadContext& context) {
  FieldReader r(data, 0, size);
  while (r.ok() && r.at() < size) {
    const std::uint64_t length = r.Read(length_size);
    if (!r.ok() || length > size - r.at()) return;
    if (const auto picture = HevcPictureSize(data + r.at(), std::size_t(length)))
      HoldToLimits(picture->first, picture->second, context);
    r = FieldReader(data, r.at() + std::size_t(length), size);
  }
}

// The boxes of the meta box that say where each item's data lies.
struct ItemBoxes {
  const Box* iinf = nullptr;  // the items and their types
  const Box* iloc = nullptr;  // where their data lies
  const Box* idat = nullptr;  // data kept inside the meta box
};

ItemBoxes FindItemBoxes(const std::vector<Box>& in_meta) {
  ItemBoxes boxes;
  for (const Box& box : in_meta) {
    if (std::memcmp(box.type, "iinf", 4) == 0) boxes.iinf = &box;
    if (std::memcmp(box.type, "iloc", 4) == 0) boxes.iloc = &box;
    if (std::memcmp(box.type, "idat", 4) == 0) boxes.idat = &box;
  }
  return boxes;
}

// Where an item's data starts in the file, the end of what holds it (the file or the item data
// box) and the end of its first extent; nullopt when it lies elsewhere or cannot be found.
struct ItemBytes {
  std::size_t start, holder_end, extent_end;
};
std::optional<ItemBytes> FindItemBytes(const std::uint8_t* data, std::size_t size,
                                       const ItemBoxes& boxes, std::uint32_t item) {
  const std::optional<ItemPlace> place = ItemData(data, *boxes.iloc, item);
  if (!place) return std::nullopt;
  std::size_t begin = 0, end = size;
  if (place->method == 1) {
    if (!boxes.idat) return std::nullopt;
    begin = boxes.idat->begin;
    end = boxes.idat->end;
  } else if (place->method != 0) {
    return std::nullopt;
  }
  if (place->offset >= end - begin) return std::nullopt;
  const std::size_t start = begin + std::size_t(place->offset);
  std::size_t extent_end = end;
  if (place->length != 0 && place->length < end - start)
    extent_end = start + std::size_t(place->length);
  return ItemBytes{start, end, extent_end};
}

// The derived images' own descriptions of the picture they make up, which libheif assembles at
// that size whatever their image extents say: a grid of tiles and an overlay of images. Checked
// against the limits like every size.
void CheckDerivedImageSizes(const std::uint8_t* data, std::size_t size, const ItemBoxes& boxes,
                            const LoadContext& context) {
  // Before the output size: a grid has its rows and columns (two bytes), an overlay its canvas
  // fill colour (four values of two bytes).
  const struct {
    const char* type;
    unsigned skip;
  } kDerived[] = {{"grid", 2}, {"iovl", 8}};
  for (const auto& derived : kDerived) {
    for (const std::uint32_t item : ItemsOfType(data, *boxes.iinf, derived.type)) {
      const std::optional<ItemBytes> bytes = FindItemBytes(data, size, boxes, item);
      if (!bytes) continue;
      FieldReader r(data, bytes->start, bytes->holder_end);
      r.Read(1);  // version
      const unsigned flags = unsigned(r.Read(1));
      r.Read(derived.skip);
      const unsigned field = (flags & 1) ? 4 : 2;
      const long long width = (long long)r.Read(field);
      const long long height = (long long)r.Read(field);
      if (r.ok()) HoldToLimits(width, height, context);
    }
  }
}

// The coded images' data (their first extents): the AV1 sequence headers and HEVC parameter
// sets there are held to the limits. HEVC's NAL units come after lengths of `hevc_length_size`
// bytes, as its configuration says.
void CheckCodedItemData(const std::uint8_t* data, std::size_t size, const ItemBoxes& boxes,
                        unsigned hevc_length_size, const LoadContext& context) {
  for (const char* type : {"av01", "hvc1"}) {
    for (const std::uint32_t item : ItemsOfType(data, *boxes.iinf, type)) {
      const std::optional<ItemBytes> bytes = FindItemBytes(data, size, boxes, item);
      if (!bytes) continue;
      const std::size_t length = bytes->extent_end - bytes->start;
      if (type[0] == 'a')
        CheckAv1SequenceHeaders(data + bytes->start, length, context);
      else
        CheckHevcUnits(data + bytes->start, length, hevc_length_size, context);
    }
  }
}

// Every image of the file (the primary, its tiles, thumbnails, alpha and
// depth planes) declares its size in an image spatial extents property of
// the top-level meta box. Each is checked against the longest side we take
// before libheif sees the file, so that a long side is refused with the
// size in our message, and against the pixel count any picture may have;
// the primary image is checked again later, as a whole.
void CheckDeclaredSides(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::vector<Box> top = BoxesIn(data, 0, file.Size());
  const Box* meta = FindBox(top, "meta");
  // meta is a full box: a version and flags come before its children.
  if (!meta || meta->end - meta->begin < 4) return;
  const std::vector<Box> in_meta = BoxesIn(data, meta->begin + 4, meta->end);
  const ItemBoxes items = FindItemBoxes(in_meta);
  if (items.iinf && items.iloc) CheckDerivedImageSizes(data, file.Size(), items, context);
  const Box* iprp = FindBox(in_meta, "iprp");
  const std::vector<Box> in_iprp =
      iprp ? BoxesIn(data, iprp->begin, iprp->end) : std::vector<Box>();
  const Box* ipco = FindBox(in_iprp, "ipco");
  const std::vector<Box> properties =
      ipco ? BoxesIn(data, ipco->begin, ipco->end) : std::vector<Box>();
  // NAL units' lengths take four bytes unless an HEVC configuration says otherwise.
  unsigned hevc_length_size = 4;
  for (const Box& property : properties) {
    if (std::memcmp(property.type, "hvcC", 4) == 0 && property.end - property.begin > 22)
      hevc_length_size = (data[property.begin + 21] & 3u) + 1;
  }
  if (items.iinf && items.iloc)
    CheckCodedItemData(data, file.Size(), items, hevc_length_size, context);
  for (const Box& property : properties) {
    if (std::memcmp(property.type, "hvcC", 4) == 0) {
      CheckHevcConfiguration(data + property.begin, property.end - property.begin, context);
    }
    // An AV1 configuration: four bytes, then OBUs given to the decoder ahead of the data.
    if (std::memcmp(property.type, "av1C", 4) == 0 && property.end - property.begin > 4) {
      CheckAv1SequenceHeaders(data + property.begin + 4, property.end - property.begin - 4,
                              context);
    }
    if (std::memcmp(property.type, "ispe", 4) != 0 || property.end - property.begin < 12) continue;
    // No part of the picture (a tile, an alpha or depth plane) is larger than the picture may
    // be; libheif decodes tiles on threads of its own, each into a plane of the tile's size.
    HoldToLimits(Be32(data + property.begin + 4), Be32(data + property.begin + 8), context);
  }
}

}  // namespace

core::Picture ReadHeif(const FileBytes& file, const LoadContext& context) {
  CheckDeclaredSides(file, context);
  InitLibheif();
  const std::unique_ptr<heif_context, ContextFree> heif(heif_context_alloc());
  if (!heif) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  // libheif's own bound on a side, the same as ours, stands behind our check
  // for whatever that check cannot see.
  heif_context_set_maximum_image_size_limit(heif.get(), int(kMaxSourceSide));
  // Tiles of a grid are decoded side by side, one per core.
  heif_context_set_max_decoding_threads(heif.get(), std::max(1, runtime::WorkerCount()));
  heif_error error =
      heif_context_read_from_memory_without_copy(heif.get(), file.Data(), file.Size(), nullptr);
  if (error.code != heif_error_Ok) Fail(context, error);

  heif_image_handle* raw_handle = nullptr;
  error = heif_context_get_primary_image_handle(heif.get(), &raw_handle);
  if (error.code != heif_error_Ok) Fail(context, error);
  const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
  // The size shown, and the size decoded before the transforms (for a grid,
  // the whole assembled picture): both are checked before any pixel.
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  CheckDeclaredSize(context, width, height);
  CheckDeclaredSize(context, heif_image_handle_get_ispe_width(handle.get()),
                    heif_image_handle_get_ispe_height(handle.get()));
  if (width <= 0 || height <= 0) {
    throw core::GraphicError(
        msg::CannotReadPicture(FormatName(context), context.path, msg::PictureHasNoPixels()));
  }

  const std::unique_ptr<ColorConverter> converter = ProfileConverter(handle.get(), context);

  // Our own decoding takes HEVC images and grids of them; the rest is libheif's.
  if (!heif_image_handle_has_alpha_channel(handle.get())) {
    core::Picture direct =
        ReadHevcImage(file, context, FormatName(context), width, height, converter.get());
    if (!direct.Empty()) return direct;
  }

  PlaneLayout layout;
  layout.channels = heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 3;
  layout.premultiplied = heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
  const heif_chroma interleaved =
      layout.channels == 4
          ? (deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA)
          : (deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB);

  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  // A stream with errors is refused rather than shown with grey patches.
  options->strict_decoding = 1;
  heif_image* raw_image = nullptr;
  error =
      heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, interleaved, options.get());
  if (error.code != heif_error_Ok) Fail(context, error);
  const std::unique_ptr<heif_image, ImageRelease> image(raw_image);
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  layout.width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int decoded_height = heif_image_get_height(image.get(), heif_channel_interleaved);
  layout.bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  const int sample_bytes = deep ? 2 : 1;
  if (!plane || layout.width != width || decoded_height != height || layout.bits < 1 ||
      layout.bits > 16 || (layout.bits > 8) != deep ||
      stride < layout.width * layout.channels * sample_bytes) {
    Fail(context, heif_error{heif_error_Decoder_plugin_error, heif_suberror_Unspecified, nullptr});
  }

  UprightPicture picture(width, height, Orientation::Normal, converter.get());
  runtime::ParallelFor(height, 64, 0, [&](int begin, int end) {
    RowWriter writer(picture);
    constexpr int kRowsAtOnce = 16;
    for (int y = begin; y < end; y += kRowsAtOnce) {
      const int count = std::min(kRowsAtOnce, end - y);
      std::uint8_t* const* rows = writer.Begin(y, count);
      for (int i = 0; i < count; ++i)
        ConvertRow(plane + std::size_t(y + i) * std::size_t(stride), rows[i], layout);
      writer.End(count);
    }
  });
  core::Picture result;
  result.kind = core::GraphicClass::Other;
  result.image = picture.Take();
  return result;
}

bool IsHeifSignature(const std::uint8_t* data, std::size_t size) {
  // A leading file-type box naming a HEIF brand as its major brand or among the compatible
  // ones: still images and sequences, of HEVC (heic, heix, ... as iPhones write them), of AV1
  // (avif, avis) or of any codec (mif1, msf1). HEVC and AV1 files are both HEIF files, which
  // libheif reads alike, so either extension takes either. An MP4 video names none of these.
  if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return false;
  const std::size_t box = std::min<std::size_t>(Be32(data), size);
  static const char* const kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                        "hevm", "hevs", "avif", "avis", "mif1", "msf1"};
  const auto is_heif_brand = [&](std::size_t at) {
    for (const char* brand : kBrands)
      if (std::memcmp(data + at, brand, 4) == 0) return true;
    return false;
  };
  if (is_heif_brand(8)) return true;
  // Major brand, minor version, then the compatible brands to the box's end.
  for (std::size_t at = 16; at + 4 <= box; at += 4)
    if (is_heif_brand(at)) return true;
  return false;
}

// A single coded image goes through libheif, which holds the decoded planes beside the bitmap
// (HEVC 1.7, AV1 3.0 measured at 4096 x 4096; a single HEVC picture of 8192 x 8192 2.35);
// grids of HEVC tiles are decoded by our own code straight into it.
const PictureFormat kHeifFormat{"HEIF",          {"heic", "heif"}, core::GraphicClass::Other,
                                IsHeifSignature, nullptr,          ReadHeif,
                                nullptr,         nullptr,          2.4};
const PictureFormat kAvifFormat{"AVIF",          {"avif"}, core::GraphicClass::Other,
                                IsHeifSignature, nullptr,  ReadHeif,
                                nullptr,         nullptr,  3.1};

}  // namespace orvane::io::detail
