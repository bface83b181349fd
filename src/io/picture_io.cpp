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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "picture_format_internal.h"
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

// Every format we read, in the order an open dialog lists their extensions. What the loader
// knows of a format is its record; see picture_format_internal.h.
constexpr const detail::PictureFormat* kPictureFormats[] = {
    &detail::kBmpFormat,  &detail::kIconFormat, &detail::kJpegFormat, &detail::kGifFormat,
    &detail::kPngFormat,  &detail::kHeifFormat, &detail::kAvifFormat, &detail::kJxlFormat,
    &detail::kWebpFormat, &detail::kTiffFormat,
};

bool QtCanRead(const char* qt_format) {
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  return qt_format != nullptr && formats.contains(QByteArray(qt_format));
}

bool Readable(const detail::PictureFormat& format) {
  return format.read != nullptr || QtCanRead(format.qt_format);
}

const detail::PictureFormat* FindReadable(const std::string& ext_lower) {
  for (const detail::PictureFormat* format : kPictureFormats) {
    for (const char* extension : format->extensions)
      if (extension != nullptr && ext_lower == extension && Readable(*format)) return format;
  }
  return nullptr;
}

// The name of the format a file's first bytes say it is in, or null for none we know.
const char* ContentFormat(const std::uint8_t* data, std::size_t size) {
  for (const detail::PictureFormat* format : kPictureFormats)
    if (format->signature(data, size)) return format->name;
  return nullptr;
}

// The load's budgets, as the reader's context carries them.
detail::LoadContext ContextFor(const std::string& path, const LoadOptions& options,
                               std::vector<std::string>* warnings,
                               const detail::PictureFormat& format) {
  detail::LoadContext context{path, options, warnings};
  if (options.started) context.started = *options.started;
  context.peak_per_picture = format.peak_per_picture;
  context.memory_limit =
      options.memory_limit ? *options.memory_limit : MemoryLimitFromEnvironment();
  return context;
}

// Refuses a load whose time budget is spent, with the text a reader gives when it runs out.
void CheckTimeLeft(const detail::LoadContext& context, const detail::PictureFormat& format) {
  detail::DecodeDeadline(context, format.name).Check();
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
  for (const detail::PictureFormat* format : kPictureFormats) {
    if (!Readable(*format)) continue;
    for (const char* extension : format->extensions)
      if (extension != nullptr) out.emplace_back(extension);
  }
  return out;
}

std::vector<std::string> ResizableExtensions() {
  std::vector<std::string> out;
  for (const std::string& extension : ReadableExtensions())
    if (core::CanBecomeBitmap(FindReadable(extension)->kind)) out.push_back(extension);
  return out;
}

double PeakPerPicture(const std::string& extension) {
  std::string bare = runtime::AsciiLower(extension);
  if (!bare.empty() && bare[0] == '.') bare.erase(0, 1);
  const detail::PictureFormat* format = FindReadable(bare);
  return format ? format->peak_per_picture : 0;
}

std::optional<unsigned long long> ParseMemoryLimit(std::string_view text) {
  // A number, a fraction allowed, then an optional binary unit (K, M, G, T, with or without
  // "iB" or "B", any case).
  std::size_t at = 0;
  double value = 0;
  bool digits = false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    digits = true;
  }
  if (at < text.size() && text[at] == '.') {
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10) {
      value += (text[at] - '0') * scale;
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  const std::string unit = runtime::AsciiLower(std::string(text.substr(at)));
  static constexpr std::pair<const char*, int> kUnits[] = {
      {"", 0},     {"b", 0},  {"k", 10},  {"kb", 10},  {"kib", 10}, {"m", 20},  {"mb", 20},
      {"mib", 20}, {"g", 30}, {"gb", 30}, {"gib", 30}, {"t", 40},   {"tb", 40}, {"tib", 40}};
  for (const auto& [name, shift] : kUnits) {
    if (unit != name) continue;
    const double bytes = value * double(1ULL << shift);
    if (bytes >= 1.8e19) return std::nullopt;
    return static_cast<unsigned long long>(bytes);
  }
  return std::nullopt;
}

unsigned long long MemoryLimitFromEnvironment() {
  const char* text = std::getenv("ORVANE_MEMORY_LIMIT");
  if (text != nullptr && text[0] != '\0') {
    const std::optional<unsigned long long> limit = ParseMemoryLimit(text);
    if (!limit) throw core::GraphicError(msg::BadMemoryLimit(text));
    return *limit;
  }
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size) / 2;
}

core::Picture LoadPicture(const std::string& path, const LoadOptions& options,
                          std::vector<std::string>* warnings) {
  const std::string ext = FileExtension(path);
  const std::string ext_bare = ext.empty() ? std::string() : ext.substr(1);
  const std::string ext_lower = runtime::AsciiLower(ext_bare);
  if (ext_lower == "wmf" || ext_lower == "emf") {
    throw core::GraphicError(msg::MetafileNotSupported(path));
  }
  const detail::PictureFormat* format = FindReadable(ext_lower);
  if (!format) throw core::GraphicError(msg::UnknownPictureExtension(ext_bare));
  const detail::LoadContext context = ContextFor(path, options, warnings, *format);
  CheckTimeLeft(context, *format);
  if (format->read_in_place) {
    core::Picture picture = format->read_in_place(path, context);
    if (!picture.Empty()) return picture;
  }
  const detail::FileBytes file = detail::FileBytes::Read(path);
  if (!format->signature(file.Data(), file.Size())) {
    const char* content = ContentFormat(file.Data(), file.Size());
    throw core::GraphicError(
        msg::PictureContentMismatch(path, format->name, content ? content : ""));
  }
  CheckTimeLeft(context, *format);
  if (format->check_header) format->check_header(file, context);
  core::Picture picture;
  if (format->read) picture = format->read(file, context);
  if (picture.Empty()) {
    // A format, or a variant of one, that Qt's reader decodes. It allocates
    // whatever the file declares, so a check of the header must have run.
    if (!format->check_header || !QtCanRead(format->qt_format)) {
      throw core::GraphicError(
          msg::CannotReadPicture(format->name, path, msg::PictureSizeUnknown()));
    }
    picture = detail::ReadWithQt(file, format->qt_format, format->kind, format->name, context);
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
    throw core::GraphicError(msg::NoPictureToSave());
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
