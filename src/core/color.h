// Colour values as the rest of the program speaks them: a Color holds red in
// the low byte, then green, then blue. Values whose top byte is 0xFF name a
// system colour by its index; ColorToRGB resolves them to plain RGB through a
// table that starts with fixed classic values and that the user interface may
// refill from the desktop's palette.
#pragma once

#include <cstdint>

namespace orvane::core {

using Color = std::uint32_t;

constexpr Color RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}
constexpr std::uint8_t GetRValue(Color c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GetGValue(Color c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(Color c) { return std::uint8_t((c >> 16) & 0xFF); }

// The sixteen standard colours.
constexpr Color kBlack = 0x000000;
constexpr Color kMaroon = 0x000080;
constexpr Color kGreen = 0x008000;
constexpr Color kOlive = 0x008080;
constexpr Color kNavy = 0x800000;
constexpr Color kPurple = 0x800080;
constexpr Color kTeal = 0x808000;
constexpr Color kGray = 0x808080;
constexpr Color kSilver = 0xC0C0C0;
constexpr Color kRed = 0x0000FF;
constexpr Color kLime = 0x00FF00;
constexpr Color kYellow = 0x00FFFF;
constexpr Color kBlue = 0xFF0000;
constexpr Color kFuchsia = 0xFF00FF;
constexpr Color kAqua = 0xFFFF00;
constexpr Color kWhite = 0xFFFFFF;

// System colours: 0xFF000000 | index.
constexpr Color kSystemColorFlag = 0xFF000000;
constexpr int kSystemColorCount = 31;
constexpr Color kSysScrollBar = kSystemColorFlag | 0;
constexpr Color kSysBackground = kSystemColorFlag | 1;
constexpr Color kSysActiveCaption = kSystemColorFlag | 2;
constexpr Color kSysInactiveCaption = kSystemColorFlag | 3;
constexpr Color kSysMenu = kSystemColorFlag | 4;
constexpr Color kSysWindow = kSystemColorFlag | 5;
constexpr Color kSysWindowFrame = kSystemColorFlag | 6;
constexpr Color kSysMenuText = kSystemColorFlag | 7;
constexpr Color kSysWindowText = kSystemColorFlag | 8;
constexpr Color kSysCaptionText = kSystemColorFlag | 9;
constexpr Color kSysActiveBorder = kSystemColorFlag | 10;
constexpr Color kSysInactiveBorder = kSystemColorFlag | 11;
constexpr Color kSysAppWorkSpace = kSystemColorFlag | 12;
constexpr Color kSysHighlight = kSystemColorFlag | 13;
constexpr Color kSysHighlightText = kSystemColorFlag | 14;
constexpr Color kSysBtnFace = kSystemColorFlag | 15;
constexpr Color kSysBtnShadow = kSystemColorFlag | 16;
constexpr Color kSysGrayText = kSystemColorFlag | 17;
constexpr Color kSysBtnText = kSystemColorFlag | 18;
constexpr Color kSysInactiveCaptionText = kSystemColorFlag | 19;
constexpr Color kSysBtnHighlight = kSystemColorFlag | 20;
constexpr Color kSys3DDkShadow = kSystemColorFlag | 21;
constexpr Color kSys3DLight = kSystemColorFlag | 22;
constexpr Color kSysInfoText = kSystemColorFlag | 23;
constexpr Color kSysInfoBk = kSystemColorFlag | 24;
constexpr Color kSysHotLight = kSystemColorFlag | 26;
constexpr Color kSysGradientActiveCaption = kSystemColorFlag | 27;
constexpr Color kSysGradientInactiveCaption = kSystemColorFlag | 28;
constexpr Color kSysMenuHighlight = kSystemColorFlag | 29;
constexpr Color kSysMenuBar = kSystemColorFlag | 30;

constexpr bool IsSystemColor(Color c) { return (c & 0xFF000000) == kSystemColorFlag; }

// Resolves a system colour to its current RGB value; plain colours come back
// with their top byte cleared. Unknown system indexes resolve to black.
Color ColorToRGB(Color color);

// Replaces the RGB value a system colour index resolves to (index 0 .. 30).
// Meant to be called once at start-up from the user interface thread.
void SetSystemColor(int index, Color rgb);

// Puts back the fixed classic values (tests use it to get known pixels).
void ResetSystemColors();

}  // namespace orvane::core
