// The progress line's pieces that a terminal would show wrongly if they were wrong: times and
// names made safe to print.
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvane::cli::PrintableText;
using orvane::cli::Progress;

TEST(Progress, TimesAreMinutesAndSecondsThenHours) {
  const struct {
    long long seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"},
      {59, "0:59"},
      {61, "1:01"},
      {3599, "59:59"},
      {3600, "1:00:00"},
      {3725, "1:02:05"},
      {100 * 3600, "100:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Progress::FormatSeconds(c.seconds), c.text) << c.seconds;
}

TEST(Progress, TextReachesTheTerminalAsValidUtf8WithoutControls) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain.png", "plain.png"},
      {"写真 é.jpg", "写真 é.jpg"},  // valid UTF-8 passes
      {"a\xFF"
       "b.png",
       "a\\xFFb.png"},                               // a stray byte
      {"\xC0\x80", "\\xC0\\x80"},                    // an overlong NUL
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xE5\x86", "\\xE5\\x86"},                    // cut short at the end
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\x1b[31mred", "\\x1B[31mred"},               // an escape would colour the terminal
      {"a\rb", "a\\x0Db"},                           // a return would overwrite the line
      {"two\nlines\tand a tab", "two\nlines\tand a tab"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableText(c.in), c.out) << c.out;
}

}  // namespace
