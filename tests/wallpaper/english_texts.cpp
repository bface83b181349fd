// The setters' tests compare the English texts, as the program writes them on every desktop
// that is not Japanese; the Japanese column is checked by the command line's language tests.
#include <gtest/gtest.h>

#include "core/messages.h"

namespace {

class EnglishTexts : public ::testing::Environment {
 public:
  void SetUp() override { orvane::core::msg::SetLanguage(orvane::core::msg::Language::English); }
};

const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

}  // namespace
