// The engine's texts in the two languages, and which locale gets which.
#include "core/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scoped_state.h"

namespace orvane::core::msg {
namespace {

// Checks how a language is chosen and what the messages say in it. The choice is tested in two
// steps, first from a locale name alone and then from the environment variables that supply the
// name. The texts are then read under the current language, which has to be Japanese at the start,
// and again under a scoped switch to English.
TEST(Messages, LocaleChoosesTheLanguage) {
  struct Case {
    const char* locale;
    Language language;
  } cases[] = {
      {"ja_JP.UTF-8", Language::Japanese}, {"ja", Language::Japanese},   {"C", Language::English},
      {"C.UTF-8", Language::English},      {"POSIX", Language::English}, {"", Language::English},
      {"en_US.UTF-8", Language::English},  {"de_DE", Language::English}, {"fr", Language::English},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageForLocale(c.locale), c.language) << c.locale;
}

TEST(Messages, TheFirstLocaleVariableSetChooses) {
  struct Case {
    const char* name;
    // An optional keeps "not set" apart from "set to an empty string"; the last row expects both
    // to be passed over, so an empty LC_ALL leaves the choice to LANG.
    std::optional<std::string> lc_all, lc_messages, lang;
    Language language;
  } cases[] = {
      {"none set", std::nullopt, std::nullopt, std::nullopt, Language::English},
      {"C", std::nullopt, std::nullopt, "C", Language::English},
      {"POSIX", std::nullopt, std::nullopt, "POSIX", Language::English},
      {"C.UTF-8", std::nullopt, std::nullopt, "C.UTF-8", Language::English},
      {"English", std::nullopt, std::nullopt, "en_US.UTF-8", Language::English},
      {"Japanese", std::nullopt, std::nullopt, "ja_JP.UTF-8", Language::Japanese},
      {"LC_MESSAGES over LANG", std::nullopt, "ja_JP.UTF-8", "C.UTF-8", Language::Japanese},
      {"LC_ALL over LC_MESSAGES", "C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::English},
      {"LC_ALL over both", "ja_JP.UTF-8", "C", "en_US.UTF-8", Language::Japanese},
      {"an empty one is not set", "", std::nullopt, "ja_JP.UTF-8", Language::Japanese},
  };
  for (const Case& c : cases) {
    // Each round gives all three variables a state, so the machine's own locale cannot decide a
    // row. The expected language changes between rows, so LanguageFromEnvironment() must read the
    // variables afresh on each call.
    const orvane::testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    const orvane::testing::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    const orvane::testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(LanguageFromEnvironment(), c.language) << c.name;
  }
}

TEST(Messages, DesignedTextsAndTheirEnglish) {
  // The Japanese texts below depend on this, so the test stops here if it does not hold.
  ASSERT_EQ(CurrentLanguage(), Language::Japanese);
  EXPECT_EQ(FloatZeroDivide(), "0 による浮動小数点数除算");
  EXPECT_EQ(NotAnInteger("abc"), "'abc' は整数ではありません");
  EXPECT_EQ(OutOfMemory(), "メモリが不足しています");
  // Texts designed in English are the same in both.
  EXPECT_EQ(SourceBitmapTooSmall(), "Source bitmap too small");
  {
    // The guard lives until the end of this block, so the check after the block sees the language
    // it leaves behind.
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
