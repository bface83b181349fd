// Fitting a window into a screen's available area and centring it by its frame.
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orvane::ui {
namespace {

struct PlacementCase {
  const char* name;
  QRect available;
  QSize client;
  QMargins frame;  // left, top, right, bottom
  QRect placed;    // the client's geometry
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class CentredInsideTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CentredInsideTest, PlacesTheClientSoThatItsFrameFitsAndIsCentred) {
  const PlacementCase& c = GetParam();
  const QRect placed = CentredInside(c.available, c.client, c.frame);
  EXPECT_EQ(placed, c.placed) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                              << placed.height();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CentredInsideTest,
    ::testing::Values(
        // No frame (no window manager): the client itself is centred.
        PlacementCase{"Bare", QRect(0, 0, 1920, 1080), QSize(848, 604), QMargins(),
                      QRect(536, 238, 848, 604)},
        // A title bar of 23 and borders of 1 and 4: the frame is centred, so the client sits
        // lower than its own centring would put it.
        PlacementCase{"Framed", QRect(0, 0, 1920, 1080), QSize(848, 604), QMargins(1, 23, 1, 4),
                      QRect(536, 238 - 9 + 23 - 5, 848, 604)},
        // Twice the density on 1920 x 1080: 960 x 540 for a window of 848 x 604.
        PlacementCase{"TallerThanTheScreen", QRect(0, 0, 960, 540), QSize(848, 604),
                      QMargins(1, 23, 1, 4), QRect(56, 23, 848, 540 - 27)},
        PlacementCase{"LargerEveryWay", QRect(0, 0, 640, 480), QSize(848, 604),
                      QMargins(2, 2, 2, 2), QRect(2, 2, 636, 476)},
        // A second monitor right of the first, below a panel of 32.
        PlacementCase{"OffsetArea", QRect(1920, 32, 1280, 992), QSize(848, 604), QMargins(),
                      QRect(1920 + 216, 32 + 194, 848, 604)},
        // A frame larger than the whole area: the client keeps a pixel, the frame starts at the
        // area's corner.
        PlacementCase{"FrameLargerThanTheArea", QRect(10, 20, 30, 30), QSize(848, 604),
                      QMargins(20, 40, 20, 0), QRect(30, 60, 1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::ui
