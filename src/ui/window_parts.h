// What the windows share: naming a widget after its place in the design, the
// re-entrancy flag of change handlers, the design's fonts and pictures, the
// popups' bond to their owner on Wayland.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

class QWidget;

namespace orvane::controls {
class ShapingFrame;
}

namespace orvane::ui {

// Gives a widget its object name (its name in the design, which tests and
// scripts look it up by) and returns it.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Sets a re-entrancy flag for its lifetime, however the scope ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The design's Tahoma (or its metric twin) at a pixel height.
QFont TahomaFont(int pixel_height = 11, bool bold = false);

// One of the window's compiled-in pictures, by file name; in English, the
// English twin of a picture that carries text.
QImage DesignImage(const QString& name);
// A glyph picture whose magenta pixels are transparent.
QPixmap DesignGlyph(const QString& name);

// Sets up one of the small shaped windows that float over the main window:
// its design name, the title the task bar and window lists show, no
// activation when shown, the design font, and the frame picture that gives it
// its size and, once its region is built, its outline. Returns the frame.
controls::ShapingFrame* SetUpShapedWindow(QWidget* window, const char* name, const QString& title,
                                          const QString& frame_picture);

// Fills the widget's background with `color` (the widget must fill its
// background, as a panel does).
void SetBackgroundColor(QWidget* widget, const QColor& color);

// On the Wayland back end, makes the top-level `popup` a secondary window of
// `owner`, so that the compositor, which ignores the popup's own positions,
// keeps it with that window; on any other back end the popup stays a window
// of its own that places itself. `owner` outlives `popup` or deletes it.
void KeepWithOwnerOnWayland(QWidget* popup, QWidget* owner);

}  // namespace orvane::ui
