// JPEG internals shared by the reader, the pipelined progressive decoder and
// the tests: the file's segments as we walk them, libjpeg's error exits kept
// inside one small shim per call, a source that feeds libjpeg a list of
// segments, and the two decoding paths.
#pragma once

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "color_profile_internal.h"
#include "reader_internal.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {

// A run of the file's bytes; for a marker segment, from its 0xFF on.
struct JpegSegment {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// One scan of a progressive file.
struct JpegScan {
  std::vector<JpegSegment> tables;  // DHT and DRI segments since the previous scan
  JpegSegment header;               // the SOS segment
  JpegSegment data;                 // the entropy-coded data after it
  int component_count = 0;
  int component_ids[4] = {};
  int ss = 0, se = 0, ah = 0, al = 0;
};

// The file as a list of segments.
struct JpegLayout {
  // SOI and the segments before the first scan that decoding needs (APP0
  // and APP14, which say how colours are coded, DQT, SOFn, DHT, DRI).
  std::vector<JpegSegment> header;
  int sof_index = -1;  // the SOF segment in `header`
  int frame_marker = 0;
  // The scans, walked for progressive Huffman files only, and whether the
  // walk found the file whole and plain: every scan closed by a marker, only
  // tables (and APPn/COM) between scans, EOI at the end.
  std::vector<JpegScan> scans;
  bool complete = false;
  // The first APP1 "Exif\0\0" block, the prefix included.
  std::vector<std::uint8_t> exif;
  // The ICC profile joined from its APP2 pieces; `icc_problem` says why
  // pieces present could not be joined.
  std::vector<std::uint8_t> icc;
  std::string icc_problem;
};

// Walks the segments of a JPEG file without trusting any length in it.
JpegLayout ReadJpegLayout(const std::uint8_t* data, std::size_t size);

// libjpeg's error manager: the message of an error exit, the jump back into
// the shim that made the call, and whether the source ran dry.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Installs the error manager; warnings are not errors and are dropped.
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

// The pipelined decoder for progressive files: every scan decoded by its own
// libjpeg object on its own thread, each following the scans before it row
// by row through one shared coefficient store, then the output pass in bands
// on all cores. The pixels equal libjpeg's own decoding exactly. Returns
// false, having written nothing that a serial decode would not overwrite,
// when the file does not qualify or any step fails; the serial decoder then
// reports the file's error.
bool DecodeJpegPipelined(const JpegLayout& layout, const JpegPixels& pixels,
                         UprightPicture& picture);

// Which decoder to use; Auto picks the pipelined one for progressive files
// when there is more than one worker.
enum class JpegPath { Auto, Serial, Pipelined };

// ReadJpeg with the path chosen (tests compare the two).
core::Picture DecodeJpeg(const FileBytes& file, const LoadContext& context, JpegPath path);

}  // namespace orvane::io::detail
