// The window region built from a frame picture.
#include "controls/shaping_frame.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "core/errors.h"
#include "core/messages.h"
#include "test_support.h"

namespace orvane::controls {
namespace {

// A picture from rows of characters: '.' is the transparent white, anything
// else black.
QImage Picture(std::initializer_list<const char*> rows) {
  const int w = int(std::strlen(*rows.begin()));
  QImage image(w, int(rows.size()), QImage::Format_RGB32);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < w; ++x) image.setPixel(x, y, row[x] == '.' ? 0xFFFFFFFF : 0xFF000000);
    ++y;
  }
  return image;
}

QRegion Build(const QImage& picture) {
  QWidget holder;
  ShapingFrame rgn(&holder);
  rgn.setPicture(picture);
  rgn.setTransparentColor(core::RGB(255, 255, 255));
  rgn.buildRegion();
  return *rgn.region();
}

TEST(ShapingFrame, RunsOfOpaquePixelsBecomeTheRegion) {
  const QRegion region = Build(Picture({
      "######",  // row 0 is never part of the region
      "#..##.",  // column 0 never is; a run ending before the edge
      "..####",  // a run reaching the right edge ends at the width
      "#.#.#.",
  }));
  QRegion expected;
  expected += QRect(3, 1, 2, 1);
  expected += QRect(2, 2, 4, 1);
  expected += QRect(2, 3, 1, 1);
  expected += QRect(4, 3, 1, 1);
  EXPECT_EQ(region, expected);
}

TEST(ShapingFrame, AllTransparentGivesAnEmptyRegion) {
  EXPECT_TRUE(Build(Picture({"....", "....", "...."})).isEmpty());
}

TEST(ShapingFrame, AppliesACopyAsTheWindowMask) {
  QWidget holder;
  holder.resize(6, 3);
  ShapingFrame rgn(&holder);
  rgn.setPicture(Picture({"......", ".####.", "......"}));
  rgn.setTransparentColor(core::RGB(255, 255, 255));
  rgn.applyRegion();  // nothing built yet: nothing applied
  EXPECT_TRUE(holder.mask().isEmpty());
  rgn.buildRegion();
  rgn.applyRegion();
  EXPECT_EQ(holder.mask(), QRegion(QRect(1, 1, 4, 1)));
}

TEST(ShapingFrame, WithoutAPictureTheOldRegionStays) {
  QWidget holder;
  ShapingFrame rgn(&holder);
  rgn.setPicture(Picture({"...", ".#.", "..."}));
  rgn.setTransparentColor(core::RGB(255, 255, 255));
  rgn.buildRegion();
  rgn.setPicture(QImage());
  EXPECT_THROW_TEXT(rgn.buildRegion(), core::GraphicError, FramePictureMissing());
  EXPECT_EQ(*rgn.region(), QRegion(QRect(1, 1, 1, 1)));
}

}  // namespace
}  // namespace orvane::controls
