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
#include "jpeg_glue.h"
#include "jpeg_internal.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "runtime/large_block.h"
#include "runtime/parallel.h"

namespace orvane::io::detail {
namespace {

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
  JpegErrors& Errors() { return errors_; }

  // Why the last call failed, as the error's reason.
  std::string Reason(const LoadContext& context) const {
    switch (errors_.stop) {
      case JpegStop::EndsEarly:
        return msg::PictureFileEndsEarly();
      case JpegStop::TooManyScans:
        return msg::PictureHasTooManyScans(errors_.max_scans);
      case JpegStop::OutOfTime:
        return TimeBudgetReason(context);
      case JpegStop::None:
        break;
    }
    return msg::LibraryReason(errors_.message, msg::LibraryTask::Reading);
  }

 private:
  jpeg_decompress_struct cinfo_{};
  JpegErrors errors_{};
  bool created_ = false;
};

// libjpeg's own decode of a file of several scans holds every coefficient
// until its output pass, as much memory as the picture again or more. That
// pass asks for each component's block rows from the top down and never for
// a row before the first it last asked for (block smoothing looks back a
// little, but never further), so the rows before it are given back to the
// kernel as the pass goes, in runs of a megabyte or more.
class PassedRowDiscarder {
 public:
  void Install(jpeg_decompress_struct* cinfo) {
    library_ = *cinfo->mem;
    cinfo->client_data = this;
    cinfo->mem->request_virt_barray = Request;
    cinfo->mem->access_virt_barray = Access;
  }

 private:
  static constexpr int kMaxArrays = MAX_COMPONENTS;
  static constexpr JDIMENSION kMaxRows = 32;  // more than any access asks for
  static constexpr std::size_t kRunBytes = std::size_t(1) << 20;

  struct Array {
    jvirt_barray_ptr handle = nullptr;
    std::size_t row_bytes = 0;
    JDIMENSION last_start = 0;
    JDIMENSION last_count = 0;  // 0 until the output pass asks
    JBLOCKROW last_rows[kMaxRows] = {};
    unsigned char* run_begin = nullptr;
    unsigned char* run_end = nullptr;
  };

  static PassedRowDiscarder& Of(j_common_ptr cinfo) {
    return *static_cast<PassedRowDiscarder*>(cinfo->client_data);
  }

  static jvirt_barray_ptr Request(j_common_ptr cinfo, int pool, boolean pre_zero,
                                  JDIMENSION blocks_per_row, JDIMENSION rows,
                                  JDIMENSION max_access) {
    PassedRowDiscarder& self = Of(cinfo);
    const jvirt_barray_ptr handle = (*self.library_.request_virt_barray)(
        cinfo, pool, pre_zero, blocks_per_row, rows, max_access);
    if (self.count_ < kMaxArrays) {
      Array& array = self.arrays_[self.count_++];
      array.handle = handle;
      array.row_bytes = std::size_t(blocks_per_row) * sizeof(JBLOCK);
    }
    return handle;
  }

  static JBLOCKARRAY Access(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION start,
                            JDIMENSION count, boolean writable) {
    PassedRowDiscarder& self = Of(cinfo);
    const JBLOCKARRAY rows =
        (*self.library_.access_virt_barray)(cinfo, handle, start, count, writable);
    // The input phase writes; only the output pass reads.
    if (writable) return rows;
    for (int i = 0; i < self.count_; ++i) {
      Array& array = self.arrays_[i];
      if (array.handle != handle) continue;
      for (JDIMENSION r = 0; r < array.last_count && array.last_start + r < start; ++r)
        Pass(array, reinterpret_cast<unsigned char*>(array.last_rows[r]));
      array.last_start = start;
      array.last_count = std::min(count, kMaxRows);
      std::copy(rows, rows + array.last_count, array.last_rows);
      break;
    }
    return rows;
  }

  // A row the pass is done with: added to the run it continues, or the run
  // given back and a new one begun.
  static void Pass(Array& array, unsigned char* row) {
    if (row != array.run_end) {
      Flush(array);
      array.run_begin = row;
    }
    array.run_end = row + array.row_bytes;
    if (std::size_t(array.run_end - array.run_begin) >= kRunBytes) Flush(array);
  }

  static void Flush(Array& array) {
    // The next run begins where the pages given back end.
    array.run_begin =
        static_cast<unsigned char*>(runtime::DiscardPages(array.run_begin, array.run_end));
  }

  jpeg_memory_mgr library_{};
  Array arrays_[kMaxArrays];
  int count_ = 0;
};

// The colour conversion an embedded profile asks for, or why there is none.
std::unique_ptr<ColorConverter> ProfileConverter(const JpegLayout& layout, PixelModel model,
                                                 const LoadContext& context) {
  std::string problem = layout.icc_problem;
  std::unique_ptr<ColorConverter> converter;
  if (problem.empty() && !layout.icc.empty()) {
    converter = ColorConverter::Create(layout.icc.data(), layout.icc.size(), model, problem);
  }
  if (!problem.empty()) context.Warn(msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

Orientation OrientationOf(const JpegLayout& layout, const LoadContext& context) {
  if (!context.options.auto_orient || layout.exif.empty()) return Orientation::Normal;
  std::string problem;
  const Orientation orientation =
      ReadExifOrientation(layout.exif.data(), layout.exif.size(), problem);
  if (!problem.empty()) context.Warn(msg::OrientationIgnored(context.path, problem));
  return orientation;
}

// From this size on (4096 x 4096), the memory a decode saves counts for more
// than the threads it starts.
constexpr std::uint64_t kLargeJpegPixels = std::uint64_t(1) << 24;

[[noreturn]] void Fail(const LoadContext& context, const std::string& reason) {
  throw core::GraphicError(msg::CannotReadPicture("JPEG", context.path, reason));
}

}  // namespace

core::Picture DecodeJpeg(const FileBytes& file, const LoadContext& context, JpegPath path) {
  const JpegLayout layout = ReadJpegLayout(file.Data(), file.Size());

  Decompressor decompressor;
  jpeg_decompress_struct* cinfo = decompressor.Get();
  JpegSegmentSource source;
  source.segments.push_back({file.Data(), file.Size()});
  decompressor.Errors().deadline = context.Deadline();
  if (!decompressor.Create()) Fail(context, decompressor.Reason(context));
  UseSegmentSource(*cinfo, source);
  if (!JpegReadHeader(cinfo)) Fail(context, decompressor.Reason(context));
  if (source.ran_out) Fail(context, msg::PictureFileEndsEarly());
  CheckDeclaredSize(context, cinfo->image_width, cinfo->image_height);
  // Refused before any scan is decoded where the walk counted them.
  decompressor.Errors().max_scans = JpegScanLimit(cinfo->image_width, cinfo->image_height);
  if (layout.scans.size() > std::size_t(decompressor.Errors().max_scans)) {
    Fail(context, msg::PictureHasTooManyScans(decompressor.Errors().max_scans));
  }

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

  // On one core a large picture still goes the pipelined way: its output
  // pass gives back the coefficients as it passes them, where libjpeg's own
  // decode holds them all, as much memory again as the picture.
  const bool pipelined =
      path == JpegPath::Pipelined ||
      (path == JpegPath::Auto &&
       (runtime::WorkerCount() > 1 ||
        std::uint64_t(cinfo->image_width) * cinfo->image_height >= kLargeJpegPixels));
  PassedRowDiscarder discarder;
  if (!(pipelined && DecodeJpegPipelined(layout, pixels, context.Deadline(), picture))) {
    discarder.Install(cinfo);
    if (!JpegStartDecompress(cinfo)) Fail(context, decompressor.Reason(context));
    // A progressive file has been read whole by now.
    if (source.ran_out) Fail(context, msg::PictureFileEndsEarly());
    RowWriter writer(picture);
    if (!ReadJpegRows(cinfo, pixels, writer, 0, 0, int(cinfo->output_height))) {
      Fail(context, decompressor.Reason(context));
    }
    if (!JpegFinishDecompress(cinfo)) Fail(context, decompressor.Reason(context));
    // A file cut short between scans still decodes (libjpeg fills in
    // grey), but it is damaged, and a damaged picture is not a picture.
    if (source.ran_out) Fail(context, msg::PictureFileEndsEarly());
  }
  core::Picture result;
  result.kind = core::GraphicClass::Jpeg;
  result.image = picture.Take();
  return result;
}

core::Picture ReadJpeg(const FileBytes& file, const LoadContext& context) {
  return DecodeJpeg(file, context, JpegPath::Auto);
}

namespace {

bool IsJpegSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

}  // namespace

// libjpeg decodes band by band straight into the bitmap; its own buffers are a few rows.
const PictureFormat kJpegFormat{"JPEG",
                                {"jpg", "jpeg", "jpe", "jfif"},
                                core::GraphicClass::Jpeg,
                                IsJpegSignature,
                                nullptr,
                                ReadJpeg,
                                nullptr,
                                nullptr,
                                1.1};

}  // namespace orvane::io::detail
