// The window's language: chosen from the same locale variables as the engine's messages; the
// controls' own texts in it; the filter presets' list in both languages (the shipped presets
// under English names in English, the user's own under theirs, and a chosen entry applying the
// preset its section name names).
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QSlider>
#include <optional>
#include <string>

#include "controls/color_box.h"
#include "core/messages.h"
#include "main_window_fixture.h"
#include "scoped_state.h"
#include "ui/application.h"
#include "ui/resize_settings_panel.h"

namespace orvane::ui {
namespace {

// The language for the life of the object, the window's translations with it.
class WindowLanguage : public orvane::testing::ScopedLanguage {
 public:
  explicit WindowLanguage(core::msg::Language language)
      : ScopedLanguage(language, [](core::msg::Language l) { ChooseLanguage(l); }) {}
};

TEST(WindowLanguage, FollowsTheLocaleVariablesAsTheEngineReadsThem) {
  struct Case {
    const char* name;
    std::optional<std::string> lc_all, lc_messages, lang;
    core::msg::Language language;
  };
  // Qt's own idea of the system locale reads LC_ALL, LC_NUMERIC and LANG, not LC_MESSAGES.
  const Case cases[] = {
      {"messages in English", std::nullopt, "en_US.UTF-8", "ja_JP.UTF-8",
       core::msg::Language::English},
      {"messages in Japanese", std::nullopt, "ja_JP.UTF-8", "en_US.UTF-8",
       core::msg::Language::Japanese},
      {"the C locale over all", "C", "ja_JP.UTF-8", "ja_JP.UTF-8", core::msg::Language::English},
      {"Japanese over all", "ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8",
       core::msg::Language::Japanese},
      {"English over all", "en_GB.UTF-8", std::nullopt, "ja_JP.UTF-8",
       core::msg::Language::English},
  };
  const WindowLanguage restore(core::msg::CurrentLanguage());
  for (const Case& c : cases) {
    const orvane::testing::ScopedEnv lc_all("LC_ALL", c.lc_all);
    const orvane::testing::ScopedEnv lc_messages("LC_MESSAGES", c.lc_messages);
    const orvane::testing::ScopedEnv lc_numeric("LC_NUMERIC", std::nullopt);
    const orvane::testing::ScopedEnv lang("LANG", c.lang);
    SetUpApplication(*static_cast<QApplication*>(QCoreApplication::instance()));
    EXPECT_EQ(core::msg::CurrentLanguage(), c.language) << c.name;
    const bool english = c.language == core::msg::Language::English;
    EXPECT_EQ(QCoreApplication::translate("orvane::ui::ResultExport", "%1 に保存しました"),
              english ? "Saved as %1" : "%1 に保存しました")
        << c.name;
  }
}

TEST(WindowLanguage, TheControlsOwnTextsFollowIt) {
  for (const auto language : {core::msg::Language::Japanese, core::msg::Language::English}) {
    const WindowLanguage scoped(language);
    const controls::ColorBox colors;
    EXPECT_EQ(colors.itemText(0),
              language == core::msg::Language::English ? "Custom..." : "カスタム...");
  }
}

class PresetNamesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Write("filterpreset.ini",
          "[標準]\nUseWarp=1\nWarpValue=5\n[ソフト]\nUseWarp=1\nWarpValue=2\n"
          "[くっきり]\nWarpValue=4\n[シャープのみ]\nUseSharp=1\n[フィルタなし]\n"
          "[mine]\nUseWarp=1\nWarpValue=7\n");
  }

  static void Click(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row)).center());
  }

  static QStringList Listed(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }
};

TEST_F(PresetNamesTest, ShippedPresetsAreListedInTheWindowsLanguageAndChosenByTheirSection) {
  struct Case {
    core::msg::Language language;
    QStringList listed;
  };
  const Case cases[] = {
      {core::msg::Language::English,
       {"Standard", "Soft", "Crisp", "Sharpen only", "No filters", "mine"}},
      {core::msg::Language::Japanese,
       {"標準", "ソフト", "くっきり", "シャープのみ", "フィルタなし", "mine"}},
  };
  for (const Case& c : cases) {
    const WindowLanguage language(c.language);
    auto window = MakeWindow();
    window->show();
    auto* list = Find<QListWidget>(window.get(), names::kFilterPresets);
    EXPECT_EQ(Listed(list), c.listed);
    // Choosing the second entry applies the section "ソフト", whatever it is listed as.
    QString chosen;
    QObject::connect(window->settingsPanel(), &ResizeSettingsPanel::filterPresetChosen,
                     [&](const QString& name) { chosen = name; });
    Click(list, 1);
    EXPECT_EQ(chosen, "ソフト");
    EXPECT_EQ(window->settingsPanel()->settings().warp_level, 2);
    Click(list, 5);
    EXPECT_EQ(window->settingsPanel()->settings().warp_level, 7);
  }
}

}  // namespace
}  // namespace orvane::ui
