// Loading by extension, through our own readers for the formats people feed
// us most (JPEG, PNG, GIF, BMP, WebP, TIFF, and the HEIF, AVIF and JPEG XL of
// phones) and Qt's for the rest; saving through our own writers into a temporary
// file that is renamed over the target only once it is complete.
#include "picture_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "core/errors.h"
#include "core/messages.h"
#include "qt_reader_internal.h"
#include "reader_internal.h"
#include "runtime/text.h"
#include "writers.h"

namespace orvane::io {
namespace {

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

using OwnReader = core::Picture (*)(const detail::FileBytes&, const detail::LoadContext&);

struct ReadableFormat {
  const char* extension;  // lower case, no dot
  const char* qt_format;
  core::GraphicClass kind;
  const char* description;
  OwnReader reader;  // null: Qt's reader
  // What must hold before the reader sees the file; null: nothing more.
  // Every format Qt may read has one that checks the picture's size.
  void (*check)(const detail::FileBytes&, const detail::LoadContext&) = nullptr;
  // The format the file's signature must show, when it is a family wider
  // than the description (an AVIF is a HEIF file); null: the description.
  const char* content = nullptr;
};

constexpr ReadableFormat kReadable[] = {
    {"bmp", "bmp", core::GraphicClass::Bitmap, "BMP", detail::ReadBmpFile, detail::CheckBmpHeader},
    {"dib", "bmp", core::GraphicClass::Bitmap, "BMP", detail::ReadBmpFile, detail::CheckBmpHeader},
    {"ico", "ico", core::GraphicClass::Icon, "icon", nullptr, detail::CheckIconPictures},
    {"jpg", "jpeg", core::GraphicClass::Jpeg, "JPEG", detail::ReadJpeg},
    {"jpeg", "jpeg", core::GraphicClass::Jpeg, "JPEG", detail::ReadJpeg},
    {"jpe", "jpeg", core::GraphicClass::Jpeg, "JPEG", detail::ReadJpeg},
    {"jfif", "jpeg", core::GraphicClass::Jpeg, "JPEG", detail::ReadJpeg},
    {"gif", "gif", core::GraphicClass::Gif, "GIF", detail::ReadGif},
    {"png", "png", core::GraphicClass::Png, "PNG", detail::ReadPng},
    {"heic", "", core::GraphicClass::Other, "HEIF", detail::ReadHeif},
    {"heif", "", core::GraphicClass::Other, "HEIF", detail::ReadHeif},
    {"avif", "", core::GraphicClass::Other, "AVIF", detail::ReadHeif, nullptr, "HEIF"},
    {"jxl", "", core::GraphicClass::Other, "JPEG XL", detail::ReadJxl},
    {"webp", "", core::GraphicClass::Other, "WebP", detail::ReadWebp, detail::CheckWebpHeader},
    {"tif", "", core::GraphicClass::Other, "TIFF", detail::ReadTiff, detail::CheckTiffHeader},
    {"tiff", "", core::GraphicClass::Other, "TIFF", detail::ReadTiff, detail::CheckTiffHeader},
};

bool QtCanRead(const char* qt_format) {
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  return formats.contains(QByteArray(qt_format));
}

const ReadableFormat* FindReadable(const std::string& ext_lower) {
  for (const auto& f : kReadable) {
    if (ext_lower == f.extension && (f.reader || QtCanRead(f.qt_format))) return &f;
  }
  return nullptr;
}

// True for an ISO base media file whose leading file-type box names a HEIF
// brand, as its major brand or among the compatible ones: still images and
// sequences, of HEVC (heic, heix, ... as iPhones write them), of AV1 (avif,
// avis) or of any codec (mif1, msf1). HEVC and AV1 files are both HEIF
// files, which libheif reads alike, so either extension takes either. An
// MP4 video names none of these brands.
bool IsHeif(const std::uint8_t* data, std::size_t size) {
  if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return false;
  const std::size_t box = std::min<std::size_t>(detail::Be32(data), size);
  static const char* const kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                        "hevm", "hevs", "avif", "avis", "mif1", "msf1"};
  const auto is_heif_brand = [&](std::size_t at) {
    for (const char* brand : kBrands)
      if (std::memcmp(data + at, brand, 4) == 0) return true;
    return false;
  };
  if (is_heif_brand(8)) return true;
  // Major brand, minor version, then the compatible brands to the box's end.
  for (std::size_t at = 16; at + 4 <= box; at += 4)
    if (is_heif_brand(at)) return true;
  return false;
}

// The format a file's first bytes say it is in, by the description
// kReadable uses, or null for none we know. Readers are picked by the
// extension; this keeps a file of another format from being read as garbage
// by a reader that takes whatever it is given.
const char* ContentFormat(const std::uint8_t* data, std::size_t size) {
  const auto starts = [&](const char* signature, std::size_t length) {
    return size >= length && std::memcmp(data, signature, length) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (starts("\xff\xd8", 2)) return "JPEG";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "GIF";
  if (starts("BM", 2)) return "BMP";
  // Icons and cursors share one layout.
  if (starts("\0\0\1\0", 4) || starts("\0\0\2\0", 4)) return "icon";
  if (starts("RIFF", 4) && size >= 12 && std::memcmp(data + 8, "WEBP", 4) == 0) return "WebP";
  // Classic and big TIFF, in either byte order.
  if (detail::IsTiffSignature(data, size)) return "TIFF";
  if (IsHeif(data, size)) return "HEIF";
  // A bare codestream, or the container's signature box.
  if (starts("\xff\x0a", 2) || starts("\0\0\0\x0cJXL \r\n\x87\n", 12)) return "JPEG XL";
  return nullptr;
}

// The process's file-creation mask, read once: reading it means setting it,
// which must not race with other threads creating files.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

// A write past the process's file-size limit (ulimit -f) raises SIGXFSZ,
// whose default kills the process in the middle of the write, leaving the
// temporary file behind and no word said. Ignored, the write fails with
// EFBIG ("File too large") and takes the error path of any failed write.
// Set once, before the first save, for the whole process.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// Closes and removes a temporary file unless it was handed over by rename.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {
    path_ = target + ".XXXXXX";
    std::vector<char> buffer(path_.begin(), path_.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
      throw core::FileError(core::msg::CannotCreateFile(target, core::msg::SystemReason(errno)));
    }
    path_ = buffer.data();
    // mkstemp makes the file private; give it the mode of the file it
    // replaces, or the mode a plainly created file gets.
    struct stat existing {};
    fchmod(fd, stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                    : (0666 & ~ProcessUmask()));
    file_ = fdopen(fd, "wb");
    if (!file_) {
      const int e = errno;
      close(fd);
      unlink(path_.c_str());
      throw core::FileError(core::msg::CannotCreateFile(target, core::msg::SystemReason(e)));
    }
    // Writers that hand the stream a few kilobytes at a time (libjpeg's)
    // reach the file in large writes; a buffer that cannot be had leaves
    // the stream's own.
    buffer_.reset(new (std::nothrow) char[kBufferBytes]);
    if (buffer_) setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (file_) std::fclose(file_);
    if (!committed_) unlink(path_.c_str());
  }

  std::FILE* Stream() { return file_; }

  // Flushes, closes and renames the file over the target. The rename is what
  // keeps an old file whole when writing fails; the data is not forced to
  // disk first (no other picture tool does, and it doubles the time of a
  // large save), since the file systems in use order a rename that replaces
  // a file after the new file's data.
  void Commit() {
    const bool flushed = std::fflush(file_) == 0;
    const int e = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
      throw core::FileError(
          core::msg::CannotCreateFile(target_, core::msg::SystemReason(e ? e : EIO)));
    }
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
      throw core::FileError(core::msg::CannotCreateFile(target_, core::msg::SystemReason(errno)));
    }
    committed_ = true;
  }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t(1) << 20;

  std::string target_;
  std::string path_;
  std::unique_ptr<char[]> buffer_;  // outlives the stream, which is closed first
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace

std::string FileExtension(const std::string& path) {
  const std::string name = FileNamePart(path);
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string SuggestedFileName(const std::string& source_path) {
  std::string name = FileNamePart(source_path);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + "_HD.png";
}

std::vector<std::string> ReadableExtensions() {
  std::vector<std::string> out;
  for (const auto& f : kReadable)
    if (f.reader || QtCanRead(f.qt_format)) out.emplace_back(f.extension);
  return out;
}

std::vector<std::string> ResizableExtensions() {
  std::vector<std::string> out;
  for (const std::string& extension : ReadableExtensions())
    if (core::CanBecomeBitmap(FindReadable(extension)->kind)) out.push_back(extension);
  return out;
}

core::Picture LoadPicture(const std::string& path, const LoadOptions& options,
                          std::vector<std::string>* warnings) {
  const std::string ext = FileExtension(path);
  const std::string ext_bare = ext.empty() ? std::string() : ext.substr(1);
  const std::string ext_lower = runtime::AsciiLower(ext_bare);
  if (ext_lower == "wmf" || ext_lower == "emf") {
    throw core::GraphicError(core::msg::MetafileNotSupported(path));
  }
  const ReadableFormat* format = FindReadable(ext_lower);
  if (!format) throw core::GraphicError(core::msg::UnknownPictureExtension(ext_bare));
  const detail::LoadContext context{path, options, warnings};
  // The commonest BMPs need no copy of the file in memory.
  if (format->reader == detail::ReadBmpFile) {
    core::Picture picture = detail::ReadBmpInPlace(path, context);
    if (!picture.Empty()) return picture;
  }
  if (format->reader == detail::ReadTiff) {
    core::Picture picture = detail::ReadTiffInPlace(path, context);
    if (!picture.Empty()) return picture;
  }
  const detail::FileBytes file = detail::FileBytes::Read(path);
  const char* content = ContentFormat(file.Data(), file.Size());
  const char* expected = format->content ? format->content : format->description;
  if (content == nullptr || std::strcmp(content, expected) != 0) {
    throw core::GraphicError(
        core::msg::PictureContentMismatch(path, format->description, content ? content : ""));
  }
  if (format->check) format->check(file, context);
  core::Picture picture;
  if (format->reader) picture = format->reader(file, context);
  if (picture.Empty()) {
    // A format, or a variant of one, that Qt's reader decodes. It allocates
    // whatever the file declares, so a check of the header must have run.
    if (!format->check) {
      throw core::GraphicError(
          core::msg::CannotReadPicture(format->description, path, core::msg::PictureSizeUnknown()));
    }
    picture =
        detail::ReadWithQt(file, format->qt_format, format->kind, format->description, context);
  }
  return picture;
}

std::vector<std::string> WritableExtensions() { return {".png", ".jpg", ".jpeg", ".gif", ".bmp"}; }

bool IsWritableExtension(const std::string& file_name) {
  const std::string ext = runtime::AsciiLower(FileExtension(file_name));
  const std::vector<std::string> writable = WritableExtensions();
  return std::find(writable.begin(), writable.end(), ext) != writable.end();
}

void SaveImageByExtension(const core::Bitmap& picture, const std::string& file_name,
                          int jpeg_quality) {
  const std::string ext = runtime::AsciiLower(FileExtension(file_name));
  if (!IsWritableExtension(file_name)) return;
  if (picture.Empty()) {
    throw core::GraphicError(core::msg::NoPictureToSave());
  }
  IgnoreFileSizeSignal();
  TempFile temp(file_name);
  if (ext == ".bmp") {
    detail::WriteBmp(picture, temp.Stream(), file_name);
  } else if (ext == ".jpg" || ext == ".jpeg") {
    detail::WriteJpeg(picture, temp.Stream(), file_name, jpeg_quality);
  } else if (ext == ".png") {
    detail::WritePng(picture, temp.Stream(), file_name, 5);
  } else {
    detail::WriteGif(picture, temp.Stream(), file_name);
  }
  temp.Commit();
}

}  // namespace orvane::io
