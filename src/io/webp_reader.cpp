// The WebP reader: libwebp decoding the first frame. An opaque frame is
// decoded as blue, green, red straight into the bitmap's rows; a translucent
// one through a scratch block of blue, green, red, alpha that is composed
// over white into the bitmap and given back to the system as it is consumed.
// An animation shows its first frame on the canvas, what the frame leaves
// uncovered white (transparent, composed over white), as Qt's reader showed
// these files before. An ICCP chunk converts the colours to sRGB.
#include <sys/mman.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/messages.h"
#include "reader_internal.h"
#include "runtime/large_block.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

[[noreturn]] void Fail(const LoadContext& context, VP8StatusCode status) {
  if (status == VP8_STATUS_OUT_OF_MEMORY) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  throw core::GraphicError(core::msg::CannotReadPicture("WebP", context.path,
                                                        status == VP8_STATUS_NOT_ENOUGH_DATA
                                                            ? core::msg::PictureFileEndsEarly()
                                                            : core::msg::PictureDataDamaged()));
}

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The frame's blue, green, red and alpha: mapped pages, so that rows
// already composed can be given back while the rest are still read.
class ScratchPixels {
 public:
  explicit ScratchPixels(std::size_t bytes) : bytes_(bytes) {
    data_ = static_cast<std::uint8_t*>(runtime::MapZeroedPages(bytes));
    if (!data_) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  }
  ~ScratchPixels() { runtime::ReleasePages(data_, bytes_); }
  ScratchPixels(const ScratchPixels&) = delete;
  ScratchPixels& operator=(const ScratchPixels&) = delete;

  std::uint8_t* Data() { return data_; }
  std::size_t Size() const { return bytes_; }
  // Everything before `end` has been used; whole pages of it go back.
  void Consumed(std::size_t end) {
    const std::size_t page = runtime::kLargeBlockBytes;
    const std::size_t upto = end / page * page;
    if (upto > released_) {
      madvise(data_ + released_, upto - released_, MADV_DONTNEED);
      released_ = upto;
    }
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t released_ = 0;
};

// The colour converter for the file's ICCP chunk, if it has one that
// changes anything; says why a profile is not used.
std::unique_ptr<ColorConverter> ProfileConverter(const WebPDemuxer* demux,
                                                 const LoadContext& context) {
  if (!(WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG)) return nullptr;
  WebPChunkIterator chunk;
  std::string problem;
  std::unique_ptr<ColorConverter> converter;
  if (!WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
    problem = core::msg::ProfileNotReadable();
  } else {
    if (chunk.chunk.size > kMaxProfileBytes) {
      problem = core::msg::ProfileTooLarge(kMaxProfileBytes);
    } else {
      converter =
          ColorConverter::Create(chunk.chunk.bytes, chunk.chunk.size, PixelModel::Rgb, problem);
    }
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  if (!problem.empty()) context.Warn(core::msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

}  // namespace

core::Picture ReadWebp(const FileBytes& file, const LoadContext& context) {
  const WebPData data{file.Data(), file.Size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemuxPartial(&data, &state));
  if (!demux || state == WEBP_DEMUX_PARSE_ERROR) Fail(context, VP8_STATUS_BITSTREAM_ERROR);
  if (state != WEBP_DEMUX_DONE) Fail(context, VP8_STATUS_NOT_ENOUGH_DATA);
  const long long width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const long long height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  CheckDeclaredSize(context, width, height);

  WebPIterator frame;
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) Fail(context, VP8_STATUS_BITSTREAM_ERROR);
  const int frame_x = frame.x_offset, frame_y = frame.y_offset;
  const int frame_w = frame.width, frame_h = frame.height;
  const std::uint8_t* const bytes = frame.fragment.bytes;
  const std::size_t size = frame.fragment.size;
  WebPDemuxReleaseIterator(&frame);
  // The demuxer keeps a frame inside the canvas; a frame without pixels is
  // a damaged file.
  if (frame_w <= 0 || frame_h <= 0 || frame_x + frame_w > width || frame_y + frame_h > height)
    Fail(context, VP8_STATUS_BITSTREAM_ERROR);

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) Fail(context, VP8_STATUS_INVALID_PARAM);
  config.options.use_threads = 1;
  if (const VP8StatusCode status = WebPGetFeatures(bytes, size, &config.input);
      status != VP8_STATUS_OK) {
    Fail(context, status);
  }
  if (config.input.width != frame_w || config.input.height != frame_h)
    Fail(context, VP8_STATUS_BITSTREAM_ERROR);
  const bool alpha = config.input.has_alpha;

  const std::unique_ptr<ColorConverter> converter = ProfileConverter(demux.get(), context);
  const int w = int(width), h = int(height);
  const std::size_t stride = std::size_t(w) * 3;
  const bool covers = frame_w == w && frame_h == h;
  std::unique_ptr<ScratchPixels> scratch;
  WebPDecBuffer& out = config.output;
  out.is_external_memory = 1;
  if (alpha) {
    // Decoded before the bitmap is taken, so that the decoder's own memory
    // and the bitmap are never both whole.
    scratch = std::make_unique<ScratchPixels>(std::size_t(frame_w) * 4 * std::size_t(frame_h));
    out.colorspace = MODE_BGRA;
    out.u.RGBA.rgba = scratch->Data();
    out.u.RGBA.stride = frame_w * 4;
    out.u.RGBA.size = scratch->Size();
    if (const VP8StatusCode status = WebPDecode(bytes, size, &config); status != VP8_STATUS_OK)
      Fail(context, status);
  }

  UprightPicture picture(w, h, Orientation::Normal, converter.get());
  RowWriter writer(picture);
  std::uint8_t* const* rows = writer.Begin(0, h);
  if (!covers) {
    for (int y = 0; y < h; ++y) {
      if (y < frame_y || y >= frame_y + frame_h) {
        std::memset(rows[y], 255, stride);
      } else {
        std::memset(rows[y], 255, std::size_t(frame_x) * 3);
        std::memset(rows[y] + std::size_t(frame_x + frame_w) * 3, 255,
                    std::size_t(w - frame_x - frame_w) * 3);
      }
    }
  }
  if (alpha) {
    const std::size_t in_stride = std::size_t(frame_w) * 4;
    for (int y = 0; y < frame_h; ++y) {
      const std::uint8_t* in = scratch->Data() + in_stride * std::size_t(y);
      std::uint8_t* o = rows[frame_y + y] + std::size_t(frame_x) * 3;
      for (int x = 0; x < frame_w; ++x, in += 4, o += 3) {
        const int a = in[3];
        o[0] = std::uint8_t(OverWhite(in[0], a));
        o[1] = std::uint8_t(OverWhite(in[1], a));
        o[2] = std::uint8_t(OverWhite(in[2], a));
      }
      scratch->Consumed(in_stride * std::size_t(y + 1));
    }
    scratch.reset();
  } else {
    // The rows are one block, so the decoder writes the frame in place.
    out.colorspace = MODE_BGR;
    out.u.RGBA.rgba = rows[frame_y] + std::size_t(frame_x) * 3;
    out.u.RGBA.stride = int(stride);
    out.u.RGBA.size = stride * std::size_t(frame_h - 1) + std::size_t(frame_w) * 3;
    if (const VP8StatusCode status = WebPDecode(bytes, size, &config); status != VP8_STATUS_OK)
      Fail(context, status);
  }
  writer.End(h);
  writer.Flush();
  core::Picture result;
  result.kind = core::GraphicClass::Other;
  result.image = picture.Take();
  return result;
}

}  // namespace orvane::io::detail
