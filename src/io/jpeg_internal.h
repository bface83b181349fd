// JPEG internals shared by the reader, the pipelined progressive decoder and
// the tests: the file's segments as we walk them and the two decoding paths.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_glue.h"
#include "reader_internal.h"

namespace orvane::io::detail {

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

// The pipelined decoder for progressive files: every scan decoded by its own
// libjpeg object on its own thread, each following the scans before it row
// by row through one shared coefficient store, then the output pass in bands
// on all cores. The pixels equal libjpeg's own decoding exactly. Returns
// false, having written nothing that a serial decode would not overwrite,
// when the file does not qualify or any step fails; the serial decoder then
// reports the file's error.
// Stops, returning false, when `deadline` passes.
bool DecodeJpegPipelined(const JpegLayout& layout, const JpegPixels& pixels,
                         std::chrono::steady_clock::time_point deadline, UprightPicture& picture);

// Which decoder to use; Auto picks the pipelined one for progressive files
// when there is more than one worker, or when the picture is large.
enum class JpegPath { Auto, Serial, Pipelined };

// ReadJpeg with the path chosen (tests compare the two).
core::Picture DecodeJpeg(const FileBytes& file, const LoadContext& context, JpegPath path);

}  // namespace orvane::io::detail
