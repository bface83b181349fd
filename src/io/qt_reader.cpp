// Reading through Qt's image readers: one reader per format, chosen by the
// extension, never by the content.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/errors.h"
#include "core/messages.h"
#include "messages.h"
#include "picture_format_internal.h"
#include "qt_reader_internal.h"

namespace orvane::io::detail {
namespace {

core::Bitmap ToBitmap(const QImage& image) {
  // A band of rows at a time, so that only the decoded picture and our
  // bitmap are whole in memory at once, never a third copy.
  constexpr int kBandRows = 64;
  core::Bitmap bitmap = core::Bitmap::Uninitialized(image.width(), image.height());
  QImage band(image.width(), std::min(kBandRows, image.height()), QImage::Format_BGR888);
  for (int top = 0; top < image.height(); top += kBandRows) {
    const int rows = std::min(kBandRows, image.height() - top);
    const QRect rect(0, top, image.width(), rows);
    if (image.hasAlphaChannel()) {
      // Compose anything translucent over white, the colour new bitmap area has.
      band.fill(Qt::white);
      QPainter painter(&band);
      painter.drawImage(QPoint(0, 0), image, rect);
      painter.end();
    } else {
      band = image.copy(rect).convertToFormat(QImage::Format_BGR888);
    }
    // Qt's BGR888 rows are our rows, apart from their padding to 4 bytes.
    for (int y = 0; y < rows; ++y)
      std::memcpy(bitmap.ScanLine(top + y), band.constScanLine(y), bitmap.Stride());
  }
  return bitmap;
}

// Qt's own cap on the memory of one picture, set once for the process: big
// enough for the largest picture we open in Qt's widest format (16-bit
// channels with alpha), so that our own limit, which names the size, speaks
// first; a backstop for any reader that declares one size and decodes another.
void LimitQtAllocations() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(int((kMaxSourcePixels * 8) >> 20)); });
}

// Qt's readers print their own complaints on stderr, before and beside the
// error we raise with Qt's reason in it. While this thread reads through Qt
// they are dropped; other threads' messages go where they went before.
thread_local bool t_quiet = false;
QtMessageHandler g_qt_handler = nullptr;

void QtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (t_quiet && type != QtFatalMsg) return;
  if (g_qt_handler) {
    g_qt_handler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

class QuietRead {
 public:
  QuietRead() {
    static std::once_flag once;
    std::call_once(once, [] { g_qt_handler = qInstallMessageHandler(QtMessage); });
    t_quiet = true;
  }
  ~QuietRead() { t_quiet = false; }
  QuietRead(const QuietRead&) = delete;
  QuietRead& operator=(const QuietRead&) = delete;
};

}  // namespace

void CheckIconPictures(const FileBytes& file, const LoadContext& context) {
  const std::uint8_t* data = file.Data();
  const std::size_t size = file.Size();
  if (size < 6) return;  // Qt refuses it as damaged
  const std::size_t count = std::size_t(data[4]) | std::size_t(data[5]) << 8;
  for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
    const std::uint8_t* entry = data + 6 + 16 * i;
    const std::size_t offset = Le32(entry + 12);
    if (offset >= size || size - offset < 24) continue;
    const std::uint8_t* picture = data + offset;
    if (std::memcmp(picture, "\x89PNG\r\n\x1a\n", 8) == 0) {
      CheckDeclaredSize(context, Be32(picture + 16), Be32(picture + 20));
    } else {
      // A BMP info header; its height counts the colour and mask halves.
      const long long width = std::llabs(static_cast<std::int32_t>(Le32(picture + 4)));
      const long long height = std::llabs(static_cast<std::int32_t>(Le32(picture + 8))) / 2;
      CheckDeclaredSize(context, width, height);
    }
  }
}

namespace {

core::Picture Read(QIODevice& device, const char* qt_format, core::GraphicClass kind,
                   const char* description, const LoadContext& context) {
  LimitQtAllocations();
  const QuietRead quiet;
  QImageReader reader(&device, qt_format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(context.options.auto_orient);
  const QSize declared = reader.size();
  if (declared.isValid()) CheckDeclaredSize(context, declared.width(), declared.height());
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    throw core::GraphicError(msg::CannotReadPicture(
        description, context.path,
        msg::LibraryReason(reader.errorString().toStdString(), msg::LibraryTask::Reading)));
  }
  CheckDeclaredSize(context, image.width(), image.height());
  core::Picture picture;
  picture.kind = kind;
  picture.image = ToBitmap(image);
  return picture;
}

}  // namespace

core::Picture ReadWithQt(const std::string& path, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadOptions& options) {
  return ReadWithQt(FileBytes::Read(path), qt_format, kind, description,
                    LoadContext{path, options, nullptr});
}

core::Picture ReadWithQt(const FileBytes& file, const char* qt_format, core::GraphicClass kind,
                         const char* description, const LoadContext& context) {
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(file.Data()), qsizetype(file.Size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return Read(buffer, qt_format, kind, description, context);
}

namespace {

// Icons and cursors share one layout.
bool IsIconSignature(const std::uint8_t* data, std::size_t size) {
  return size >= 4 &&
         (std::memcmp(data, "\0\0\1\0", 4) == 0 || std::memcmp(data, "\0\0\2\0", 4) == 0);
}

}  // namespace

// Qt's 32-bit image beside the bitmap.
const PictureFormat kIconFormat{
    "icon", {"ico"}, core::GraphicClass::Icon, IsIconSignature, CheckIconPictures, nullptr, nullptr,
    "ico",  2.4};

}  // namespace orvane::io::detail
