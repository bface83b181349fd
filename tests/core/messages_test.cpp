// The engine's texts in the two languages, and which locale gets which.
#include "core/messages.h"

#include <gtest/gtest.h>

#include "scoped_state.h"

namespace orvane::core::msg {
namespace {

TEST(Messages, LocaleChoosesTheLanguage) {
  struct Case {
    const char* locale;
    Language language;
  } cases[] = {
      {"ja_JP.UTF-8", Language::Japanese}, {"ja", Language::Japanese},    {"C", Language::Japanese},
      {"C.UTF-8", Language::Japanese},     {"POSIX", Language::Japanese}, {"", Language::Japanese},
      {"en_US.UTF-8", Language::English},  {"de_DE", Language::English},  {"fr", Language::English},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageForLocale(c.locale), c.language) << c.locale;
}

TEST(Messages, DesignedTextsAndTheirEnglish) {
  ASSERT_EQ(CurrentLanguage(), Language::Japanese);
  EXPECT_EQ(FloatZeroDivide(), "0 による浮動小数点数除算");
  EXPECT_EQ(NotAnInteger("abc"), "'abc' は整数ではありません");
  EXPECT_EQ(OutOfMemory(), "メモリが不足しています");
  // Texts designed in English are the same in both.
  EXPECT_EQ(SourceBitmapTooSmall(), "Source bitmap too small");
  {
    const orvane::testing::ScopedLanguage english(Language::English);
    EXPECT_EQ(FloatZeroDivide(), "Floating point division by zero");
    EXPECT_EQ(FloatInvalidOp(), "Invalid floating point operation");
    EXPECT_EQ(NotAnInteger("abc"), "'abc' is not a valid integer value");
    EXPECT_EQ(OutOfMemory(), "Out of memory");
    EXPECT_EQ(CannotAssign("TIcon", "TBitmap"), "Cannot assign a TIcon to a TBitmap");
    EXPECT_EQ(SourceBitmapTooSmall(), "Source bitmap too small");
  }
  EXPECT_EQ(CurrentLanguage(), Language::Japanese) << "the guard must restore the language";
}

}  // namespace
}  // namespace orvane::core::msg
