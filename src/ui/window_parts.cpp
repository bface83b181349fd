// The windows' shared fonts, pictures and colours.
#include "window_parts.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "controls/shaping_frame.h"
#include "core/messages.h"
#include "object_names.h"
#include "platform/fonts.h"

namespace orvane::ui {

QFont TahomaFont(int pixel_height, bool bold) {
  return platform::DesignFont("Tahoma", pixel_height, bold);
}

QImage DesignImage(const QString& name) {
  const int dot = name.lastIndexOf('.');
  QString stem = ":/images/" + name.left(dot);
  const QString extension = name.mid(dot);
  // Pictures that carry text have an English twin, name_en.png.
  if (core::msg::CurrentLanguage() == core::msg::Language::English &&
      QFile::exists(stem + "_en" + extension))
    stem += "_en";
  // On a high-density screen, the twin drawn at twice the density, name@2x.png,
  // shown at the design size.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && screen->devicePixelRatio() >= 1.5 && QFile::exists(stem + "@2x" + extension)) {
    QImage image(stem + "@2x" + extension);
    image.setDevicePixelRatio(2);
    return image;
  }
  return QImage(stem + extension);
}

QPixmap DesignGlyph(const QString& name) {
  const QImage image = DesignImage(name);
  if (image.isNull()) return QPixmap();
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  pixmap.setDevicePixelRatio(image.devicePixelRatio());
  return pixmap;
}

controls::ShapingFrame* SetUpShapedWindow(QWidget* window, const char* name, const QString& title,
                                          const QString& frame_picture) {
  window->setObjectName(QString::fromLatin1(name));
  window->setWindowTitle(title);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setFont(TahomaFont());
  auto* frame = Named(new controls::ShapingFrame(window), names::kShapedFrame);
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

void KeepWithOwnerOnWayland(QWidget* popup, QWidget* owner) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  // A parent makes the popup's window transient for the owner's; its flags
  // are kept, so it is still a frameless tool window.
  popup->setParent(owner, popup->windowFlags());
}

}  // namespace orvane::ui
