// Fills the core's system colour table from the application palette.
#include "system_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace orvane::controls {
namespace {

struct RoleOfSystemColor {
  core::Color system;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// The roles Qt styles use for the same parts of a bevelled button, so the
// controls match the push buttons beside them.
constexpr RoleOfSystemColor kRoles[] = {
    {core::kSysBtnFace, QPalette::Active, QPalette::Button},
    {core::kSysBtnShadow, QPalette::Active, QPalette::Dark},
    {core::kSysBtnHighlight, QPalette::Active, QPalette::Light},
    {core::kSys3DDkShadow, QPalette::Active, QPalette::Shadow},
    {core::kSys3DLight, QPalette::Active, QPalette::Midlight},
    {core::kSysWindowText, QPalette::Active, QPalette::WindowText},
    {core::kSysBtnText, QPalette::Active, QPalette::ButtonText},
    {core::kSysWindow, QPalette::Active, QPalette::Base},
    {core::kSysHighlight, QPalette::Active, QPalette::Highlight},
    {core::kSysHighlightText, QPalette::Active, QPalette::HighlightedText},
    {core::kSysGrayText, QPalette::Disabled, QPalette::Text},
};

}  // namespace

void LoadSystemColors() {
  const QPalette palette = QGuiApplication::palette();
  for (const RoleOfSystemColor& r : kRoles) {
    core::SetSystemColor(int(r.system & 0x00FFFFFF), FromQColor(palette.color(r.group, r.role)));
  }
}

QColor ToQColor(core::Color color) {
  const core::Color rgb = core::ColorToRGB(color);
  return QColor(core::GetRValue(rgb), core::GetGValue(rgb), core::GetBValue(rgb));
}

core::Color FromQColor(const QColor& color) {
  return core::RGB(std::uint8_t(color.red()), std::uint8_t(color.green()),
                   std::uint8_t(color.blue()));
}

}  // namespace orvane::controls
