// BMP, JPEG and GIF writers (the PNG writer has a file of its own). The
// codec libraries report errors by longjmp (libjpeg) or return codes
// (giflib, libimagequant); each longjmp stays inside a small C-style shim
// with no C++ objects alive across it, and the C++ side throws after the
// shim has returned.
#include "writers.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "file_pieces_internal.h"
#include "messages.h"
#include "runtime/large_block.h"

namespace orvane::io::detail {
namespace {

[[noreturn]] void Fail(const std::string& name, const std::string& reason) {
  throw core::FileError(core::msg::CannotCreateFile(name, reason));
}

void PutLE16(std::uint8_t* p, unsigned v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// ---- JPEG ----

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Returns true on success; on failure `message` holds libjpeg's text.
bool JpegShim(const core::Bitmap& picture, std::FILE* out, int quality, char* message,
              std::size_t message_size) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.message[0] = '\0';
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::snprintf(message, message_size, "%s", err.message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = JDIMENSION(picture.Width());
  cinfo.image_height = JDIMENSION(picture.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;  // our rows are blue, green, red
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.ScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// libimagequant 2.17 loses a row buffer each time it starts reading a picture
// of more than 4 M pixels (about 250 KB per GIF of a 3840 x 2160 result).
// Its allocations go through these functions, which keep a list of the blocks
// it holds; what is still listed once its objects are destroyed is lost to it
// and freed here. One quantisation runs at a time, so the list is its own.
class QuantiserMemory {
 public:
  static void* Allocate(std::size_t size) {
    void* block = std::malloc(size);
    if (block) {
      std::lock_guard<std::mutex> lock(blocks_mutex_);
      try {
        blocks_.insert(block);
      } catch (...) {
        std::free(block);
        return nullptr;
      }
    }
    return block;
  }
  static void Free(void* block) {
    if (!block) return;
    {
      std::lock_guard<std::mutex> lock(blocks_mutex_);
      blocks_.erase(block);
    }
    std::free(block);
  }

  // Holds the one quantisation for its lifetime and frees what it leaves.
  class Session {
   public:
    Session() : lock_(session_mutex_) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
      std::lock_guard<std::mutex> lock(blocks_mutex_);
      for (void* block : blocks_) std::free(block);
      blocks_.clear();
    }

   private:
    std::lock_guard<std::mutex> lock_;
  };

 private:
  static inline std::mutex session_mutex_;
  static inline std::mutex blocks_mutex_;
  static inline std::unordered_set<void*> blocks_;
};

struct LiqAttrDeleter {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageDeleter {
  void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultDeleter {
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// Bytes a picture's size that are written whole before they are read: not
// cleared first.
using PictureBytes = std::vector<std::uint8_t, runtime::BlockAllocator<std::uint8_t>>;

// A palette of at most 256 colours and the picture's pixels as its indexes,
// Floyd-Steinberg dithered.
struct IndexedPicture {
  std::vector<GifColorType> palette;
  PictureBytes indexes;
};

IndexedPicture Quantise(const PictureBytes& rgba, int w, int h, const std::string& name) {
  IndexedPicture out;
  const QuantiserMemory::Session session;
  std::unique_ptr<liq_attr, LiqAttrDeleter> attr(
      liq_attr_create_with_allocator(QuantiserMemory::Allocate, QuantiserMemory::Free));
  if (!attr) Fail(name, "the colour quantiser could not start");
  liq_set_max_colors(attr.get(), 256);
  std::unique_ptr<liq_image, LiqImageDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
  if (!image) Fail(name, "the colour quantiser refused the picture");
  liq_result* raw_result = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw_result) != LIQ_OK || !raw_result) {
    Fail(name, "the colour quantiser failed");
  }
  std::unique_ptr<liq_result, LiqResultDeleter> result(raw_result);
  liq_set_dithering_level(result.get(), 1.0f);  // full Floyd-Steinberg error diffusion
  out.indexes.resize(std::size_t(w) * std::size_t(h));
  if (liq_write_remapped_image(result.get(), image.get(), out.indexes.data(), out.indexes.size()) !=
      LIQ_OK) {
    Fail(name, "the colour quantiser failed");
  }
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i) {
    out.palette.push_back(
        GifColorType{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
  }
  return out;
}

}  // namespace

void WriteBmp(const core::Bitmap& picture, std::FILE* out, const std::string& name) {
  const std::uint32_t w = std::uint32_t(picture.Width());
  const std::uint32_t h = std::uint32_t(picture.Height());
  const std::uint32_t row_bytes = (w * 3 + 3) & ~3u;
  const std::uint32_t image_bytes = row_bytes * h;
  std::uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLE32(header + 2, 54 + image_bytes);
  PutLE32(header + 10, 54);
  PutLE32(header + 14, 40);
  PutLE32(header + 18, w);
  PutLE32(header + 22, h);  // positive height: rows stored bottom-up
  PutLE16(header + 26, 1);
  PutLE16(header + 28, 24);
  PutLE32(header + 34, image_bytes);
  // Whatever the stream holds goes first.
  if (std::fflush(out) != 0) Fail(name, core::msg::SystemReason(errno));
  // The header, then the rows from the picture to the file as they lie,
  // bottom row first, each followed by its padding, many rows to a system
  // call.
  static const std::uint8_t kPadding[3] = {};
  const std::size_t pixels = std::size_t(w) * 3;
  const std::size_t padding = row_bytes - pixels;
  std::vector<iovec> pieces;
  pieces.reserve(1 + std::size_t(h) * (padding ? 2 : 1));
  pieces.push_back({header, sizeof header});
  for (std::uint32_t r = h; r-- > 0;) {
    pieces.push_back({const_cast<std::uint8_t*>(picture.ScanLine(int(r))), pixels});
    if (padding) pieces.push_back({const_cast<std::uint8_t*>(kPadding), padding});
  }
  if (!WritePieces(fileno(out), pieces)) Fail(name, core::msg::SystemReason(errno));
}

void WriteJpeg(const core::Bitmap& picture, std::FILE* out, const std::string& name, int quality) {
  char message[JMSG_LENGTH_MAX + 1];
  if (!JpegShim(picture, out, quality, message, sizeof message))
    Fail(name, msg::LibraryReason(message, msg::LibraryTask::Writing));
}

void WriteGif(const core::Bitmap& picture, std::FILE* out, const std::string& name) {
  const int w = picture.Width();
  const int h = picture.Height();
  // libimagequant wants RGBA.
  PictureBytes rgba(std::size_t(w) * std::size_t(h) * 4);
  for (int r = 0; r < h; ++r) {
    const std::uint8_t* in = picture.ScanLine(r);
    std::uint8_t* o = rgba.data() + std::size_t(r) * w * 4;
    for (int x = 0; x < w; ++x) {
      o[x * 4 + 0] = in[x * 3 + 2];
      o[x * 4 + 1] = in[x * 3 + 1];
      o[x * 4 + 2] = in[x * 3 + 0];
      o[x * 4 + 3] = 255;
    }
  }
  IndexedPicture indexed = Quantise(rgba, w, h, name);
  PictureBytes& indexes = indexed.indexes;  // giflib takes rows as non-const

  // GIF colour tables hold a power of two entries.
  int table_size = 2;
  while (table_size < int(indexed.palette.size())) table_size *= 2;
  std::vector<GifColorType> colors(std::size_t(table_size), GifColorType{0, 0, 0});
  std::copy(indexed.palette.begin(), indexed.palette.end(), colors.begin());

  int error = 0;
  // giflib closes the descriptor it is given; hand it a duplicate.
  const int fd = dup(fileno(out));
  if (fd < 0) Fail(name, core::msg::SystemReason(errno));
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  if (!gif) {
    close(fd);
    Fail(name, msg::LibraryReason(GifErrorString(error), msg::LibraryTask::Writing));
  }
  ColorMapObject* map = GifMakeMapObject(table_size, colors.data());
  bool ok = map != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, false);
    ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int r = 0; ok && r < h; ++r) {
      ok = EGifPutLine(gif, indexes.data() + std::size_t(r) * w, w) == GIF_OK;
    }
  }
  const int write_error = ok ? 0 : gif->Error;
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
    Fail(name, msg::LibraryReason(GifErrorString(error), msg::LibraryTask::Writing));
  }
  if (!ok) {
    Fail(name, write_error
                   ? msg::LibraryReason(GifErrorString(write_error), msg::LibraryTask::Writing)
                   : core::msg::OutOfMemory());
  }
}

}  // namespace orvane::io::detail
