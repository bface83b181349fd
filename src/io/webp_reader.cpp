// The WebP reader: libwebp decoding the first frame, a piece of the file at a
// time, so that the load's time budget is checked between pieces. An opaque
// frame whose rows stay rows is decoded as blue, green, red straight into
// the bitmap's rows; a translucent one, or one an orientation turns, through
// a scratch block that is composed over white (or turned) into the bitmap as
// its rows come, and given back to the system as it is consumed. An
// animation shows its first frame on the canvas, what the frame leaves
// uncovered white (transparent, composed over white), as Qt's reader showed
// these files before. An ICCP chunk converts the colours to sRGB; an EXIF
// chunk's orientation turns the picture upright when the load asks for it.
#include <sys/mman.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "reader_internal.h"
#include "runtime/large_block.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

[[noreturn]] void Fail(const LoadContext& context, VP8StatusCode status) {
  if (status == VP8_STATUS_OUT_OF_MEMORY) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  throw core::GraphicError(msg::CannotReadPicture("WebP", context.path,
                                                  status == VP8_STATUS_NOT_ENOUGH_DATA
                                                      ? msg::PictureFileEndsEarly()
                                                      : msg::PictureDataDamaged()));
}

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct DecoderDeleter {
  void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

// The bytes handed to libwebp at a time: at least this many, or a sixteenth
// of the frame, so that a large file is decoded in a few steps.
constexpr std::size_t kMinPieceBytes = std::size_t(1) << 20;

// Decodes the frame's `size` bytes into the output `config` names, a piece
// at a time, checking the deadline before each; after each piece
// `rows_done` is told how many of the frame's rows are finished.
void DecodeInPieces(const std::uint8_t* bytes, std::size_t size, int frame_height,
                    WebPDecoderConfig& config, const DecodeDeadline& deadline,
                    const LoadContext& context, const std::function<void(int)>& rows_done) {
  const std::unique_ptr<WebPIDecoder, DecoderDeleter> decoder(WebPIDecode(nullptr, 0, &config));
  if (!decoder) Fail(context, VP8_STATUS_OUT_OF_MEMORY);
  const std::size_t piece = std::max(kMinPieceBytes, size / 16);
  std::size_t given = 0;
  while (given < size) {
    deadline.Check();
    given = std::min(size, given + piece);
    const VP8StatusCode status = WebPIUpdate(decoder.get(), bytes, given);
    if (status == VP8_STATUS_OK) {
      rows_done(frame_height);
      return;
    }
    if (status != VP8_STATUS_SUSPENDED) Fail(context, status);
    int last_y = 0;
    if (WebPIDecGetRGB(decoder.get(), &last_y, nullptr, nullptr, nullptr)) rows_done(last_y);
  }
  // All of the frame given and more wanted.
  Fail(context, VP8_STATUS_NOT_ENOUGH_DATA);
}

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
    problem = msg::ProfileNotReadable();
  } else {
    if (chunk.chunk.size > kMaxProfileBytes) {
      problem = msg::ProfileTooLarge(kMaxProfileBytes);
    } else {
      converter =
          ColorConverter::Create(chunk.chunk.bytes, chunk.chunk.size, PixelModel::Rgb, problem);
    }
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  if (!problem.empty()) context.Warn(msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

// The orientation the file's EXIF chunk records, when the load asks for
// it. The chunk holds the TIFF structure itself; some writers put the
// "Exif\0\0" of a JPEG's APP1 before it, which is taken as it is.
Orientation ExifOrientation(const WebPDemuxer* demux, const LoadContext& context) {
  WebPChunkIterator chunk;
  if (!context.options.auto_orient || !WebPDemuxGetChunk(demux, "EXIF", 1, &chunk))
    return Orientation::Normal;
  static const std::uint8_t kPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
  std::vector<std::uint8_t> block;
  const std::uint8_t* data = chunk.chunk.bytes;
  const std::size_t size = chunk.chunk.size;
  if (size < sizeof kPrefix || std::memcmp(data, kPrefix, sizeof kPrefix) != 0)
    block.assign(std::begin(kPrefix), std::end(kPrefix));
  block.insert(block.end(), data, data + size);
  WebPDemuxReleaseChunkIterator(&chunk);
  std::string problem;
  const Orientation orientation = ReadExifOrientation(block.data(), block.size(), problem);
  if (!problem.empty()) context.Warn(msg::OrientationIgnored(context.path, problem));
  return orientation;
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
  const Orientation orientation = ExifOrientation(demux.get(), context);
  const DecodeDeadline deadline(context, "WebP");
  const int w = int(width), h = int(height);
  const std::size_t stride = std::size_t(w) * 3;
  UprightPicture picture(w, h, orientation, converter.get());
  RowWriter writer(picture);
  WebPDecBuffer& out = config.output;
  out.is_external_memory = 1;

  if (!alpha && !SwapsSides(orientation)) {
    // The rows are one block, so the decoder writes the frame in place;
    // pictures turned upside down are written from the bottom up.
    std::uint8_t* const* rows = writer.Begin(0, h);
    for (int y = 0; y < h; ++y) {
      if (y < frame_y || y >= frame_y + frame_h) {
        std::memset(rows[y], 255, stride);
      } else {
        std::memset(rows[y], 255, std::size_t(frame_x) * 3);
        std::memset(rows[y] + std::size_t(frame_x + frame_w) * 3, 255,
                    std::size_t(w - frame_x - frame_w) * 3);
      }
    }
    const bool flip =
        orientation == Orientation::Rotate180 || orientation == Orientation::MirrorVertical;
    config.options.flip = flip ? 1 : 0;
    out.colorspace = MODE_BGR;
    out.u.RGBA.rgba = rows[flip ? frame_y + frame_h - 1 : frame_y] + std::size_t(frame_x) * 3;
    out.u.RGBA.stride = int(stride);
    out.u.RGBA.size = stride * std::size_t(frame_h - 1) + std::size_t(frame_w) * 3;
    DecodeInPieces(bytes, size, frame_h, config, deadline, context, [](int) {});
    writer.End(h);
  } else {
    // Decoded into scratch rows that are placed, composed over white, in
    // order as they are finished: the decoder's own memory and the bitmap
    // are never both whole.
    const int channels = alpha ? 4 : 3;
    const std::size_t in_stride = std::size_t(frame_w) * std::size_t(channels);
    ScratchPixels scratch(in_stride * std::size_t(frame_h));
    out.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    out.u.RGBA.rgba = scratch.Data();
    out.u.RGBA.stride = int(in_stride);
    out.u.RGBA.size = scratch.Size();
    const auto white_rows = [&](int from, int to) {
      for (int y = from; y < to; ++y) {
        std::memset(writer.Begin(y, 1)[0], 255, stride);
        writer.End(1);
      }
    };
    white_rows(0, frame_y);
    int placed = 0;  // frame rows in the picture
    DecodeInPieces(bytes, size, frame_h, config, deadline, context, [&](int done) {
      for (; placed < std::min(done, frame_h); ++placed) {
        const std::uint8_t* in = scratch.Data() + in_stride * std::size_t(placed);
        std::uint8_t* row = writer.Begin(frame_y + placed, 1)[0];
        std::memset(row, 255, std::size_t(frame_x) * 3);
        std::memset(row + std::size_t(frame_x + frame_w) * 3, 255,
                    std::size_t(w - frame_x - frame_w) * 3);
        std::uint8_t* o = row + std::size_t(frame_x) * 3;
        if (alpha) {
          for (int x = 0; x < frame_w; ++x, in += 4, o += 3) {
            const int a = in[3];
            o[0] = std::uint8_t(OverWhite(in[0], a));
            o[1] = std::uint8_t(OverWhite(in[1], a));
            o[2] = std::uint8_t(OverWhite(in[2], a));
          }
        } else {
          std::memcpy(o, in, std::size_t(frame_w) * 3);
        }
        writer.End(1);
        scratch.Consumed(in_stride * std::size_t(placed + 1));
      }
    });
    white_rows(frame_y + frame_h, h);
  }
  writer.Flush();
  core::Picture result;
  result.kind = core::GraphicClass::Other;
  result.image = picture.Take();
  return result;
}

void CheckWebpHeader(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  // "RIFF", the length, "WEBP", then the first chunk's name and length, and
  // as much of the chunk as holds the size: 10 bytes of a lossy or extended
  // one, 5 of a lossless one (a picture of one colour is not much more).
  const auto holds = [&](std::size_t bytes) {
    if (size < 20 + bytes) RefusePicture("WebP", context, msg::PictureFileEndsEarly());
  };
  holds(0);
  const std::uint8_t* chunk = data + 20;
  long long width = 0, height = 0;
  if (std::memcmp(data + 12, "VP8 ", 4) == 0) {
    holds(10);
    // A lossy key frame: a 3-byte frame tag, the start code, then 14-bit
    // width and height (the top two bits are scaling hints).
    if (chunk[3] != 0x9D || chunk[4] != 0x01 || chunk[5] != 0x2A) {
      RefusePicture("WebP", context, msg::PictureSizeUnknown());
    }
    width = Le16(chunk + 6) & 0x3FFF;
    height = Le16(chunk + 8) & 0x3FFF;
  } else if (std::memcmp(data + 12, "VP8L", 4) == 0) {
    holds(5);
    // Lossless: a signature byte, then width - 1 and height - 1 in 14 bits each.
    if (chunk[0] != 0x2F) RefusePicture("WebP", context, msg::PictureSizeUnknown());
    const std::uint32_t bits = Le32(chunk + 1);
    width = (bits & 0x3FFF) + 1;
    height = ((bits >> 14) & 0x3FFF) + 1;
  } else if (std::memcmp(data + 12, "VP8X", 4) == 0) {
    holds(10);
    // Extended: the canvas, which every frame of the file fills, as
    // width - 1 and height - 1 in 24 bits each after 4 bytes of flags.
    width = Le24(chunk + 4) + 1LL;
    height = Le24(chunk + 7) + 1LL;
  } else {
    RefusePicture("WebP", context, msg::PictureSizeUnknown());
  }
  CheckDeclaredSize(context, width, height);
}

namespace {

bool IsWebpSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

}  // namespace

// libwebp decodes a lossless or translucent picture into a 32-bit buffer of its own first
// (2.5 measured at 4096 x 4096); a lossy opaque one goes straight into the bitmap.
const PictureFormat kWebpFormat{"WebP",          {"webp"},        core::GraphicClass::Other,
                                IsWebpSignature, CheckWebpHeader, ReadWebp,
                                nullptr,         nullptr,         2.6};

}  // namespace orvane::io::detail
