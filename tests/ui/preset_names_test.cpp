// The filter presets' list in both languages: the shipped presets under English names in
// English, the user's own under theirs, and a chosen entry applying the preset its section
// name names.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QSlider>

#include "core/messages.h"
#include "main_window_fixture.h"
#include "scoped_state.h"
#include "ui/resize_settings_panel.h"

namespace orvane::ui {
namespace {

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
    const orvane::testing::ScopedLanguage language(c.language);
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
