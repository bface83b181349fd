// Fills the core's system colour table from the application palette.
#include "controls/system_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace orvane::controls {
namespace {

struct RoleOfSystemColor {
  core::TColor system;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// The roles Qt styles use for the same parts of a bevelled button, so the
// controls match the push buttons beside them.
constexpr RoleOfSystemColor kRoles[] = {
    {core::clBtnFace, QPalette::Active, QPalette::Button},
    {core::clBtnShadow, QPalette::Active, QPalette::Dark},
    {core::clBtnHighlight, QPalette::Active, QPalette::Light},
    {core::cl3DDkShadow, QPalette::Active, QPalette::Shadow},
    {core::cl3DLight, QPalette::Active, QPalette::Midlight},
    {core::clWindowText, QPalette::Active, QPalette::WindowText},
    {core::clBtnText, QPalette::Active, QPalette::ButtonText},
    {core::clWindow, QPalette::Active, QPalette::Base},
    {core::clHighlight, QPalette::Active, QPalette::Highlight},
    {core::clHighlightText, QPalette::Active, QPalette::HighlightedText},
    {core::clGrayText, QPalette::Disabled, QPalette::Text},
};

}  // namespace

void LoadSystemColors() {
  const QPalette palette = QGuiApplication::palette();
  for (const RoleOfSystemColor& r : kRoles) {
    core::SetSystemColor(int(r.system & 0x00FFFFFF), FromQColor(palette.color(r.group, r.role)));
  }
}

QColor ToQColor(core::TColor color) {
  const core::TColor rgb = core::ColorToRGB(color);
  return QColor(core::GetRValue(rgb), core::GetGValue(rgb), core::GetBValue(rgb));
}

core::TColor FromQColor(const QColor& color) {
  return core::RGB(std::uint8_t(color.red()), std::uint8_t(color.green()),
                   std::uint8_t(color.blue()));
}

}  // namespace orvane::controls
