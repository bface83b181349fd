// Font substitutes for the design's Windows fonts, and the one way the windows make a font of
// the design.
#include "fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace orvane::platform {
namespace {

// Japanese text in a design font falls back, as it does on a Japanese desktop, to the UI font
// of that desktop: Ume UI Gothic shares MS UI Gothic's metrics, so kana take the room they were
// designed for; the others are wider fallbacks for machines without it.
const QStringList kJapaneseFallbacks = {"Ume UI Gothic", "IPAPGothic", "Noto Sans CJK JP"};

}  // namespace

void InstallFontSubstitutes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Wine's Tahoma shares the original's metrics. Its "bold" file has regular-weight glyphs, so
  // it is not registered: bold Tahoma is asked for as a family with a real bold face instead.
  const QString tahoma = "/usr/share/wine/fonts/tahoma.ttf";
  if (QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
  QFont::insertSubstitutions("MS UI Gothic", kJapaneseFallbacks);
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans"});
}

QFont DesignFont(const QString& family, int pixel_height, bool bold) {
  QStringList families = {family};
  // Liberation Sans Bold comes closest to Tahoma Bold's widths among the faces with a real bold.
  if (bold && family == "Tahoma") families.prepend("Liberation Sans");
  families += kJapaneseFallbacks;
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixel_height);
  font.setBold(bold);
  return font;
}

}  // namespace orvane::platform
