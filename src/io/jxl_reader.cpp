// The JPEG XL reader: libjxl decoding the first (displayed) frame on all
// cores straight into the bitmap, as red, green, blue then turned into blue,
// green, red and converted to sRGB; grey pictures and those with alpha
// through a callback that writes each finished run of pixels into the bitmap,
// composing alpha over white. No other copy of the picture is made.
//
// A picture stored in XYB (every lossy JPEG XL) has no colour space of its
// own pixels: libjxl is asked for sRGB and its own conversion is the one
// used. Other pictures come in the colour space they were stored in, which
// libjxl describes as an ICC profile, and go through Little CMS like any
// embedded profile. libjxl rounds deep samples to 8 bits itself.
//
// The load's time budget is asked between libjxl's tasks (see
// BudgetedRunner), between its events and at every frame of the first
// picture, whose frames are first checked to be all there
// (CheckFramesPresent).
//
// The orientation in the codestream header is JPEG XL's version of EXIF
// orientation (an Exif box's own value does not count) and follows the
// load's auto_orient option like EXIF orientation elsewhere.
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "color_profile_internal.h"
#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "reader_internal.h"
#include "runtime/parallel.h"

namespace orvane::io::detail {
namespace {

struct DecoderDestroy {
  void operator()(JxlDecoder* p) const { JxlDecoderDestroy(p); }
};
struct RunnerDestroy {
  void operator()(void* p) const { JxlThreadParallelRunnerDestroy(p); }
};

[[noreturn]] void Fail(const LoadContext& context, const std::string& reason) {
  throw core::GraphicError(msg::CannotReadPicture("JPEG XL", context.path, reason));
}

// libjxl (0.7) keeps a picture with alpha whole in planes of its own, whatever it is asked to
// output: 11.8 times the picture at 24 bits, measured at 4096 x 4096.
constexpr double kPeakWithAlpha = 12.0;

// Where the decoded pixels go: the picture, how the decoder's pixels are laid out, and the
// colour conversion.
struct Output {
  core::Bitmap* bitmap = nullptr;
  int channels = 3;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  const ColorConverter* color = nullptr;
  std::atomic<bool> out_of_place{false};
  bool in_place = false;  // libjxl writes red, green, blue into the bitmap itself
  // Otherwise libjxl writes the rows here, `row_bytes` apart, and they become the bitmap's
  // once the picture is whole.
  std::unique_ptr<std::uint8_t[]> samples;
  std::size_t row_bytes = 0;
};

// Turns `count` of the decoder's pixels at (x, y) into the bitmap's.
void WritePixels(void* opaque, std::size_t x, std::size_t y, std::size_t count,
                 const void* pixels) {
  auto* output = static_cast<Output*>(opaque);
  core::Bitmap& bitmap = *output->bitmap;
  if (y >= std::size_t(bitmap.Height()) || x > std::size_t(bitmap.Width()) ||
      count > std::size_t(bitmap.Width()) - x) {
    output->out_of_place.store(true, std::memory_order_relaxed);
    return;
  }
  const auto* in = static_cast<const std::uint8_t*>(pixels);
  std::uint8_t* const start = bitmap.Data() + std::size_t(y) * bitmap.Stride() + x * 3;
  std::uint8_t* out = start;
  switch (output->channels) {
    case 1:
      for (std::size_t i = 0; i < count; ++i, ++in, out += 3) out[0] = out[1] = out[2] = in[0];
      break;
    case 2:
      for (std::size_t i = 0; i < count; ++i, in += 2, out += 3)
        out[0] = out[1] = out[2] = std::uint8_t(OverWhite(in[0], in[1]));
      break;
    case 3:
      for (std::size_t i = 0; i < count; ++i, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
      break;
    default:
      for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(OverWhite(in[2 - c], in[3]));
      }
      break;
  }
  if (output->color) output->color->ConvertBgr(start, count);
}

// libjxl's thread pool with the load's time budget asked before each task
// it runs: once the deadline has passed, the remaining tasks are skipped and
// the run fails, which ends the decode. The tasks are libjxl's groups and
// passes, so a decode stops within one group's work of the deadline.
class BudgetedRunner {
 public:
  BudgetedRunner(void* pool, const DecodeDeadline& deadline) : pool_(pool), deadline_(deadline) {}

  bool Late() const { return late_.load(std::memory_order_relaxed); }

  static JxlParallelRetCode Run(void* runner_opaque, void* jpegxl_opaque, JxlParallelRunInit init,
                                JxlParallelRunFunction func, std::uint32_t start_range,
                                std::uint32_t end_range) {
    auto* self = static_cast<BudgetedRunner*>(runner_opaque);
    if (self->Expired()) return JXL_PARALLEL_RET_RUNNER_ERROR;
    Task task{self, jpegxl_opaque, init, func};
    const JxlParallelRetCode code =
        JxlThreadParallelRunner(self->pool_, &task, Init, Do, start_range, end_range);
    return self->Late() ? JXL_PARALLEL_RET_RUNNER_ERROR : code;
  }

 private:
  struct Task {
    BudgetedRunner* runner;
    void* opaque;
    JxlParallelRunInit init;
    JxlParallelRunFunction func;
  };

  static JxlParallelRetCode Init(void* opaque, std::size_t threads) {
    auto* task = static_cast<Task*>(opaque);
    return task->init(task->opaque, threads);
  }

  static void Do(void* opaque, std::uint32_t value, std::size_t thread) {
    auto* task = static_cast<Task*>(opaque);
    if (!task->runner->Expired()) task->func(task->opaque, value, thread);
  }

  bool Expired() {
    if (Late()) return true;
    if (!deadline_.Passed()) return false;
    late_.store(true, std::memory_order_relaxed);
    return true;
  }

  void* pool_;
  const DecodeDeadline& deadline_;
  std::atomic<bool> late_{false};
};

void DiscardPixels(void*, std::size_t, std::size_t, std::size_t, const void*) {}

// Walks the frames the first displayed picture is made of and refuses a file in which they are not
// all there. libjxl composes the frames of an animation that are shown for no time (and the layers
// of a still picture) into the first picture, and only learns that the file ends too soon once it
// has decoded every frame before the missing one: 400 frames of no duration whose last was cut
// took a minute to say so. The walk reads the frames' headers and passes over their data, which
// libjxl can do only for a frame that another follows; the last frame of a picture made of several
// is decoded on its own (its pixels thrown away), at the cost of one frame among many. A picture
// of one frame is left to the decoding, which costs no more cut than whole. The time budget is
// asked at every frame.
void CheckFramesPresent(const FileBytes& file, const LoadContext& context,
                        const DecodeDeadline& deadline, BudgetedRunner& budgeted) {
  const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  JxlDecoder* dec = decoder.get();
  // Every frame as stored, the ones only composed into others too.
  if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetCoalescing(dec, JXL_FALSE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetParallelRunner(dec, BudgetedRunner::Run, &budgeted) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, file.Data(), file.Size()) != JXL_DEC_SUCCESS) {
    throw core::OutOfMemoryError(core::msg::OutOfMemory());
  }
  JxlBasicInfo info{};
  int frames = 0;
  bool last = false;
  for (;;) {
    deadline.Check();
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    if (budgeted.Late()) deadline.Fail();
    switch (status) {
      case JXL_DEC_BASIC_INFO:
        if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) return;
        break;
      case JXL_DEC_FRAME: {
        JxlFrameHeader header{};
        if (JxlDecoderGetFrameHeader(dec, &header) != JXL_DEC_SUCCESS) return;
        ++frames;
        // The first picture ends with the first frame shown for a time, or the last frame.
        last = header.is_last != JXL_FALSE || (info.have_animation && header.duration > 0);
        if (last && frames == 1) return;
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        if (!last) {
          if (JxlDecoderSkipCurrentFrame(dec) != JXL_DEC_SUCCESS) return;
          break;
        }
        const JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        if (JxlDecoderSetImageOutCallback(dec, &format, DiscardPixels, nullptr) != JXL_DEC_SUCCESS)
          return;
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        return;
      case JXL_DEC_NEED_MORE_INPUT:
        Fail(context, msg::PictureFileEndsEarly());
      default:
        // Damage, or an event not asked for: the decoding says what is wrong.
        return;
    }
  }
}

}  // namespace

core::Picture ReadJxl(const FileBytes& file, const LoadContext& context) {
  const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
  const std::unique_ptr<void, RunnerDestroy> runner(
      JxlThreadParallelRunnerCreate(nullptr, std::size_t(std::max(1, runtime::WorkerCount()))));
  if (!decoder || !runner) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  const DecodeDeadline deadline(context, "JPEG XL");
  BudgetedRunner budgeted(runner.get(), deadline);
  CheckFramesPresent(file, context, deadline, budgeted);
  JxlDecoder* dec = decoder.get();
  if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                         JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetParallelRunner(dec, BudgetedRunner::Run, &budgeted) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(dec, context.options.auto_orient ? JXL_FALSE : JXL_TRUE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec, file.Data(), file.Size()) != JXL_DEC_SUCCESS) {
    throw core::OutOfMemoryError(core::msg::OutOfMemory());
  }
  // The input is not closed: a file cut short then asks for more input,
  // which is how it is told from a damaged one.

  JxlBasicInfo info{};
  std::unique_ptr<ColorConverter> converter;
  core::Bitmap bitmap;
  Output output;
  for (;;) {
    deadline.Check();
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    if (budgeted.Late()) deadline.Fail();
    switch (status) {
      case JXL_DEC_BASIC_INFO: {
        if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS) {
          Fail(context, msg::PictureDataDamaged());
        }
        CheckDeclaredSize(context, info.xsize, info.ysize,
                          info.alpha_bits > 0 ? kPeakWithAlpha : context.peak_per_picture);
        if (info.xsize == 0 || info.ysize == 0) Fail(context, msg::PictureHasNoPixels());
        const bool gray = info.num_color_channels == 1;
        output.channels = (gray ? 1 : 3) + (info.alpha_bits > 0 ? 1 : 0);
        break;
      }
      case JXL_DEC_COLOR_ENCODING: {
        const bool gray = info.num_color_channels == 1;
        if (!info.uses_original_profile) {
          JxlColorEncoding srgb{};
          JxlColorEncodingSetToSRGB(&srgb, gray ? JXL_TRUE : JXL_FALSE);
          JxlDecoderSetPreferredColorProfile(dec, &srgb);
        }
        std::size_t size = 0;
        std::string problem;
        if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) ==
                JXL_DEC_SUCCESS &&
            size > 0) {
          if (size > kMaxProfileBytes) {
            problem = msg::ProfileTooLarge(kMaxProfileBytes);
          } else {
            std::vector<std::uint8_t> icc(size);
            if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                               icc.data(), size) == JXL_DEC_SUCCESS) {
              converter = ColorConverter::Create(
                  icc.data(), icc.size(), gray ? PixelModel::Gray : PixelModel::Rgb, problem);
            } else {
              problem = msg::ProfileNotReadable();
            }
          }
        }
        if (!problem.empty()) context.Warn(msg::ColorProfileIgnored(context.path, problem));
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        // The picture as it comes out: turned upright unless told not to.
        const bool swapped =
            context.options.auto_orient && info.orientation >= JXL_ORIENT_TRANSPOSE;
        const int width = int(swapped ? info.ysize : info.xsize);
        const int height = int(swapped ? info.xsize : info.ysize);
        bitmap = core::Bitmap::Uninitialized(width, height);
        output.bitmap = &bitmap;
        output.color = converter.get();
        const JxlPixelFormat format = {std::uint32_t(output.channels), JXL_TYPE_UINT8,
                                       JXL_NATIVE_ENDIAN, 0};
        // Red, green, blue go straight into the bitmap's rows, which have their size; they are
        // turned into blue, green, red once the picture is whole. Grey and alpha, which the
        // rows cannot hold, go into a buffer of their own and are converted from it. Both are
        // libjxl's buffer path: (0.7) renders a frame it hands to a callback through a slower
        // path that keeps planes of the whole frame, for a lossy 8192 x 8192 picture four times
        // the time and five times the picture's memory beside it, and for one with alpha fifteen.
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS)
          Fail(context, msg::PictureDataDamaged());
        if (output.channels == 3 && size == bitmap.Stride() * std::size_t(bitmap.Height())) {
          if (JxlDecoderSetImageOutBuffer(dec, &format, bitmap.Data(), size) != JXL_DEC_SUCCESS)
            Fail(context, msg::PictureDataDamaged());
          output.in_place = true;
          break;
        }
        output.row_bytes = std::size_t(width) * std::size_t(output.channels);
        if (size != output.row_bytes * std::size_t(height))
          Fail(context, msg::PictureDataDamaged());
        output.samples.reset(new (std::nothrow) std::uint8_t[size]);
        if (!output.samples) throw core::OutOfMemoryError(core::msg::OutOfMemory());
        if (JxlDecoderSetImageOutBuffer(dec, &format, output.samples.get(), size) !=
            JXL_DEC_SUCCESS)
          Fail(context, msg::PictureDataDamaged());
        break;
      }
      case JXL_DEC_FULL_IMAGE: {
        // The first frame is the picture; the rest of an animation is not read.
        if (output.bitmap == nullptr || output.out_of_place.load()) {
          Fail(context, msg::PictureDataDamaged());
        }
        if (output.samples) {
          runtime::ParallelFor(bitmap.Height(), 64, 0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
              WritePixels(&output, 0, std::size_t(y), std::size_t(bitmap.Width()),
                          output.samples.get() + std::size_t(y) * output.row_bytes);
          });
          output.samples.reset();
        } else if (output.in_place) {
          runtime::ParallelFor(bitmap.Height(), 64, 0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
              std::uint8_t* row = bitmap.ScanLine(y);
              for (int x = 0; x < bitmap.Width(); ++x) std::swap(row[3 * x], row[3 * x + 2]);
              if (output.color) output.color->ConvertBgr(row, std::size_t(bitmap.Width()));
            }
          });
        }
        core::Picture result;
        result.kind = core::GraphicClass::Other;
        result.image = std::move(bitmap);
        return result;
      }
      case JXL_DEC_NEED_MORE_INPUT:
        Fail(context, msg::PictureFileEndsEarly());
      case JXL_DEC_SUCCESS:
        Fail(context, msg::PictureHasNoPixels());
      case JXL_DEC_ERROR:
        Fail(context, msg::PictureDataDamaged());
      default:
        // Events not subscribed to (a preview's or a JPEG's buffers) are not asked for.
        Fail(context, msg::PictureDataDamaged());
    }
  }
}

namespace {

// A bare codestream, or the container's signature box.
bool IsJxlSignature(const std::uint8_t* data, std::size_t size) {
  return (size >= 2 && data[0] == 0xFF && data[1] == 0x0A) ||
         (size >= 12 && std::memcmp(data, "\0\0\0\x0cJXL \r\n\x87\n", 12) == 0);
}

}  // namespace

// libjxl keeps planes of the frame in floating point while it decodes into the bitmap: 2.1 times
// the picture for a plain lossy one, 4.75 for a progressive one (measured at 4096 x 4096 and on
// the conformance suite's progressive picture); grey and alpha add their buffer.
const PictureFormat kJxlFormat{"JPEG XL",      {"jxl"}, core::GraphicClass::Other,
                               IsJxlSignature, nullptr, ReadJxl,
                               nullptr,        nullptr, 5.0};

}  // namespace orvane::io::detail
