// A picture button in a shown, active host window with known system colours,
// and helpers that drive it through Qt's own input path: the pointer moves
// with QCursor::setPos, so enter and leave events and PointerInside behave
// as they do on a desktop.
#pragma once

// Send mouse events through the window system layer, so Qt applies its mouse
// grab and crossing rules instead of handing events straight to a widget.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include "controls/picture_button.h"
#include "controls/system_colors.h"
#include "core/color.h"

namespace orvane::controls::testing {

// The fixed desktop palette of the tests: every system colour the button uses
// is different, so a swapped colour shows.
constexpr QRgb kFace = 0xFFC0C0C0;       // kSysBtnFace     <- Button
constexpr QRgb kShadow = 0xFF808080;     // kSysBtnShadow   <- Dark
constexpr QRgb kHighlight = 0xFFFFFFFF;  // kSysBtnHighlight <- Light
constexpr QRgb kDkShadow = 0xFF404040;   // kSys3DDkShadow  <- Shadow
constexpr QRgb kLight = 0xFFE0E0E0;      // kSys3DLight     <- Midlight (and default inColor)
constexpr QRgb kText = 0xFF000080;       // kSysWindowText  <- WindowText

inline QRgb Inverted(QRgb c) { return c ^ 0x00FFFFFF; }

inline QPalette TestPalette() {
  QPalette p;
  p.setColor(QPalette::Active, QPalette::Button, QColor::fromRgb(kFace));
  p.setColor(QPalette::Active, QPalette::Dark, QColor::fromRgb(kShadow));
  p.setColor(QPalette::Active, QPalette::Light, QColor::fromRgb(kHighlight));
  p.setColor(QPalette::Active, QPalette::Shadow, QColor::fromRgb(kDkShadow));
  p.setColor(QPalette::Active, QPalette::Midlight, QColor::fromRgb(kLight));
  p.setColor(QPalette::Active, QPalette::WindowText, QColor::fromRgb(kText));
  return p;
}

// A solid opaque picture with one marker pixel at (5, 5), so its position
// can be read back from a drawing even when it is partly clipped.
constexpr QRgb kPictureBody = 0xFF00A000;
constexpr QRgb kPictureMarker = 0xFFFF00FF;
inline QImage MarkedPicture(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(kPictureBody);
  image.setPixel(5, 5, kPictureMarker);
  return image;
}

// Where the marker pixel of MarkedPicture landed, or (-100, -100).
inline QPoint FindMarker(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == kPictureMarker) return {x, y};
    }
  }
  return {-100, -100};
}

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_palette_ = QApplication::palette();
    QApplication::setPalette(TestPalette());
    LoadSystemColors();
    // Keep the pointer off the new window until a test moves it.
    QCursor::setPos(2000, 2000);
    host_.resize(600, 160);
    button = new PictureButton(&host_);
    button->move(kOrigin);
    QObject::connect(button, &PictureButton::clicked, [this] { ++clicks; });
  }

  void TearDown() override {
    host_.hide();
    QCursor::setPos(2000, 2000);
    QApplication::setPalette(saved_palette_);
    core::ResetSystemColors();
  }

  void Show() {
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  }

  // Moves the pointer to a point in button coordinates.
  void PointTo(QPoint local) {
    QCursor::setPos(button->mapToGlobal(local));
    QApplication::processEvents();
  }
  // A point of the host window outside the button.
  static constexpr QPoint kAway{-20, -20};

  void Press(QPoint local) {
    PointTo(local);
    QTest::mousePress(button, Qt::LeftButton, {}, local);
  }
  void Release(QPoint local) { QTest::mouseRelease(button, Qt::LeftButton, {}, local); }

  QRgb PixelAt(int x, int y) { return button->renderToImage().pixel(x, y); }

  static constexpr QPoint kOrigin{50, 50};
  QWidget host_;
  PictureButton* button = nullptr;
  int clicks = 0;

 private:
  QPalette saved_palette_;
};

}  // namespace orvane::controls::testing
