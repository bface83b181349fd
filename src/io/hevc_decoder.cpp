// HEVC decoding for libheif through libde265 on every core. libheif's own
// libde265 plug-in starts the decoder with a single worker thread, so a
// photograph that is one HEVC picture (as most cameras and encoders other
// than Apple's write it) decodes on one core however many there are; the
// wavefront rows x265 writes by default decode side by side once the
// decoder has workers. Registered with libheif ahead of its own plug-in; it
// hands libheif the planes exactly as that plug-in does.
#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "heif_boxes_internal.h"
#include "hevc_decoder_internal.h"
#include "reader_internal.h"
#include "runtime/parallel.h"

namespace orvane::io::detail {
namespace {

// The limits and deadlines of the HEIF loads under way (HevcLoadScope).
struct Loads {
  std::mutex mutex;
  std::vector<std::pair<long long, std::chrono::steady_clock::time_point>> running;
};
Loads& RunningLoads() {
  static Loads loads;
  return loads;
}

// Whether some load under way takes a picture of width x height (without one, whether any
// load may).
bool SomeLoadAllows(long long width, long long height) {
  if (width <= 0 || height <= 0) return true;  // the decoder refuses those itself
  if (width > kMaxSourceSide || height > kMaxSourceSide) return false;
  Loads& loads = RunningLoads();
  const std::lock_guard<std::mutex> lock(loads.mutex);
  long long most = loads.running.empty() ? kMaxSourcePixels : 0;
  for (const auto& load : loads.running) most = std::max(most, load.first);
  return width * height <= std::min(most, kMaxSourcePixels);
}

// Whether every load under way has run past its time budget (false without one).
bool EveryLoadIsLate() {
  Loads& loads = RunningLoads();
  const std::lock_guard<std::mutex> lock(loads.mutex);
  if (loads.running.empty()) return false;
  const auto now = std::chrono::steady_clock::now();
  for (const auto& load : loads.running)
    if (now <= load.second) return false;
  return true;
}

// Above the priority of libheif's own plug-ins (100).
constexpr int kPriority = 110;

struct Decoder {
  de265_decoder_context* context = nullptr;
  bool strict = false;
};

heif_error Ok() { return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"}; }

heif_error DecoderError(const char* message) {
  return heif_error{heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

const char* PluginName() { return "libde265 on all cores (Orvane)"; }
void InitPlugin() {}
void DeinitPlugin() {}

int SupportsFormat(heif_compression_format format) {
  return format == heif_compression_HEVC ? kPriority : 0;
}

heif_error NewDecoder(void** out) {
  auto* decoder = new Decoder;
  decoder->context = de265_new_decoder();
  if (!decoder->context) {
    delete decoder;
    return DecoderError("the HEVC decoder cannot be made");
  }
  de265_start_worker_threads(decoder->context, std::max(1, runtime::WorkerCount()));
  *out = decoder;
  return Ok();
}

void FreeDecoder(void* opaque) {
  auto* decoder = static_cast<Decoder*>(opaque);
  if (decoder->context) de265_free_decoder(decoder->context);
  delete decoder;
}

void SetStrictDecoding(void* opaque, int strict) {
  static_cast<Decoder*>(opaque)->strict = strict != 0;
}

// libheif hands over NAL units each behind its size in four bytes, the
// parameter sets first.
heif_error PushData(void* opaque, const void* data, size_t size) {
  auto* decoder = static_cast<Decoder*>(opaque);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 4) return DecoderError("a NAL unit's size is cut short");
    const std::size_t length = std::size_t(bytes[at]) << 24 | std::size_t(bytes[at + 1]) << 16 |
                               std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    at += 4;
    if (length > size - at) return DecoderError("a NAL unit runs past the data");
    if (const auto picture = HevcPictureSize(bytes + at, length)) {
      if (!SomeLoadAllows(picture->first, picture->second))
        return DecoderError("a parameter set declares a picture larger than the load allows");
    }
    const de265_error error = de265_push_NAL(decoder->context, bytes + at, int(length), 0, nullptr);
    if (!de265_isOK(error)) return DecoderError(de265_get_error_text(error));
    at += length;
  }
  return Ok();
}

heif_error DecodeImage(void* opaque, heif_image** out) {
  auto* decoder = static_cast<Decoder*>(opaque);
  // libheif decodes a grid tile after tile, each through a decoder of its own: this is where a
  // load out of time stops it.
  if (EveryLoadIsLate()) return DecoderError("the time budget has run out");
  de265_decoder_context* context = decoder->context;
  de265_flush_data(context);
  // The decoder says there is more to do until its picture is taken.
  const de265_image* image = nullptr;
  int more = 1;
  while (more && !image) {
    more = 0;
    const de265_error error = de265_decode(context, &more);
    if (!de265_isOK(error)) return DecoderError(de265_get_error_text(error));
    image = de265_get_next_picture(context);
  }
  if (!image) return DecoderError("the HEVC stream holds no picture");
  // Damage the decoder worked around (and would show as grey blocks).
  const de265_error damage = FirstDamage(context);
  if (decoder->strict && damage != DE265_OK) {
    de265_release_next_picture(context);
    return DecoderError(de265_get_error_text(damage));
  }

  const de265_chroma chroma = de265_get_chroma_format(image);
  const heif_chroma heif_chroma_format = chroma == de265_chroma_mono  ? heif_chroma_monochrome
                                         : chroma == de265_chroma_420 ? heif_chroma_420
                                         : chroma == de265_chroma_422 ? heif_chroma_422
                                                                      : heif_chroma_444;
  const int width = de265_get_image_width(image, 0);
  const int height = de265_get_image_height(image, 0);
  heif_image* result = nullptr;
  heif_error error = heif_image_create(
      width, height,
      chroma == de265_chroma_mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
      heif_chroma_format, &result);
  if (error.code != heif_error_Ok) {
    de265_release_next_picture(context);
    return error;
  }
  const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  const int planes = chroma == de265_chroma_mono ? 1 : 3;
  for (int c = 0; c < planes && error.code == heif_error_Ok; ++c) {
    const int plane_width = de265_get_image_width(image, c);
    const int plane_height = de265_get_image_height(image, c);
    const int bits = de265_get_bits_per_pixel(image, c);
    int in_stride = 0;
    const std::uint8_t* in = de265_get_image_plane(image, c, &in_stride);
    if (!in || plane_width <= 0 || plane_height <= 0 || bits <= 0 || bits > 16) {
      error = DecoderError("the HEVC picture has a plane without pixels");
      break;
    }
    error = heif_image_add_plane(result, channels[c], plane_width, plane_height, bits);
    if (error.code != heif_error_Ok) break;
    int out_stride = 0;
    std::uint8_t* out = heif_image_get_plane(result, channels[c], &out_stride);
    const std::size_t row_bytes = std::size_t(plane_width) * (bits > 8 ? 2 : 1);
    for (int y = 0; y < plane_height; ++y) {
      std::memcpy(out + std::size_t(y) * std::size_t(out_stride),
                  in + std::size_t(y) * std::size_t(in_stride), row_bytes);
    }
  }
  // The stream's own colour description, for libheif's conversion to RGB
  // when the file has no nclx box.
  if (error.code == heif_error_Ok) {
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (nclx) {
      heif_nclx_color_profile_set_color_primaries(
          nclx, std::uint16_t(de265_get_image_colour_primaries(image)));
      heif_nclx_color_profile_set_transfer_characteristics(
          nclx, std::uint16_t(de265_get_image_transfer_characteristics(image)));
      heif_nclx_color_profile_set_matrix_coefficients(
          nclx, std::uint16_t(de265_get_image_matrix_coefficients(image)));
      nclx->full_range_flag = std::uint8_t(de265_get_image_full_range_flag(image));
      heif_image_set_nclx_color_profile(result, nclx);
      heif_nclx_color_profile_free(nclx);
    }
  }
  de265_release_next_picture(context);
  if (error.code != heif_error_Ok) {
    heif_image_release(result);
    return error;
  }
  *out = result;
  return Ok();
}

const heif_decoder_plugin kPlugin = {
    3,           PluginName, InitPlugin,  DeinitPlugin,      SupportsFormat,   NewDecoder,
    FreeDecoder, PushData,   DecodeImage, SetStrictDecoding, "orvane-libde265"};

}  // namespace

// The first of the decoder's queued warnings that speaks of damage, or DE265_OK; the queue is
// emptied. Some warnings say nothing about the picture: a stream without wavefront rows or tiles
// (most encoders but x265 write none) only cannot be decoded on several threads, and SEI
// messages the decoder does not read change no pixel.
de265_error FirstDamage(de265_decoder_context* context) {
  de265_error damage = DE265_OK;
  for (de265_error warning; (warning = de265_get_warning(context)) != DE265_OK;) {
    const bool harmless = warning == DE265_WARNING_NO_WPP_CANNOT_USE_MULTITHREADING ||
                          warning == DE265_WARNING_NUMBER_OF_THREADS_LIMITED_TO_MAXIMUM ||
                          warning == DE265_WARNING_SPS_MISSING_CANNOT_DECODE_SEI;
    if (!harmless && damage == DE265_OK) damage = warning;
  }
  return damage;
}

void RegisterHevcDecoder() { heif_register_decoder_plugin(&kPlugin); }

HevcLoadScope::HevcLoadScope(const LoadContext& context)
    : max_pixels_(context.options.max_pixels), deadline_(context.Deadline()) {
  Loads& loads = RunningLoads();
  const std::lock_guard<std::mutex> lock(loads.mutex);
  loads.running.emplace_back(max_pixels_, deadline_);
}

HevcLoadScope::~HevcLoadScope() {
  Loads& loads = RunningLoads();
  const std::lock_guard<std::mutex> lock(loads.mutex);
  const auto found =
      std::find(loads.running.begin(), loads.running.end(), std::make_pair(max_pixels_, deadline_));
  if (found != loads.running.end()) loads.running.erase(found);
}

}  // namespace orvane::io::detail
