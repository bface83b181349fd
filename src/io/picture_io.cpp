// Loading through Qt's image readers (one reader per format, chosen by the
// extension), saving through our own writers into a temporary file that is
// renamed over the target only once it is complete.
#include "picture_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/messages.h"
#include "writers.h"

namespace orvane::io {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ReadableFormat {
  const char* extension;  // lower case, no dot
  const char* qt_format;
  core::GraphicClass kind;
  const char* description;
};

constexpr ReadableFormat kReadable[] = {
    {"bmp", "bmp", core::GraphicClass::Bitmap, "BMP"},
    {"dib", "bmp", core::GraphicClass::Bitmap, "BMP"},
    {"ico", "ico", core::GraphicClass::Icon, "icon"},
    {"jpg", "jpeg", core::GraphicClass::Jpeg, "JPEG"},
    {"jpeg", "jpeg", core::GraphicClass::Jpeg, "JPEG"},
    {"jpe", "jpeg", core::GraphicClass::Jpeg, "JPEG"},
    {"jfif", "jpeg", core::GraphicClass::Jpeg, "JPEG"},
    {"gif", "gif", core::GraphicClass::Gif, "GIF"},
    {"png", "png", core::GraphicClass::Png, "PNG"},
    {"webp", "webp", core::GraphicClass::Other, "WebP"},
    {"tif", "tiff", core::GraphicClass::Other, "TIFF"},
    {"tiff", "tiff", core::GraphicClass::Other, "TIFF"},
};

bool QtCanRead(const char* qt_format) {
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  return formats.contains(QByteArray(qt_format));
}

const ReadableFormat* FindReadable(const std::string& ext_lower) {
  for (const auto& f : kReadable) {
    if (ext_lower == f.extension && QtCanRead(f.qt_format)) return &f;
  }
  return nullptr;
}

core::Bitmap ToBitmap(const QImage& image) {
  // Compose anything translucent over white, the colour new bitmap area has.
  QImage rgb;
  if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_BGR888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    rgb = std::move(flat);
  } else {
    rgb = image.convertToFormat(QImage::Format_BGR888);
  }
  // Qt's BGR888 rows are our rows, apart from their padding to 4 bytes.
  core::Bitmap bitmap(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), rgb.constScanLine(y), bitmap.Stride());
  return bitmap;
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

// Closes and removes a temporary file unless it was handed over by rename.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {
    path_ = target + ".XXXXXX";
    std::vector<char> buffer(path_.begin(), path_.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
      throw core::FileError(core::msg::CannotCreateFile(target, std::strerror(errno)));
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
      throw core::FileError(core::msg::CannotCreateFile(target, std::strerror(e)));
    }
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
      throw core::FileError(core::msg::CannotCreateFile(target_, std::strerror(e ? e : EIO)));
    }
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
      throw core::FileError(core::msg::CannotCreateFile(target_, std::strerror(errno)));
    }
    committed_ = true;
  }

 private:
  std::string target_;
  std::string path_;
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
    if (QtCanRead(f.qt_format)) out.emplace_back(f.extension);
  return out;
}

core::Picture LoadPicture(const std::string& path) {
  const std::string ext = FileExtension(path);
  const std::string ext_bare = ext.empty() ? std::string() : ext.substr(1);
  const std::string ext_lower = Lower(ext_bare);
  if (ext_lower == "wmf" || ext_lower == "emf") {
    throw core::GraphicError(core::msg::MetafileNotSupported(path));
  }
  const ReadableFormat* format = FindReadable(ext_lower);
  if (!format) throw core::GraphicError(core::msg::UnknownPictureExtension(ext_bare));

  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw core::FileError(core::msg::CannotOpenFile(path, file.errorString().toStdString()));
  }
  QImageReader reader(&file, format->qt_format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);  // pixels as stored
  // Our own limit below rules; Qt's default would refuse big pictures first.
  QImageReader::setAllocationLimit(0);
  const QSize declared = reader.size();
  if (declared.isValid() && (qint64(declared.width()) * declared.height() > kMaxSourcePixels ||
                             declared.width() > 65535 || declared.height() > 65535)) {
    throw core::GraphicError(
        core::msg::PictureFileTooLarge(path, declared.width(), declared.height()));
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    throw core::GraphicError(core::msg::CannotReadPicture(format->description, path,
                                                          reader.errorString().toStdString()));
  }
  if (qint64(image.width()) * image.height() > kMaxSourcePixels) {
    throw core::GraphicError(core::msg::PictureFileTooLarge(path, image.width(), image.height()));
  }
  core::Picture picture;
  picture.kind = format->kind;
  picture.image = ToBitmap(image);
  return picture;
}

bool IsWritableExtension(const std::string& file_name) {
  const std::string ext = Lower(FileExtension(file_name));
  return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".gif";
}

void SaveImageByExtension(const core::Bitmap& picture, const std::string& file_name) {
  const std::string ext = Lower(FileExtension(file_name));
  if (!IsWritableExtension(file_name)) return;
  if (picture.Empty()) {
    throw core::GraphicError(core::msg::NoPictureToSave());
  }
  TempFile temp(file_name);
  if (ext == ".bmp") {
    detail::WriteBmp(picture, temp.Stream(), file_name);
  } else if (ext == ".jpg" || ext == ".jpeg") {
    detail::WriteJpeg(picture, temp.Stream(), file_name, 20);
  } else if (ext == ".png") {
    detail::WritePng(picture, temp.Stream(), file_name, 5);
  } else {
    detail::WriteGif(picture, temp.Stream(), file_name);
  }
  temp.Commit();
}

}  // namespace orvane::io
