// The system colour table behind ColorToRGB.
#include "color.h"

#include <array>
#include <atomic>

namespace orvane::core {
namespace {

// The classic light desktop scheme: what a user of the original desktop saw
// on a default installation, so pictures drawn without a palette look right.
constexpr std::array<Color, kSystemColorCount> kClassicSystemColors = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // background
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application work space
    RGB(51, 153, 255),   // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(67, 78, 84),     // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3D dark shadow
    RGB(227, 227, 227),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(0, 0, 0),        // (unused index)
    RGB(0, 102, 204),    // hot light
    RGB(185, 209, 234),  // gradient active caption
    RGB(215, 228, 242),  // gradient inactive caption
    RGB(51, 153, 255),   // menu highlight
    RGB(240, 240, 240),  // menu bar
};

struct SystemColorTable {
  SystemColorTable() {
    for (int i = 0; i < kSystemColorCount; ++i) rgb[i].store(kClassicSystemColors[i]);
  }
  std::array<std::atomic<Color>, kSystemColorCount> rgb;
};

std::array<std::atomic<Color>, kSystemColorCount>& Table() {
  static SystemColorTable table;
  return table.rgb;
}

}  // namespace

Color ColorToRGB(Color color) {
  if (!IsSystemColor(color)) return color & 0x00FFFFFF;
  const unsigned index = color & 0x00FFFFFF;
  if (index >= unsigned(kSystemColorCount)) return kBlack;
  return Table()[index].load(std::memory_order_relaxed);
}

void SetSystemColor(int index, Color rgb) {
  if (index < 0 || index >= kSystemColorCount) return;
  Table()[index].store(rgb & 0x00FFFFFF, std::memory_order_relaxed);
}

void ResetSystemColors() {
  for (int i = 0; i < kSystemColorCount; ++i) Table()[i].store(kClassicSystemColors[i]);
}

}  // namespace orvane::core
