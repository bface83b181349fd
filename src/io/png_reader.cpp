// The PNG reader: libpng decoding into the bitmap's blue, green, red rows.
// Palettes, grey, low bit depths and tRNS are expanded by libpng; 16-bit
// samples are reduced and alpha is composed over white here, with the
// arithmetic Qt's reader and painter used, so that pictures keep the values
// they had. An eXIf chunk turns the picture upright, an iCCP profile
// converts it to sRGB.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "reader_internal.h"
#include "upright_rows_internal.h"

namespace orvane::io::detail {
namespace {

// ---- libpng's error exits, kept inside the shims ----

struct PngState {
  std::jmp_buf jump;
  char message[256];
  // The memory the reader reads from.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  bool ran_out = false;
  // libpng refused the EXIF block (it says so in a warning, naming the
  // chunk).
  bool exif_refused = false;
};

void PngError(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", text);
  std::longjmp(state->jump, 1);
}

void PngWarning(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  if (std::strncmp(text, "eXIf", 4) == 0) state->exif_refused = true;
}

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (length > state->size - state->position) {
    state->ran_out = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(out, state->data + state->position, length);
  state->position += length;
}

bool PngReadInfo(png_structp png, png_infop info) {
  if (setjmp(static_cast<PngState*>(png_get_error_ptr(png))->jump)) return false;
  png_read_info(png, info);
  return true;
}

bool PngSetTransforms(png_structp png, png_infop info) {
  if (setjmp(static_cast<PngState*>(png_get_error_ptr(png))->jump)) return false;
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_bgr(png);
  // Interlaced pictures come as libpng reads them, pass by pass, each pass a
  // small picture of its own that we put in place.
  png_read_update_info(png, info);
  return true;
}

bool PngReadRow(png_structp png, png_bytep row) {
  if (setjmp(static_cast<PngState*>(png_get_error_ptr(png))->jump)) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool PngReadEnd(png_structp png, png_infop end_info) {
  if (setjmp(static_cast<PngState*>(png_get_error_ptr(png))->jump)) return false;
  png_read_end(png, end_info);
  return true;
}

// Frees libpng's structures on every way out.
class PngReader {
 public:
  explicit PngReader(PngState& state) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
    if (png_) {
      info_ = png_create_info_struct(png_);
      end_info_ = png_create_info_struct(png_);
    }
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, &end_info_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool Ready() const { return png_ && info_ && end_info_; }
  png_structp Png() { return png_; }
  png_infop Info() { return info_; }
  png_infop EndInfo() { return end_info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop end_info_ = nullptr;
};

// ---- samples into blue, green, red ----

inline unsigned Sample16(const std::uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

// A 16-bit value reduced to 8 bits, rounded.
inline int Reduce16(unsigned v) { return int((v * 255 + 32895) >> 16); }

// Qt's painter premultiplies 16-bit colours with this rounding of
// x * a / 65535, and reduces the results to 8 bits before blending.
inline unsigned MultiplyAlpha16(unsigned x, unsigned a) {
  const unsigned t = x * a;
  return (t + (t >> 16) + 0x8000U) >> 16;
}

// One decoded row (blue, green, red, maybe alpha; 8 or 16 bits) into the
// bitmap's row, alpha composed over white.
void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width, int channels, int depth) {
  if (depth == 8) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      const int a = in[3];
      for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(OverWhite(in[c], a));
    }
    return;
  }
  const int step = channels * 2;
  for (int x = 0; x < width; ++x, in += step, out += 3) {
    if (channels == 3) {
      for (int c = 0; c < 3; ++c) out[c] = std::uint8_t(Reduce16(Sample16(in + 2 * c)));
    } else {
      const unsigned a = Sample16(in + 6);
      const int white = 255 - Reduce16(a);
      for (int c = 0; c < 3; ++c)
        out[c] = std::uint8_t(Reduce16(MultiplyAlpha16(Sample16(in + 2 * c), a)) + white);
    }
  }
}

[[noreturn]] void Fail(const LoadContext& context, const PngState& state) {
  throw core::GraphicError(msg::CannotReadPicture(
      "PNG", context.path,
      state.ran_out ? msg::PictureFileEndsEarly()
                    : msg::LibraryReason(state.message, msg::LibraryTask::Reading)));
}

Orientation ExifOrientationOf(png_structp png, png_infop info, const PngState& state,
                              const LoadContext& context, bool* found) {
  png_uint_32 size = 0;
  png_bytep exif = nullptr;
  *found = false;
  if (!png_get_eXIf_1(png, info, &size, &exif) || !exif || size == 0) {
    if (state.exif_refused) {
      *found = true;
      context.Warn(msg::OrientationIgnored(context.path, msg::ExifDamaged()));
    }
    return Orientation::Normal;
  }
  *found = true;
  // libexif wants the block as a JPEG carries it, behind "Exif\0\0".
  std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), exif, exif + size);
  std::string problem;
  const Orientation orientation = ReadExifOrientation(block.data(), block.size(), problem);
  if (!problem.empty()) context.Warn(msg::OrientationIgnored(context.path, problem));
  return orientation;
}

// The profile of an iCCP chunk (a name, a zero, the compression method,
// then the deflated profile), unpacked up to the size we accept. Sets
// `problem` when it cannot be had.
std::vector<std::uint8_t> UnpackProfile(const png_unknown_chunk& chunk, std::string& problem) {
  const std::uint8_t* data = chunk.data;
  const std::size_t size = chunk.size;
  const std::uint8_t* end_of_name =
      static_cast<const std::uint8_t*>(std::memchr(data, 0, std::min<std::size_t>(size, 80)));
  if (!end_of_name || std::size_t(end_of_name - data) + 2 > size || end_of_name[1] != 0) {
    problem = msg::ProfileNotReadable();
    return {};
  }
  const std::size_t start = std::size_t(end_of_name - data) + 2;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    problem = msg::ProfileNotReadable();
    return {};
  }
  std::vector<std::uint8_t> profile;
  std::uint8_t buffer[1 << 14];
  z.next_in = const_cast<Bytef*>(data + start);
  z.avail_in = uInt(size - start);
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    profile.insert(profile.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    if (profile.size() > kMaxProfileBytes) {
      problem = msg::ProfileTooLarge(kMaxProfileBytes);
      break;
    }
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (problem.empty() && status != Z_STREAM_END) problem = msg::ProfileNotReadable();
  if (!problem.empty()) profile.clear();
  return profile;
}

// libpng is told to leave iCCP chunks to us: it would drop profiles it
// dislikes silently, and we want to say why a profile is not used.
std::unique_ptr<ColorConverter> ProfileConverter(png_structp png, png_infop info, bool gray,
                                                 const LoadContext& context) {
  png_unknown_chunkp chunks = nullptr;
  const int count = png_get_unknown_chunks(png, info, &chunks);
  std::string problem;
  std::unique_ptr<ColorConverter> converter;
  for (int i = 0; i < count; ++i) {
    if (std::memcmp(chunks[i].name, "iCCP", 4) != 0 || !chunks[i].data) continue;
    const std::vector<std::uint8_t> profile = UnpackProfile(chunks[i], problem);
    if (problem.empty()) {
      converter = ColorConverter::Create(profile.data(), profile.size(),
                                         gray ? PixelModel::Gray : PixelModel::Rgb, problem);
    }
    break;
  }
  if (!problem.empty()) context.Warn(msg::ColorProfileIgnored(context.path, problem));
  return converter;
}

// The picture turned as an orientation found only after the pixels says.
core::Bitmap Reorient(core::Bitmap stored, Orientation orientation) {
  UprightPicture picture(stored.Width(), stored.Height(), orientation, nullptr);
  RowWriter writer(picture);
  for (int y = 0; y < stored.Height(); ++y) {
    std::memcpy(writer.Begin(y, 1)[0], stored.ScanLine(y), stored.Stride());
    writer.End(1);
  }
  writer.Flush();
  return picture.Take();
}

// libpng takes a buffer of the length a chunk declares for many of the
// chunks it knows (text, eXIf, sPLT, ...), whatever the file holds: a 93-byte
// file could make it take 2 GB. Every chunk must fit in the file, so no
// buffer can exceed the file's size. False when one claims more.
bool ChunksFitTheFile(const std::uint8_t* bytes, std::size_t size) {
  std::size_t at = 8;
  while (size - at >= 12) {
    const std::size_t length = Be32(bytes + at);
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return true;  // a file cut between chunks is libpng's to refuse
}

}  // namespace

core::Picture ReadPng(const FileBytes& file, const LoadContext& context) {
  // The header chunk comes first and has its place; its size is checked
  // before libpng reads on, so that a header alone is refused by its size.
  const std::uint8_t* bytes = file.Data();
  if (file.Size() >= 8 + 8 + 8 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    CheckDeclaredSize(context, Be32(bytes + 16), Be32(bytes + 20));
  }
  if (file.Size() >= 8 && !ChunksFitTheFile(bytes, file.Size())) {
    throw core::GraphicError(
        msg::CannotReadPicture("PNG", context.path, msg::PictureFileEndsEarly()));
  }
  PngState state;
  state.message[0] = '\0';
  state.data = file.Data();
  state.size = file.Size();
  PngReader reader(state);
  if (!reader.Ready()) throw core::OutOfMemoryError(core::msg::OutOfMemory());
  png_structp png = reader.Png();
  png_infop info = reader.Info();
  png_set_read_fn(png, &state, PngRead);
  // Our own size limit speaks first, with the size in its message.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_chunk_malloc_max(png, kMaxProfileBytes + 4096);
  static const png_byte kProfileChunk[] = "iCCP";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kProfileChunk, 1);
  // Text and the other chunks we have no use for are skipped unread.
  static const png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0hIST";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, 7);
  png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
  if (!PngReadInfo(png, info)) Fail(context, state);
  const int width = int(png_get_image_width(png, info));
  const int height = int(png_get_image_height(png, info));
  CheckDeclaredSize(context, png_get_image_width(png, info), png_get_image_height(png, info));
  const int color_type = png_get_color_type(png, info);
  const bool gray = !(color_type & PNG_COLOR_MASK_COLOR);

  bool exif_before_pixels = false;
  const Orientation orientation =
      context.options.auto_orient
          ? ExifOrientationOf(png, info, state, context, &exif_before_pixels)
          : Orientation::Normal;
  const std::unique_ptr<ColorConverter> converter = ProfileConverter(png, info, gray, context);

  if (!PngSetTransforms(png, info)) Fail(context, state);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const int channels = png_get_channels(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool direct = channels == 3 && depth == 8;
  const std::size_t decoded_bytes = std::size_t(width) * std::size_t(channels) * (depth / 8);

  const DecodeDeadline deadline(context, "PNG");
  UprightPicture picture(width, height, orientation, converter.get());
  RowWriter writer(picture);
  if (!interlaced) {
    std::vector<std::uint8_t> decoded(direct ? 0 : decoded_bytes);
    for (int y = 0; y < height; ++y) {
      deadline.Check();
      std::uint8_t* row = writer.Begin(y, 1)[0];
      if (!PngReadRow(png, direct ? row : decoded.data())) Fail(context, state);
      if (!direct) ConvertRow(decoded.data(), row, width, channels, depth);
      writer.End(1);
    }
  } else {
    // Adam7: seven passes, each a picture of every few pixels of every few
    // rows. A pixel is final in the pass that brings it, so each is converted
    // and put in its place as it comes, and nothing but a row is held beside
    // the picture. Passes revisit every row: the rows must all be at hand.
    std::uint8_t* const* rows = writer.Begin(0, height);
    std::vector<std::uint8_t> decoded(decoded_bytes);
    std::vector<std::uint8_t> converted(direct ? 0 : std::size_t(width) * 3);
    for (int pass = 0; pass < 7; ++pass) {
      const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
      const int pass_rows = int(PNG_PASS_ROWS(png_uint_32(height), pass));
      if (columns == 0 || pass_rows == 0) continue;  // libpng skips empty passes too
      const std::size_t first_x = PNG_PASS_START_COL(pass);
      const std::size_t step_x = std::size_t(1) << PNG_PASS_COL_SHIFT(pass);
      const int first_y = PNG_PASS_START_ROW(pass);
      const int step_y = 1 << PNG_PASS_ROW_SHIFT(pass);
      for (int r = 0; r < pass_rows; ++r) {
        deadline.Check();
        if (!PngReadRow(png, decoded.data())) Fail(context, state);
        const std::uint8_t* in = decoded.data();
        if (!direct) {
          ConvertRow(decoded.data(), converted.data(), columns, channels, depth);
          in = converted.data();
        }
        std::uint8_t* out = rows[first_y + r * step_y] + first_x * 3;
        for (int i = 0; i < columns; ++i, in += 3, out += step_x * 3) std::memcpy(out, in, 3);
      }
    }
    writer.End(height);
  }
  writer.Flush();
  // The chunks after the pixels, where an orientation may also be.
  if (!PngReadEnd(png, reader.EndInfo())) Fail(context, state);
  core::Picture result;
  result.kind = core::GraphicClass::Png;
  result.image = picture.Take();
  if (context.options.auto_orient && !exif_before_pixels) {
    bool found = false;
    const Orientation late = ExifOrientationOf(png, reader.EndInfo(), state, context, &found);
    if (found && late != Orientation::Normal)
      result.image = Reorient(std::move(result.image), late);
  }
  return result;
}

namespace {

bool IsPngSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

}  // namespace

// Rows go straight into the bitmap; deep, translucent or interlaced pictures keep rows of their
// own samples beside it (1.26 measured at 4096 x 4096, 16 bits).
const PictureFormat kPngFormat{"PNG",          {"png"}, core::GraphicClass::Png,
                               IsPngSignature, nullptr, ReadPng,
                               nullptr,        nullptr, 1.3};

}  // namespace orvane::io::detail
