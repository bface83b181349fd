// The desktop entry offers Orvane for every picture format the program reads
// and can resize on this machine, so that a file manager's "Open with" lists it
// wherever it can help, and for nothing that the readers would refuse or a run
// would fail on (an icon loads, but is never resized).
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QString>

#include "io/picture_io.h"

namespace {

QSet<QString> DesktopEntryMimeTypes() {
  QFile file(QStringLiteral(ORVANE_DESKTOP_FILE));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << ORVANE_DESKTOP_FILE;
  QSet<QString> types;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("MimeType="))) continue;
    for (const QString& type : line.mid(9).split(';', Qt::SkipEmptyParts)) types.insert(type);
  }
  return types;
}

TEST(DesktopEntryTest, ListsTheMimeTypeOfEveryResizableExtension) {
  const QSet<QString> listed = DesktopEntryMimeTypes();
  const QMimeDatabase mime;
  for (const std::string& extension : orvane::io::ResizableExtensions()) {
    const QMimeType type = mime.mimeTypeForFile("picture." + QString::fromStdString(extension),
                                                QMimeDatabase::MatchExtension);
    // An extension shared-mime-info does not know cannot be offered by type.
    if (type.isDefault()) continue;
    EXPECT_TRUE(listed.contains(type.name()))
        << "." << extension << " is " << type.name().toStdString() << ", missing from MimeType=";
  }
}

TEST(DesktopEntryTest, ListsOnlyTypesWhosePicturesAreReadAndResized) {
  const QMimeDatabase mime;
  const std::vector<std::string> resizable = orvane::io::ResizableExtensions();
  for (const QString& name : DesktopEntryMimeTypes()) {
    const QMimeType type = mime.mimeTypeForName(name);
    ASSERT_TRUE(type.isValid()) << name.toStdString() << " is no known MIME type";
    bool read = false;
    for (const QString& suffix : type.suffixes())
      read = read || std::find(resizable.begin(), resizable.end(), suffix.toLower().toStdString()) !=
                         resizable.end();
    EXPECT_TRUE(read) << name.toStdString()
                      << " is listed but no picture of any of its extensions is read and resized";
  }
}

}  // namespace
