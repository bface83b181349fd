// The order monitors are numbered in: left to right, then top to bottom, whatever order the window
// system lists them in.
#include "core/monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::core {
namespace {

Monitor At(const char* name, int x, int y) { return {name, 1920, 1080, "", x, y, 0, 0}; }

TEST(Monitors, AreNumberedLeftToRightThenTopToBottom) {
  struct Case {
    const char* name;
    std::vector<Monitor> listed;  // as the window system lists them
    std::vector<std::string> numbered;
  } cases[] = {
      {"the right-hand one listed first", {At("R", 1920, 0), At("L", 0, 0)}, {"L", "R"}},
      {"three in a row, shuffled",
       {At("M", 1920, 0), At("R", 3840, 0), At("L", 0, 0)},
       {"L", "M", "R"}},
      {"left of the origin", {At("P", 0, 0), At("N", -1280, 200)}, {"N", "P"}},
      {"stacked", {At("Bottom", 0, 1080), At("Top", 0, 0)}, {"Top", "Bottom"}},
      {"a column, then one beside it",
       {At("Side", 1920, 0), At("Low", 0, 1080), At("High", 0, 0)},
       {"High", "Low", "Side"}},
      {"mirrored: the window system's order", {At("A", 0, 0), At("B", 0, 0)}, {"A", "B"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> numbered;
    for (const Monitor& m : InReadingOrder(c.listed)) numbered.push_back(m.name);
    EXPECT_EQ(numbered, c.numbered) << c.name;
  }
}

}  // namespace
}  // namespace orvane::core
