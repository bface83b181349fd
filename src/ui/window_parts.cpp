// The windows' shared fonts, pictures and colours.
#include "window_parts.h"

#include <QWidget>

#include "controls/shaping_frame.h"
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

controls::ShapingFrame* SetUpShapedWindow(QWidget* window, const char* name,
                                          const QString& frame_picture) {
  window->setObjectName(QString::fromLatin1(name));
  window->setWindowTitle(QString::fromLatin1(name));
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setFont(TahomaFont());
  auto* frame = Named(new controls::ShapingFrame(window), "FormRgn1");
  frame->setPicture(DesignImage(frame_picture));
  frame->move(0, 0);
  window->setFixedSize(frame->size());
  return frame;
}

void SetBackgroundColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

}  // namespace orvane::ui
