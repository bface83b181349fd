// libjpeg's error exits kept inside one shim per call, the segment source,
// and the loop that turns output rows into the bitmap's.
#include "jpeg_glue.h"

#include <jerror.h>

#include <algorithm>

namespace orvane::io::detail {
namespace {

// ---- libjpeg's error exits, kept inside the shims ----

void ErrorExit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

[[noreturn]] void Stop(j_common_ptr cinfo, JpegStop why) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  errors->stop = why;
  std::longjmp(errors->jump, 1);
}

// Level -1 is a warning, 0 and up trace messages, which libjpeg sends here
// whatever the trace level; they are how we learn where it is.
//
// A scan whose data ends before its blocks do (at the end of the file, at
// the EOI, or at the next scan's tables) stops decoding: libjpeg would fill
// the rest of the picture in, every scan after it over the whole of it too,
// so that a few hundred bytes declaring a large frame cost the frame's
// coefficients and seconds before the damage was reported. Data that ends
// at a restart marker damages one interval, after which libjpeg finds its
// place again; that is left to it.
void Watch(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  if (level < 0 && errors->end_is_error && code == JWRN_HIT_MARKER) {
    const int marker = reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker;
    if (marker < JPEG_RST0 || marker > JPEG_RST0 + 7) Stop(cinfo, JpegStop::EndsEarly);
  }
  if (level < 0 && errors->end_is_error && code == JWRN_JPEG_EOF) {
    Stop(cinfo, JpegStop::EndsEarly);
  }
  if (code == JTRC_SOS && ++errors->scans > errors->max_scans) Stop(cinfo, JpegStop::TooManyScans);
}

void CheckDeadline(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (std::chrono::steady_clock::now() > errors->deadline) Stop(cinfo, JpegStop::OutOfTime);
}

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

}  // namespace

int JpegScanLimit(long long width, long long height) {
  const long long pixels = std::max(1LL, width * height);
  return int(std::clamp(kMaxJpegScanPixels / pixels, 1LL, (long long)kMaxJpegScans));
}

void InitJpegErrors(jpeg_decompress_struct& cinfo, JpegErrors& errors) {
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = Watch;
  errors.message[0] = '\0';
  errors.stop = JpegStop::None;
  errors.scans = 0;
  errors.max_scans = kMaxJpegScans;
  errors.progress.progress_monitor = CheckDeadline;
}

// Each shim arms the jump, makes its one call and returns; no C++ object
// lives in these frames.
bool JpegCreate(jpeg_decompress_struct* cinfo) {
  if (setjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump)) return false;
  jpeg_create_decompress(cinfo);
  // Creating clears every field but the error manager.
  cinfo->progress = &reinterpret_cast<JpegErrors*>(cinfo->err)->progress;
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

}  // namespace orvane::io::detail
