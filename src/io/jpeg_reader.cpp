// The JPEG reader: libjpeg-turbo decoding straight into the bitmap's blue,
// green, red rows at full size, with libjpeg's default (accurate) settings,
// which are also those Qt's reader used: the integer slow DCT and fancy
// upsampling. EXIF orientation and an embedded ICC profile are read from the
// segments before the first scan and applied as rows arrive.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/messages.h"
#include "jpeg_internal.h"
#include "runtime/parallel.h"

namespace orvane::io::detail {
namespace {

// ---- libjpeg's error exits, kept inside the shims ----

void ErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void DropMessage(j_common_ptr, int) {}

// ---- the segment source ----

const std::uint8_t kFakeEoi[2] = {0xFF, 0xD9};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegSegmentSource*>(cinfo->src);
  while (source->next < source->segments.size()) {
    const JpegSegment& segment = source->segments[source->next++];
    if (segment.size == 0) continue;
    source->base.next_input_byte = segment.data;
    source->base.bytes_in_buffer = segment.size;
    return TRUE;
  }
  // Out of data: an EOI ends the picture, as libjpeg's own sources do.
  source->ran_out = true;
  source->base.next_input_byte = kFakeEoi;
  source->base.bytes_in_buffer = sizeof kFakeEoi;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* source = reinterpret_cast<JpegSegmentSource*>(cinfo->src);
  while (count > 0) {
    if (source->base.bytes_in_buffer == 0) FillInput(cinfo);
    const std::size_t step =
        std::min<std::size_t>(std::size_t(count), source->base.bytes_in_buffer);
    source->base.next_input_byte += step;
    source->base.bytes_in_buffer -= step;
    count -= long(step);
    if (source->ran_out) return;
  }
}

void TermSource(j_decompress_ptr) {}

// Qt's reader turned CMYK into RGB with this formula (the values as Adobe's
// applications store them, inverted); pictures without a profile keep it.
void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int k = cmyk[3];
    bgr[0] = std::uint8_t(k * cmyk[2] / 255);
    bgr[1] = std::uint8_t(k * cmyk[1] / 255);
    bgr[2] = std::uint8_t(k * cmyk[0] / 255);
  }
}

// Frees a decompressor on every way out.
class Decompressor {
 public:
  Decompressor() { InitJpegErrors(cinfo_, errors_); }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&cinfo_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool Create() { return created_ = JpegCreate(&cinfo_); }
  jpeg_decompress_struct* Get() { return &cinfo_; }
  const char* Message() const { return errors_.message; }

 private:
  jpeg_decompress_struct cinfo_{};
  JpegErrors errors_{};
  bool created_ = false;
};

// The colour conversion an embedded profile asks for, or why there is none.
std::unique_ptr<ColorConverter> ProfileConverter(const JpegLayout& layout, PixelModel model,
                                                 const LoadContext& context) {
  std::string problem = layout.icc_problem;
  std::unique_ptr<ColorConverter> converter;
  if (problem.empty() && !layout.icc.empty()) {
    converter = ColorConverter::Create(layout.icc.data(), layout.icc.size(), model, problem);
  }
  if (!problem.empty()) context.Warn(core::msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

Orientation OrientationOf(const JpegLayout& layout, const LoadContext& context) {
  if (!context.options.auto_orient || layout.exif.empty()) return Orientation::Normal;
  std::string problem;
  const Orientation orientation =
      ReadExifOrientation(layout.exif.data(), layout.exif.size(), problem);
  if (!problem.empty()) context.Warn(core::msg::OrientationIgnored(context.path, problem));
  return orientation;
}

[[noreturn]] void Fail(const LoadContext& context, const std::string& reason) {
  throw core::GraphicError(core::msg::CannotReadPicture("JPEG", context.path, reason));
}

}  // namespace

void InitJpegErrors(jpeg_decompress_struct& cinfo, JpegErrors& errors) {
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = DropMessage;
  errors.message[0] = '\0';
}

// Each shim arms the jump, makes its one call and returns; no C++ object
// lives in these frames.
bool JpegCreate(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_create_decompress(cinfo);
  return true;
}

bool JpegReadHeader(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool JpegStartDecompress(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_start_decompress(cinfo);
  return true;
}

bool JpegReadScanlines(jpeg_decompress_struct* cinfo, JSAMPARRAY rows, int max_rows, int* read) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  *read = int(jpeg_read_scanlines(cinfo, rows, JDIMENSION(max_rows)));
  return true;
}

bool JpegFinishDecompress(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_finish_decompress(cinfo);
  return true;
}

bool JpegReadCoefficients(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_read_coefficients(cinfo);
  return true;
}

bool JpegConsumeAll(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  while (jpeg_consume_input(cinfo) != JPEG_REACHED_EOI) {
  }
  return true;
}

bool JpegStartOutput(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_start_output(cinfo, cinfo->input_scan_number);
  return true;
}

void UseSegmentSource(jpeg_decompress_struct& cinfo, JpegSegmentSource& source) {
  source.base.init_source = InitSource;
  source.base.fill_input_buffer = FillInput;
  source.base.skip_input_data = SkipInput;
  source.base.resync_to_restart = jpeg_resync_to_restart;
  source.base.term_source = TermSource;
  source.base.next_input_byte = nullptr;
  source.base.bytes_in_buffer = 0;
  source.next = 0;
  source.ran_out = false;
  cinfo.src = &source.base;
}

bool ReadJpegRows(jpeg_decompress_struct* cinfo, const JpegPixels& pixels, RowWriter& writer,
                  int skip, int first, int count) {
  const int width = int(cinfo->output_width);
  // Rows libjpeg delivers at once are at most its row group; ask for a few.
  constexpr int kRowsAtOnce = 16;
  std::vector<std::uint8_t> scratch;
  std::vector<JSAMPROW> scratch_rows;
  const int channels = pixels.cmyk ? 4 : 3;
  if (pixels.cmyk || skip > 0) {
    scratch.resize(std::size_t(width) * std::size_t(channels) * kRowsAtOnce);
    for (int r = 0; r < kRowsAtOnce; ++r)
      scratch_rows.push_back(scratch.data() + std::size_t(r) * width * std::size_t(channels));
  }
  while (skip > 0) {
    int read = 0;
    if (!JpegReadScanlines(cinfo, scratch_rows.data(), std::min(skip, kRowsAtOnce), &read)) {
      return false;
    }
    if (read == 0) return false;
    skip -= read;
  }
  for (int done = 0; done < count;) {
    const int want = std::min(kRowsAtOnce, count - done);
    std::uint8_t* const* rows = writer.Begin(first + done, want);
    int read = 0;
    if (pixels.cmyk) {
      if (!JpegReadScanlines(cinfo, scratch_rows.data(), want, &read)) return false;
      for (int r = 0; r < read; ++r) {
        if (pixels.cmyk_profile) {
          pixels.cmyk_profile->ConvertCmyk(scratch_rows[std::size_t(r)], rows[r],
                                           std::size_t(width));
        } else {
          CmykToBgr(scratch_rows[std::size_t(r)], rows[r], width);
        }
      }
    } else {
      if (!JpegReadScanlines(cinfo, const_cast<JSAMPARRAY>(rows), want, &read)) return false;
    }
    writer.End(read);
    if (read == 0) return false;
    done += read;
  }
  writer.Flush();
  return true;
}

core::Picture DecodeJpeg(const FileBytes& file, const LoadContext& context, JpegPath path) {
  const JpegLayout layout = ReadJpegLayout(file.Data(), file.Size());

  Decompressor decompressor;
  jpeg_decompress_struct* cinfo = decompressor.Get();
  JpegSegmentSource source;
  source.segments.push_back({file.Data(), file.Size()});
  if (!decompressor.Create()) Fail(context, decompressor.Message());
  UseSegmentSource(*cinfo, source);
  if (!JpegReadHeader(cinfo)) Fail(context, decompressor.Message());
  if (source.ran_out) Fail(context, core::msg::PictureFileEndsEarly());
  CheckDeclaredSize(context, cinfo->image_width, cinfo->image_height);

  JpegPixels pixels;
  PixelModel model = PixelModel::Rgb;
  if (cinfo->num_components == 4) {
    pixels.cmyk = true;
    cinfo->out_color_space = JCS_CMYK;
    model = cinfo->saw_Adobe_marker ? PixelModel::InvertedCmyk : PixelModel::Cmyk;
  } else {
    cinfo->out_color_space = JCS_EXT_BGR;
    if (cinfo->num_components == 1) model = PixelModel::Gray;
  }
  const std::unique_ptr<ColorConverter> converter = ProfileConverter(layout, model, context);
  if (pixels.cmyk) pixels.cmyk_profile = converter.get();
  UprightPicture picture(int(cinfo->image_width), int(cinfo->image_height),
                         OrientationOf(layout, context), pixels.cmyk ? nullptr : converter.get());

  const bool pipelined =
      path == JpegPath::Pipelined || (path == JpegPath::Auto && runtime::WorkerCount() > 1);
  if (!(pipelined && DecodeJpegPipelined(layout, pixels, picture))) {
    if (!JpegStartDecompress(cinfo)) Fail(context, decompressor.Message());
    // A progressive file has been read whole by now.
    if (source.ran_out) Fail(context, core::msg::PictureFileEndsEarly());
    RowWriter writer(picture);
    if (!ReadJpegRows(cinfo, pixels, writer, 0, 0, int(cinfo->output_height))) {
      Fail(context, decompressor.Message());
    }
    if (!JpegFinishDecompress(cinfo)) Fail(context, decompressor.Message());
    // A file cut short still decodes (libjpeg fills in grey), but it is
    // damaged, and a damaged picture is not a picture.
    if (source.ran_out) Fail(context, core::msg::PictureFileEndsEarly());
  }
  core::Picture result;
  result.kind = core::GraphicClass::Jpeg;
  result.image = picture.Take();
  return result;
}

core::Picture ReadJpeg(const FileBytes& file, const LoadContext& context) {
  return DecodeJpeg(file, context, JpegPath::Auto);
}

}  // namespace orvane::io::detail
