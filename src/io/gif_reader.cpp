// The GIF reader: giflib decoding the first frame line by line into the
// bitmap's rows, through the frame's colour map. The picture has the size of
// the GIF's screen; what the frame leaves uncovered shows the screen's
// background colour, and transparent pixels are composed over white, as
// with Qt's reader before.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "reader_internal.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
  bool ran_out;
};

int ReadInput(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t available = input->size - input->position;
  const std::size_t n = std::min(available, std::size_t(std::max(length, 0)));
  if (n < std::size_t(std::max(length, 0))) input->ran_out = true;
  std::memcpy(out, input->data + input->position, n);
  input->position += n;
  return int(n);
}

// Closes the decoder on every way out.
class GifDecoder {
 public:
  GifDecoder(MemoryInput& input, int* error) : gif_(DGifOpen(&input, ReadInput, error)) {}
  ~GifDecoder() {
    int error = 0;
    if (gif_) DGifCloseFile(gif_, &error);
  }
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;
  GifFileType* Get() { return gif_; }

 private:
  GifFileType* gif_;
};

struct Bgr {
  std::uint8_t b, g, r;
};
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

void FillRun(std::uint8_t* row, int from, int to, Bgr color) {
  for (int x = from; x < to; ++x) {
    row[x * 3] = color.b;
    row[x * 3 + 1] = color.g;
    row[x * 3 + 2] = color.r;
  }
}

}  // namespace

core::Picture ReadGif(const FileBytes& file, const LoadContext& context) {
  auto fail = [&](const std::string& reason) {
    throw core::GraphicError(msg::CannotReadPicture("GIF", context.path, reason));
  };
  MemoryInput input{file.Data(), file.Size(), 0, false};
  int error = 0;
  GifDecoder decoder(input, &error);
  GifFileType* gif = decoder.Get();
  auto gif_failure = [&](int code) {
    fail(input.ran_out ? msg::PictureFileEndsEarly()
                       : msg::LibraryReason(GifErrorString(code), msg::LibraryTask::Reading));
  };
  if (!gif) gif_failure(error);
  if (gif->SWidth <= 0 || gif->SHeight <= 0) fail(msg::PictureHasNoPixels());
  CheckDeclaredSize(context, gif->SWidth, gif->SHeight);

  // Up to the first image: its graphic control extension gives the
  // transparent index.
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) gif_failure(gif->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type == TERMINATE_RECORD_TYPE) fail(msg::PictureFileEndsEarly());
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) gif_failure(gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      transparent = (block[1] & 0x01) ? block[4] : -1;
    }
    while (block) {
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) gif_failure(gif->Error);
    }
  }
  if (DGifGetImageDesc(gif) != GIF_OK) gif_failure(gif->Error);

  const GifImageDesc& frame = gif->Image;
  // Every row of the frame is decoded, also what lies off the screen, so the
  // frame's own size is held to the limit as well.
  CheckDeclaredSize(context, frame.Width, frame.Height);
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  // Every index gets a colour: beyond the map black, the transparent one
  // white (the colour it is composed over).
  Bgr colors[256];
  for (int i = 0; i < 256; ++i) {
    if (i == transparent) {
      colors[i] = kWhite;
    } else if (map && i < map->ColorCount) {
      const GifColorType& c = map->Colors[i];
      colors[i] = {c.Blue, c.Green, c.Red};
    } else {
      colors[i] = kBlack;
    }
  }
  // The screen around the frame: the background colour; white where that
  // is transparent or beyond the map, and without a global map black, or
  // white when the frame has transparency.
  Bgr background = transparent >= 0 ? kWhite : kBlack;
  if (gif->SColorMap) {
    background = kWhite;
    if (gif->SBackGroundColor < gif->SColorMap->ColorCount &&
        gif->SBackGroundColor != transparent) {
      const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
      background = {c.Blue, c.Green, c.Red};
    }
  }

  const int width = gif->SWidth;
  const int height = gif->SHeight;
  // The part of the frame on the screen.
  const int left = std::clamp(frame.Left, 0, width);
  const int right = std::clamp(frame.Left + frame.Width, left, width);
  const int top = std::clamp(frame.Top, 0, height);
  const int bottom = std::clamp(frame.Top + frame.Height, top, height);

  if (frame.Width <= 0 || frame.Height <= 0) fail(msg::PictureHasNoPixels());
  UprightPicture picture(width, height, Orientation::Normal, nullptr);
  RowWriter writer(picture);
  std::vector<GifPixelType> line(std::size_t(frame.Width));
  const DecodeDeadline deadline(context, "GIF");
  // Interlaced frames arrive in four passes: every 8th row from 0, every
  // 8th from 4, every 4th from 2, every 2nd from 1.
  static const int kStart[] = {0, 4, 2, 1};
  static const int kStep[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kStart[pass] : 0;
    const int step = frame.Interlace ? kStep[pass] : 1;
    for (int fy = start; fy < frame.Height; fy += step) {
      deadline.Check();
      if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) gif_failure(gif->Error);
      const int y = frame.Top + fy;
      if (y < top || y >= bottom) continue;
      std::uint8_t* row = writer.Begin(y, 1)[0];
      FillRun(row, 0, left, background);
      for (int x = left; x < right; ++x) {
        const Bgr c = colors[line[std::size_t(x - frame.Left)]];
        row[x * 3] = c.b;
        row[x * 3 + 1] = c.g;
        row[x * 3 + 2] = c.r;
      }
      FillRun(row, right, width, background);
      writer.End(1);
    }
  }
  // The screen above and below the frame, once the frame has come whole: a
  // file that declares a large screen and then ends has not had it filled.
  for (int y = 0; y < height; ++y) {
    if (y >= top && y < bottom) continue;
    FillRun(writer.Begin(y, 1)[0], 0, width, background);
    writer.End(1);
  }
  core::Picture result;
  result.kind = core::GraphicClass::Gif;
  result.image = picture.Take();
  return result;
}

namespace {

bool IsGifSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

}  // namespace

// giflib's frame of one byte a pixel beside the bitmap.
const PictureFormat kGifFormat{"GIF",          {"gif"}, core::GraphicClass::Gif,
                               IsGifSignature, nullptr, ReadGif,
                               nullptr,        nullptr, 1.4};

}  // namespace orvane::io::detail
