// The window region built from a frame picture.
#include "ui/form_rgn.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "core/errors.h"
#include "test_support.h"

namespace orvane::ui {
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
  TFormRgn rgn(&holder);
  rgn.SetPicture(picture);
  rgn.SetTransparentColor(core::RGB(255, 255, 255));
  rgn.BuildRegion();
  return *rgn.Region();
}

TEST(FormRgn, RunsOfOpaquePixelsBecomeTheRegion) {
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

TEST(FormRgn, AllTransparentGivesAnEmptyRegion) {
  EXPECT_TRUE(Build(Picture({"....", "....", "...."})).isEmpty());
}

TEST(FormRgn, AppliesACopyAsTheWindowMask) {
  QWidget holder;
  holder.resize(6, 3);
  TFormRgn rgn(&holder);
  rgn.SetPicture(Picture({"......", ".####.", "......"}));
  rgn.SetTransparentColor(core::RGB(255, 255, 255));
  rgn.ApplyRegion();  // nothing built yet: nothing applied
  EXPECT_TRUE(holder.mask().isEmpty());
  rgn.BuildRegion();
  rgn.ApplyRegion();
  EXPECT_EQ(holder.mask(), QRegion(QRect(1, 1, 4, 1)));
}

TEST(FormRgn, WithoutAPictureTheOldRegionStays) {
  QWidget holder;
  TFormRgn rgn(&holder);
  rgn.SetPicture(Picture({"...", ".#.", "..."}));
  rgn.SetTransparentColor(core::RGB(255, 255, 255));
  rgn.BuildRegion();
  rgn.SetPicture(QImage());
  EXPECT_THROW(rgn.BuildRegion(), core::GraphicError);
  EXPECT_EQ(*rgn.Region(), QRegion(QRect(1, 1, 1, 1)));
}

}  // namespace
}  // namespace orvane::ui
