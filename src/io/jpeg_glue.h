// The glue between libjpeg and our decoders: its error exits kept inside one
// small shim per call, a source that feeds it a list of the file's segments,
// and the loop that turns its output rows into the bitmap's. The plain and
// the pipelined decoder both stand on this.
#pragma once

#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "color_profile_internal.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {

// A run of the file's bytes; for a marker segment, from its 0xFF on.
struct JpegSegment {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// More scans than this and a progressive file is refused. Encoders write
// 6 (grey) to 10 (colour) scans by libjpeg's default script and rarely more
// than 20 when they search for the smallest split; hand-written scan scripts
// for jpegtran run to a few dozen. Every scan costs a pass over the whole
// picture, so a file of thousands of tiny scans is a way to burn minutes.
// Large pictures get fewer: at most as many scans as 24 passes over the
// largest picture we open, a few seconds of work on one core.
constexpr int kMaxJpegScans = 100;
constexpr long long kMaxJpegScanPixels = 24LL << 28;

// The scans a picture of this size may have (at least 1).
int JpegScanLimit(long long width, long long height);

// Why libjpeg was stopped by us rather than by an error of its own.
enum class JpegStop {
  None,
  EndsEarly,     // the data ended (an EOI, or the bytes ran out) inside a scan
  TooManyScans,  // a scan beyond kMaxJpegScans began
  OutOfTime,     // the deadline passed
};

// libjpeg's error manager: the message of an error exit, the jump back into
// the shim that made the call, and the limits we stop it at.
struct JpegErrors {
  jpeg_error_mgr base;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  JpegStop stop = JpegStop::None;
  // Whether data ending inside a scan stops decoding; only objects that
  // read a scan without its data on purpose turn this off.
  bool end_is_error = true;
  int scans = 0;
  int max_scans = kMaxJpegScans;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// Installs the error manager and a progress monitor that checks the
// deadline. Warnings are dropped, except the ones that say the data ended
// inside a scan (other than at a restart marker), which stop decoding
// (JpegStop::EndsEarly), as does a scan beyond the limit and the deadline
// passing; the shim then returns false.
void InitJpegErrors(jpeg_decompress_struct& cinfo, JpegErrors& errors);

// One shim per libjpeg call: each returns false when libjpeg exited with an
// error (its text then in the error manager's message) and never lets the
// jump cross C++ code.
bool JpegCreate(jpeg_decompress_struct* cinfo);
bool JpegReadHeader(jpeg_decompress_struct* cinfo);
bool JpegStartDecompress(jpeg_decompress_struct* cinfo);
bool JpegReadScanlines(jpeg_decompress_struct* cinfo, JSAMPARRAY rows, int max_rows, int* read);
bool JpegFinishDecompress(jpeg_decompress_struct* cinfo);
bool JpegReadCoefficients(jpeg_decompress_struct* cinfo);
bool JpegConsumeAll(jpeg_decompress_struct* cinfo);
bool JpegStartOutput(jpeg_decompress_struct* cinfo);

// Feeds libjpeg a list of segments. When they run out it supplies an EOI,
// as libjpeg's own sources do, and remembers that the data ended early.
struct JpegSegmentSource {
  jpeg_source_mgr base;
  std::vector<JpegSegment> segments;
  std::size_t next = 0;
  bool ran_out = false;
};
void UseSegmentSource(jpeg_decompress_struct& cinfo, JpegSegmentSource& source);

// How decoded pixels become blue, green, red: straight from libjpeg, or from
// CMYK through a profile or the plain formula.
struct JpegPixels {
  bool cmyk = false;
  const ColorConverter* cmyk_profile = nullptr;  // when cmyk; else the formula
};

// Reads the current output pass: discards `skip` rows, then puts `count`
// rows into stored rows `first`.. of the picture. False when libjpeg failed.
bool ReadJpegRows(jpeg_decompress_struct* cinfo, const JpegPixels& pixels, RowWriter& writer,
                  int skip, int first, int count);

}  // namespace orvane::io::detail
