// Font substitutes for the design's Windows fonts, and the one way the windows make a font of
// the design.
#include "fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace orvane::platform {

void InstallFontSubstitutes() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
    const QString path = QString("/usr/share/wine/fonts/") + file;
    if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  }
  QFont::insertSubstitutions("MS UI Gothic", {"IPAPGothic", "Noto Sans CJK JP"});
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans"});
}

QFont DesignFont(const QString& family, int pixel_height, bool bold) {
  QFont font;
  font.setFamilies({family, "IPAPGothic", "Noto Sans CJK JP"});
  font.setPixelSize(pixel_height);
  font.setBold(bold);
  return font;
}

}  // namespace orvane::platform
