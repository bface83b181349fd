// The system colour table filled from the application palette.
#include "controls/system_colors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "core/color.h"

namespace orvane::controls {
namespace {

// Each role gets its own colour with three different channel values, so a swapped role or a
// swapped channel shows up as a mismatch.
TEST(SystemColorsTest, LoadedFromThePaletteRoles) {
  struct Row {
    core::Color system;
    QPalette::ColorRole role;
    QRgb rgb;
  };
  const Row rows[] = {
      {core::kSysBtnFace, QPalette::Button, qRgb(11, 12, 13)},
      {core::kSysBtnShadow, QPalette::Dark, qRgb(21, 22, 23)},
      {core::kSysBtnHighlight, QPalette::Light, qRgb(31, 32, 33)},
      {core::kSys3DDkShadow, QPalette::Shadow, qRgb(41, 42, 43)},
      {core::kSys3DLight, QPalette::Midlight, qRgb(51, 52, 53)},
      {core::kSysWindowText, QPalette::WindowText, qRgb(61, 62, 63)},
  };
  // The palette and the colour table are shared by the whole process, so both are put back at the
  // end. The checks are EXPECTs, which do not leave the test, so a mismatch still reaches the
  // restoring lines.
  const QPalette saved = QApplication::palette();
  QPalette palette;
  for (const Row& r : rows) palette.setColor(QPalette::Active, r.role, QColor::fromRgb(r.rgb));
  QApplication::setPalette(palette);
  LoadSystemColors();
  for (const Row& r : rows) {
    // QRgb keeps red in its high colour byte and core::RGB in the low one, so the channels are
    // repacked before comparing.
    EXPECT_EQ(core::ColorToRGB(r.system), core::RGB(qRed(r.rgb), qGreen(r.rgb), qBlue(r.rgb)))
        << "system colour " << (r.system & 0xFF);
    EXPECT_EQ(ToQColor(r.system).rgb(), r.rgb);
  }
  QApplication::setPalette(saved);
  core::ResetSystemColors();
}

TEST(SystemColorsTest, PlainColoursKeepTheirValue) {
  EXPECT_EQ(ToQColor(core::kRed), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(core::RGB(1, 2, 3)), QColor(1, 2, 3));
}

}  // namespace
}  // namespace orvane::controls
