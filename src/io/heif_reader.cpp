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
#include "hevc_decoder_internal.h"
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

// Held to the limits like every declared size: a side beyond the longest we take is refused
// with the size in the message, and so is a picture of more pixels than we open.
void HoldToLimits(long long width, long long height, const LoadContext& context) {
  if (width > kMaxSourceSide || height > kMaxSourceSide) {
    throw core::GraphicError(msg::PictureFileTooLarge(context.path, width, height));
  }
  CheckDeclaredSize(context, width, height);
}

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

// AV1 OBUs read across an item's extents: every sequence header is held to the limits, for the
// AV1 decoder sizes its frames by them whatever the image extents say.
void CheckAv1SequenceHeaders(ItemCursor& in, const LoadContext& context) {
  // A sequence header's fields up to the frame size take a few hundred bytes at most.
  constexpr std::size_t kHeaderBytes = 4096;
  std::vector<std::uint8_t> payload;
  while (!in.AtEnd()) {
    std::uint64_t header = 0, extension = 0;
    if (!in.Read(1, header)) return;
    const unsigned type = unsigned(header >> 3) & 15;
    const bool has_size = (header & 2) != 0;
    if ((header & 4) && !in.Read(1, extension)) return;
    // Without its size an OBU runs to the end of the data.
    std::uint64_t length = UINT64_MAX;
    if (has_size) {
      length = 0;
      for (unsigned i = 0;; ++i) {
        std::uint64_t byte = 0;
        if (i == 8 || !in.Read(1, byte)) return;
        length |= (byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
      }
    }
    const bool whole = in.Take(kHeaderBytes, length, payload);
    if (type == 1) {  // a sequence header
      if (const auto frame = Av1LargestFrame(payload.data(), payload.size()))
        HoldToLimits(frame->first, frame->second, context);
    }
    if (!whole || !has_size) return;
  }
}

// The HEVC decoder sizes its pictures by the sequence parameter sets it is given, whatever the
// image extents say. They come in the HEVC configuration (arrays of NAL units, each after its
// length in two bytes) and in the images' data (CheckHevcUnits).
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

// HEVC NAL units after lengths of `length_size` bytes, read across an item's extents: every
// sequence parameter set is held to the limits.
void CheckHevcUnits(ItemCursor& in, unsigned length_size, const LoadContext& context) {
  // A parameter set's fields up to the picture size take far fewer bytes.
  constexpr std::size_t kSetBytes = 4096;
  std::vector<std::uint8_t> nal;
  while (!in.AtEnd()) {
    std::uint64_t length = 0;
    if (!in.Read(length_size, length)) return;
    const bool whole = in.Take(kSetBytes, length, nal);
    if (const auto picture = HevcPictureSize(nal.data(), nal.size()))
      HoldToLimits(picture->first, picture->second, context);
    if (!whole) return;
  }
}

[[noreturn]] void Refuse(const LoadContext& context, const std::string& reason) {
  throw core::GraphicError(msg::CannotReadPicture(FormatName(context), context.path, reason));
}

// The derived images' own descriptions of the picture they make up, which libheif assembles at
// that size whatever their image extents say: a grid of tiles and an overlay of images. Checked
// against the limits like every size; a grid of more tiles than a file may have items is
// refused, whichever items its tiles are (one tile may be named many times over).
void CheckDerivedImages(const std::uint8_t* data, const HeifItems& items,
                        const LoadContext& context) {
  // Before the output size: a grid has its rows and columns (a byte each), an overlay its canvas
  // fill colour (four values of two bytes).
  const struct {
    const char* type;
    unsigned skip;
  } kDerived[] = {{"grid", 2}, {"iovl", 8}};
  for (const auto& derived : kDerived) {
    const bool grid = std::strcmp(derived.type, "grid") == 0;
    for (const std::uint32_t item : items.OfType(derived.type)) {
      if (grid && items.References(item, "dimg").size() > kMaxHeifItems)
        Refuse(context, msg::PictureHasTooManyParts(kMaxHeifItems));
      const std::optional<ItemData> bytes = items.Data(item);
      if (!bytes) continue;
      ItemCursor in(data, *bytes);
      std::uint64_t version = 0, flags = 0, skipped = 0, width = 0, height = 0;
      if (!in.Read(1, version) || !in.Read(1, flags)) continue;
      if (grid) {
        std::uint64_t rows = 0, columns = 0;
        if (!in.Read(1, rows) || !in.Read(1, columns)) continue;
        if ((rows + 1) * (columns + 1) > kMaxHeifItems)
          Refuse(context, msg::PictureHasTooManyParts(kMaxHeifItems));
      } else if (!in.Read(derived.skip, skipped)) {
        continue;
      }
      const unsigned field = (flags & 1) ? 4 : 2;
      if (in.Read(field, width) && in.Read(field, height))
        HoldToLimits((long long)width, (long long)height, context);
    }
  }
}

// Every image of the file (the primary, its tiles, thumbnails, alpha and depth planes) is checked
// before libheif sees the file: the size each declares in its image spatial extents property,
// and the sizes its coded data gives the decoder (AV1 sequence headers, HEVC parameter sets in
// its configuration and in every extent of its data), so that a long side is refused with the
// size in our message, and a picture of more pixels than the load takes before any is decoded.
// The items are read once, and each coded item's data once.
void CheckDeclaredSides(const FileBytes& file, const HeifItems& items, const LoadContext& context,
                        const DecodeDeadline& deadline) {
  const std::uint8_t* data = file.Data();
  CheckDerivedImages(data, items, context);
  for (const char* type : {"av01", "hvc1"}) {
    for (const std::uint32_t item : items.OfType(type)) {
      const std::optional<ItemData> bytes = items.Data(item);
      if (!bytes) continue;
      if (bytes->overlong) Refuse(context, msg::PictureDataDamaged());
      deadline.Check();
      ItemCursor in(data, *bytes);
      if (type[0] == 'a') {
        CheckAv1SequenceHeaders(in, context);
        continue;
      }
      // NAL units' lengths take four bytes unless the item's configuration says otherwise.
      const Box* config = items.Property(item, "hvcC");
      const unsigned length_size =
          config && config->end - config->begin > 22 ? (data[config->begin + 21] & 3u) + 1 : 4;
      CheckHevcUnits(in, length_size, context);
    }
  }
  for (const Box& property : items.AllProperties()) {
    if (std::memcmp(property.type, "hvcC", 4) == 0) {
      CheckHevcConfiguration(data + property.begin, property.end - property.begin, context);
    }
    // An AV1 configuration: four bytes, then OBUs given to the decoder ahead of the data.
    if (std::memcmp(property.type, "av1C", 4) == 0 && property.end - property.begin > 4) {
      const ItemData obus{{Extent{property.begin + 4, property.end}}};
      ItemCursor in(data, obus);
      CheckAv1SequenceHeaders(in, context);
    }
    if (std::memcmp(property.type, "ispe", 4) != 0 || property.end - property.begin < 12) continue;
    // No part of the picture (a tile, an alpha or depth plane) is larger than the picture may
    // be; libheif decodes tiles on threads of its own, each into a plane of the tile's size.
    HoldToLimits(Be32(data + property.begin + 4), Be32(data + property.begin + 8), context);
  }
}

}  // namespace

core::Picture ReadHeif(const FileBytes& file, const LoadContext& context) {
  const DecodeDeadline deadline(context, FormatName(context) == "AVIF" ? "AVIF" : "HEIF");
  // A file whose boxes cannot be read as items is left to libheif, which says what is wrong.
  if (const std::optional<HeifItems> items = HeifItems::Read(file.Data(), file.Size())) {
    if (items->Count() > kMaxHeifItems)
      Refuse(context, msg::PictureHasTooManyParts(kMaxHeifItems));
    CheckDeclaredSides(file, *items, context, deadline);
  }
  deadline.Check();
  InitLibheif();
  // The HEVC decoder libheif runs holds its pictures to this load's limits and stops once its
  // time is up.
  const HevcLoadScope load_scope(context);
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
  deadline.Check();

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
  // A decoder stopped for the time budget fails like a damaged one; the budget is said first.
  deadline.Check();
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
