// Reading through Qt's image readers: one reader per format, chosen by the
// extension, never by the content.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstring>

#include "core/errors.h"
#include "core/messages.h"
#include "qt_reader_internal.h"

namespace orvane::io::detail {
namespace {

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
  core::Bitmap bitmap = core::Bitmap::Uninitialized(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), rgb.constScanLine(y), bitmap.Stride());
  return bitmap;
}

core::Picture Read(QIODevice& device, const std::string& path, const char* qt_format,
                   core::GraphicClass kind, const char* description, const LoadOptions& options) {
  QImageReader reader(&device, qt_format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(options.auto_orient);
  // Our own limit below rules; Qt's default would refuse big pictures first.
  QImageReader::setAllocationLimit(0);
  const QSize declared = reader.size();
  if (declared.isValid()) CheckDeclaredSize(path, declared.width(), declared.height());
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    throw core::GraphicError(
        core::msg::CannotReadPicture(description, path, reader.errorString().toStdString()));
  }
  CheckDeclaredSize(path, image.width(), image.height());
  core::Picture picture;
  picture.kind = kind;
  picture.image = ToBitmap(image);
  return picture;
}

}  // namespace

core::Picture ReadWithQt(const std::string& path, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadOptions& options) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw core::FileError(core::msg::CannotOpenFile(path, file.errorString().toStdString()));
  }
  return Read(file, path, qt_format, kind, description, options);
}

core::Picture ReadWithQt(const FileBytes& file, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadContext& context) {
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(file.Data()), qsizetype(file.Size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return Read(buffer, context.path, qt_format, kind, description, context.options);
}

}  // namespace orvane::io::detail
