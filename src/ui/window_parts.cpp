// The windows' shared fonts, pictures and colours.
#include "window_parts.h"

#include <QWidget>

#include "platform/fonts.h"

namespace orvane::ui {

QFont TahomaFont(int pixel_height, bool bold) {
  return platform::DesignFont("Tahoma", pixel_height, bold);
}

QImage DesignImage(const QString& name) { return QImage(":/images/" + name); }

QPixmap DesignGlyph(const QString& name) {
  const QImage image = DesignImage(name);
  if (image.isNull()) return QPixmap();
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  return pixmap;
}

void SetBackgroundColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

}  // namespace orvane::ui
