// ResizeSettingsPanel: the settings area below the views — the destination
// size, the size mode and margin fill, the post-filters and their presets,
// the resampling filter, and the result log. A run reads it through
// settings(); nothing else of the window holds a setting.
#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/job.h"
#include "settings/filter_presets.h"
#include "settings/size_presets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

namespace orvane::controls {
class ChoiceList;
class ColorBox;
class RadioGroup;
class SpinEdit;
}  // namespace orvane::controls

namespace orvane::ui {

class ResultLogBox;

class ResizeSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  // `source_size` gives the source picture's size, which the size list's
  // entry without a size stands for.
  explicit ResizeSettingsPanel(std::function<QSize()> source_size, QWidget* parent = nullptr);

  // The settings the controls hold, as a run reads them.
  core::ResizeSettings settings() const;

  // The destination-size list; no entry is selected afterwards.
  void setSizeEntries(const std::vector<settings::SizePresetEntry>& entries);
  // Selects list entry `index` and applies it to the size boxes.
  void selectSizeEntry(int index);
  // Applies the selected list entry to the size boxes: its size, or for the
  // entry without one the source picture's size.
  void applySelectedSize();

  // Lists the presets of these section names, each under its display name
  // (settings::FilterPresetDisplayName).
  void setFilterPresetNames(const std::vector<std::string>& names);
  // Sets the five filter controls from a preset.
  void applyFilterPreset(const settings::FilterPreset& preset);

  // The size boxes as a run reads them, and setting both (each pulled into
  // its range).
  QSize destinationSize() const;
  void setDestinationSize(int width, int height);
  void swapWidthAndHeight();

  // Selects the margin colour (a colour outside the list becomes the custom
  // entry's).
  void setBoxColor(core::Color color);

  // Shows the captions that start-up sets (the version of the filter-limit
  // caption that explains itself).
  void showStartUpCaptions();

  ResultLogBox* resultLog() const { return result_log_; }
  QToolButton* sizeToolButton() const { return size_tool_button_; }

 signals:
  // A click or a key chose the preset of this section name.
  void filterPresetChosen(const QString& name);
  // The size tool's toggle went down (true) or up.
  void sizeToolToggled(bool down);
  // One of the two size boxes changed.
  void destinationSizeEdited();
  // A click or a key chose the size mode of this index.
  void sizeModeChosen(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildSizeGroup();
  QWidget* buildFilterGroup();
  void emptySizeBoxStaysEmpty(controls::SpinEdit* edit);

  std::function<QSize()> source_size_;
  QComboBox* size_list_;
  QToolButton* size_tool_button_;
  controls::SpinEdit* width_edit_;
  controls::SpinEdit* height_edit_;
  QLabel* swap_size_label_;
  controls::RadioGroup* size_mode_;
  controls::RadioGroup* box_fill_;
  controls::ColorBox* box_color_;
  QCheckBox* warp_check_;
  QToolButton* warp_boost_;
  QSlider* warp_level_;
  QCheckBox* sharp_check_;
  QSlider* sharp_level_;
  controls::ChoiceList* filter_presets_;
  QToolButton* filter_limit_;
  controls::RadioGroup* filter_method_;
  ResultLogBox* result_log_;
};

}  // namespace orvane::ui
