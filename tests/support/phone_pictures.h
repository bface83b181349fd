// Phone-camera picture files made in code for the tests and the fuzz seeds:
// HEIC and AVIF written with libheif's encoders (x265 and aom), JPEG XL with
// libjxl's, from a bitmap, with the orientation, colour description, depth
// and alpha a case needs. Each returns empty bytes when this machine's
// library has no encoder for the format.
#pragma once

#include <jxl/encode.h>
#include <libheif/heif.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/bitmap.h"

namespace orvane::testing {

// The alpha the encoders below give a translucent picture: every level from
// clear to opaque, varying along both axes.
inline std::uint8_t TestAlpha(int x, int y) { return std::uint8_t((x * 40 + y * 25) % 256); }

// The picture as the readers show a picture of it with TestAlpha: composed
// over white, with the readers' rounding.
inline core::Bitmap OverWhiteWithTestAlpha(const core::Bitmap& picture) {
  core::Bitmap out = picture;
  for (int y = 0; y < out.Height(); ++y) {
    std::uint8_t* p = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) {
      const int a = TestAlpha(x, y);
      for (int c = 0; c < 3; ++c) {
        const int t = p[x * 3 + c] * a;
        p[x * 3 + c] = std::uint8_t(((t + (t >> 8) + 0x80) >> 8) + 255 - a);
      }
    }
  }
  return out;
}

struct HeifOptions {
  bool avif = false;      // AV1 instead of HEVC
  int quality = 90;       // 0..100
  bool lossless = false;  // with chroma 4:4:4
  // "420" (the encoders' default), "422" or "444" (always, when lossless).
  // Debian 12's aom aborts on 10-bit 4:2:0 and 4:4:4, not on 4:2:2.
  const char* chroma = nullptr;
  int orientation = 1;             // EXIF values, written as irot and imir
  int bit_depth = 8;               // 8, 10 or 12: samples are the picture's, scaled up
  bool alpha = false;              // TestAlpha as an alpha plane
  std::vector<std::uint8_t> icc;   // an ICC profile ("prof")
  int nclx_primaries = 0;          // with transfer sRGB; 0: no nclx box of ours
  std::vector<std::uint8_t> exif;  // a TIFF structure holding EXIF tags
  // Given to the encoder as they stand, such as {"x265:wpp", "0"}: x265 writes wavefront rows
  // unless told not to, and most other encoders write none.
  std::vector<std::pair<std::string, std::string>> parameters;
};

namespace detail {
inline heif_error AppendBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}
}  // namespace detail

inline std::vector<std::uint8_t> EncodeHeif(const core::Bitmap& picture,
                                            const HeifOptions& options) {
  std::vector<std::uint8_t> out;
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  if (heif_context_get_encoder_for_format(
          context, options.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder)
          .code != heif_error_Ok) {
    heif_context_free(context);
    return out;
  }
  const bool deep = options.bit_depth > 8;
  const int channels = options.alpha ? 4 : 3;
  const heif_chroma chroma =
      options.alpha ? (deep ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA)
                    : (deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB);
  heif_image* image = nullptr;
  heif_image_create(picture.Width(), picture.Height(), heif_colorspace_RGB, chroma, &image);
  heif_image_add_plane(image, heif_channel_interleaved, picture.Width(), picture.Height(),
                       options.bit_depth);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const unsigned max = (1u << options.bit_depth) - 1;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* in = picture.ScanLine(y);
    std::uint8_t* row = plane + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < picture.Width(); ++x) {
      const unsigned values[4] = {in[x * 3 + 2], in[x * 3 + 1], in[x * 3], TestAlpha(x, y)};
      for (int c = 0; c < channels; ++c) {
        if (deep) {
          const unsigned v = (values[c] * max + 127) / 255;
          row[(x * channels + c) * 2] = std::uint8_t(v);
          row[(x * channels + c) * 2 + 1] = std::uint8_t(v >> 8);
        } else {
          row[x * channels + c] = std::uint8_t(values[c]);
        }
      }
    }
  }
  if (!options.icc.empty()) {
    heif_image_set_raw_color_profile(image, "prof", options.icc.data(), options.icc.size());
  }
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  if (options.nclx_primaries != 0) {
    heif_nclx_color_profile_set_color_primaries(nclx, std::uint16_t(options.nclx_primaries));
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(image, nclx);
  }
  if (options.lossless) {
    heif_encoder_set_lossless(encoder, 1);
  } else {
    heif_encoder_set_lossy_quality(encoder, options.quality);
  }
  if (options.lossless || options.chroma) {
    heif_encoder_set_parameter_string(encoder, "chroma", options.lossless ? "444" : options.chroma);
  }
  bool accepted = true;
  for (const auto& [name, value] : options.parameters) {
    accepted =
        accepted && heif_encoder_set_parameter_string(encoder, name.c_str(), value.c_str()).code ==
                        heif_error_Ok;
  }
  heif_encoding_options* encoding = heif_encoding_options_alloc();
  encoding->image_orientation = heif_orientation(options.orientation);
  heif_image_handle* handle = nullptr;
  const bool encoded =
      accepted &&
      heif_context_encode_image(context, image, encoder, encoding, &handle).code == heif_error_Ok;
  if (encoded && !options.exif.empty()) {
    heif_context_add_exif_metadata(context, handle, options.exif.data(), int(options.exif.size()));
  }
  if (encoded) {
    heif_writer writer{1, detail::AppendBytes};
    heif_context_write(context, &writer, &out);
  }
  if (handle) heif_image_handle_release(handle);
  heif_encoding_options_free(encoding);
  heif_nclx_color_profile_free(nclx);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  return out;
}

struct JxlOptions {
  float distance = 1.0f;  // 0: lossless
  int orientation = 1;    // EXIF values
  bool alpha = false;     // TestAlpha as the alpha channel
  bool container = false;
  int bit_depth = 8;              // 8 or 16 (samples scaled up)
  std::vector<std::uint8_t> icc;  // the colour space of the samples; empty: sRGB
  bool gray = false;              // one channel: the picture's green
  // An animation of these frame durations (in tenths of a second): the picture inverted in
  // every frame but the last, which is the picture. Empty: a still picture.
  std::vector<std::uint32_t> durations;
};

// Everything a JPEG XL encoder whose input is closed has to give; empty when it fails.
inline std::vector<std::uint8_t> DrainJxlEncoder(JxlEncoder* encoder) {
  std::vector<std::uint8_t> out(4096);
  std::uint8_t* next = out.data();
  std::size_t left = out.size();
  JxlEncoderStatus status;
  while ((status = JxlEncoderProcessOutput(encoder, &next, &left)) == JXL_ENC_NEED_MORE_OUTPUT) {
    const std::size_t used = std::size_t(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    left = out.size() - used;
  }
  out.resize(status == JXL_ENC_SUCCESS ? std::size_t(next - out.data()) : 0);
  return out;
}

inline std::vector<std::uint8_t> EncodeJxl(const core::Bitmap& picture, const JxlOptions& options) {
  std::vector<std::uint8_t> out;
  JxlEncoder* encoder = JxlEncoderCreate(nullptr);
  if (!encoder) return out;
  const bool lossless = options.distance == 0;
  const std::uint32_t colors = options.gray ? 1 : 3;
  const std::uint32_t channels = colors + (options.alpha ? 1 : 0);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = std::uint32_t(picture.Width());
  info.ysize = std::uint32_t(picture.Height());
  info.bits_per_sample = std::uint32_t(options.bit_depth);
  info.num_color_channels = colors;
  info.orientation = JxlOrientation(options.orientation);
  info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
  if (!options.durations.empty()) {
    info.have_animation = JXL_TRUE;
    info.animation.tps_numerator = 10;
    info.animation.tps_denominator = 1;
  }
  if (options.alpha) {
    info.alpha_bits = std::uint32_t(options.bit_depth);
    info.num_extra_channels = 1;
  }
  bool ok = JxlEncoderUseContainer(encoder, options.container) == JXL_ENC_SUCCESS &&
            JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS;
  if (ok && options.icc.empty()) {
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, options.gray);
    ok = JxlEncoderSetColorEncoding(encoder, &srgb) == JXL_ENC_SUCCESS;
  } else if (ok) {
    ok =
        JxlEncoderSetICCProfile(encoder, options.icc.data(), options.icc.size()) == JXL_ENC_SUCCESS;
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
  if (ok && lossless) {
    ok = JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS;
  } else if (ok) {
    ok = JxlEncoderSetFrameDistance(settings, options.distance) == JXL_ENC_SUCCESS;
  }
  const bool deep = options.bit_depth > 8;
  const JxlPixelFormat format = {channels, deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                 JXL_LITTLE_ENDIAN, 0};
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* in = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      std::vector<unsigned> values;
      if (options.gray) {
        values = {in[x * 3 + 1]};
      } else {
        values = {in[x * 3 + 2], in[x * 3 + 1], in[x * 3]};
      }
      if (options.alpha) values.push_back(TestAlpha(x, y));
      for (unsigned v : values) {
        if (deep) {
          pixels.push_back(std::uint8_t(v));
          pixels.push_back(std::uint8_t(v));  // v * 257, little-endian
        } else {
          pixels.push_back(std::uint8_t(v));
        }
      }
    }
  }
  for (std::size_t frame = 0; ok && frame + 1 < options.durations.size(); ++frame) {
    JxlFrameHeader header;
    JxlEncoderInitFrameHeader(&header);
    header.duration = options.durations[frame];
    std::vector<std::uint8_t> inverted(pixels);
    for (std::uint8_t& v : inverted) v = std::uint8_t(255 - v);
    ok = JxlEncoderSetFrameHeader(settings, &header) == JXL_ENC_SUCCESS &&
         JxlEncoderAddImageFrame(settings, &format, inverted.data(), inverted.size()) ==
             JXL_ENC_SUCCESS;
  }
  if (ok && !options.durations.empty()) {
    JxlFrameHeader header;
    JxlEncoderInitFrameHeader(&header);
    header.duration = options.durations.back();
    ok = JxlEncoderSetFrameHeader(settings, &header) == JXL_ENC_SUCCESS;
  }
  ok = ok &&
       JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) == JXL_ENC_SUCCESS;
  JxlEncoderCloseInput(encoder);
  if (ok) out = DrainJxlEncoder(encoder);
  JxlEncoderDestroy(encoder);
  return out;
}

}  // namespace orvane::testing
