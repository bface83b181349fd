// The settings area: its group boxes at their designed places, the size
// boxes' rules, the swap label and the preset lists.
#include "resize_settings_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>

#include "controls/choice_list.h"
#include "controls/color_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "core/kernels.h"
#include "core/messages.h"
#include "error_box.h"
#include "object_names.h"
#include "platform/fonts.h"
#include "result_log_box.h"
#include "window_parts.h"

namespace orvane::ui {
namespace {

// The names keep the table's order, so a row in the method group is also the filter_index that
// settings() returns. The length is passed along because the name need not end in a null
// character.
QStringList FilterNames() {
  QStringList names;
  for (const core::FilterEntry& f : core::FilterTable)
    names << QString::fromUtf8(f.name.data(), qsizetype(f.name.size()));
  return names;
}

}  // namespace

// Places the groups at fixed positions in a panel of fixed size, with no layout to move them. The
// starting values come from a default ResizeSettings. `source_size` is kept as a function and
// asked when an entry without a size of its own is applied, so it must stay callable as long as
// the panel lives.
ResizeSettingsPanel::ResizeSettingsPanel(std::function<QSize()> source_size, QWidget* parent)
    : QWidget(parent), source_size_(std::move(source_size)) {
  setFixedSize(782, 238);
  const core::ResizeSettings defaults;

  buildSizeGroup()->setGeometry(16, 14, 250, 75);

  // The captions must stand in the order of core::SizeMode's values, since the item index is cast
  // to that type in settings() and from it here.
  size_mode_ = Named(new controls::RadioGroup(tr("サイズ調節"),
                                              {tr("なし"), tr("ボックス"), tr("サイドカット"),
                                               tr("ストレッチ"), tr("フィット")},
                                              2, this),
                     names::kSizeMode);
  size_mode_->setGeometry(272, 14, 185, 75);
  size_mode_->setItemIndex(int(defaults.size_mode));
  connect(size_mode_, &controls::RadioGroup::itemClicked, this,
          &ResizeSettingsPanel::sizeModeChosen);

  // The same holds for these two captions and core::BoxFill.
  box_fill_ = Named(new controls::RadioGroup(tr("ボックスオプション"),
                                             {tr("指定色"), tr("くもりガラス")}, 1, this),
                    names::kBoxFill);
  box_fill_->setGeometry(463, 14, 303, 75);
  box_fill_->setItemIndex(int(defaults.box_fill));
  box_color_ = Named(new controls::ColorBox(this), names::kBoxColor);
  box_color_->setGeometry(529, 31, 217, 22);
  box_color_->setAccessibleName(tr("指定色"));  // it lies beside that choice
  // The colour box is a sibling of the group, not its child, and lies within the group's
  // rectangle; it has to be stacked above the group to be seen and clicked.
  box_color_->raise();

  buildFilterGroup()->setGeometry(16, 95, 385, 130);

  filter_method_ = Named(new controls::RadioGroup(tr("リサイズメソッド"), FilterNames(), 1, this),
                         names::kFilterMethod);
  filter_method_->setGeometry(407, 95, 104, 130);
  filter_method_->setItemIndex(defaults.filter_index);

  result_log_ = new ResultLogBox(this);
  result_log_->setGeometry(517, 95, 249, 130);
}

// Builds the group with its children in the group's own coordinates and returns it for the
// constructor to place.
QWidget* ResizeSettingsPanel::buildSizeGroup() {
  auto* group = Named(new QGroupBox(tr("リサイズ"), this), names::kSizeGroup);
  size_list_ = Named(new QComboBox(group), names::kSizeList);
  size_list_->setFont(platform::DesignFont("MS UI Gothic", 11));
  size_list_->setGeometry(10, 18, 231, 21);
  size_tool_button_ = Named(new QToolButton(group), names::kSizeToolButton);
  size_tool_button_->setCheckable(true);
  size_tool_button_->setIcon(DesignGlyph("glyph_size_adv.png"));
  size_tool_button_->setGeometry(10, 43, 22, 22);
  size_tool_button_->setCursor(Qt::PointingHandCursor);
  size_tool_button_->setAccessibleName(tr("サイズの詳細設定"));
  width_edit_ = Named(new controls::SpinEdit(group), names::kWidthEdit);
  width_edit_->setGeometry(37, 43, 63, 22);
  width_edit_->setAccessibleName(tr("幅"));
  swap_size_label_ = Named(new QLabel("×", group), names::kSwapSizeLabel);
  swap_size_label_->setFont(TahomaFont(16));
  swap_size_label_->move(106, 43);
  swap_size_label_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so eventFilter() provides both the swap and the hover look.
  swap_size_label_->installEventFilter(this);
  height_edit_ = Named(new controls::SpinEdit(group), names::kHeightEdit);
  height_edit_->setGeometry(124, 43, 63, 22);
  height_edit_->setAccessibleName(tr("高さ"));
  Named(new QLabel(tr("にリサイズ"), group), names::kResizeToLabel)->move(193, 51);

  // activated reports choices by the user, including the same entry chosen again, and not
  // setCurrentIndex(). Code that selects an entry must therefore apply it itself, as
  // selectSizeEntry() does.
  connect(size_list_, qOverload<int>(&QComboBox::activated), this,
          [this] { Guarded(this, [this] { applySelectedSize(); }); });
  connect(size_tool_button_, &QToolButton::clicked, this, &ResizeSettingsPanel::sizeToolToggled);
  for (controls::SpinEdit* edit : {width_edit_, height_edit_}) {
    // `edit` is captured by value, as the loop variable is gone when the signal comes. The empty
    // box is dealt with before the panel's own signal goes out, so that receivers read the settled
    // state.
    connect(edit, &controls::SpinEdit::edited, this, [this, edit] {
      emptySizeBoxStaysEmpty(edit);
      emit destinationSizeEdited();
    });
  }
  return group;
}

// The order of creation matters in places: each slider takes its accessible name from the text of
// its check box, which must exist by then.
QWidget* ResizeSettingsPanel::buildFilterGroup() {
  const core::ResizeSettings defaults;
  auto* group =
      Named(new QGroupBox(tr("リサイズオプション (フィルタ)"), this), names::kFilterGroup);
  warp_check_ = Named(new QCheckBox(tr("ワープシャープ"), group), names::kWarpCheck);
  warp_check_->setGeometry(17, 16, 85, 17);
  warp_check_->setChecked(defaults.warp_on);
  warp_boost_ = Named(new QToolButton(group), names::kWarpBoost);
  warp_boost_->setText(tr("強さ2倍"));
  warp_boost_->setCheckable(true);
  warp_boost_->setChecked(defaults.warp_boost);
  warp_boost_->setGeometry(106, 15, 81, 20);
  // A strength slider from 1 to 7 with "weak" and "strong" at its ends, named after the filter
  // whose strength it sets.
  auto level_slider = [&](const char* name, int y, int position, const char* weak_name,
                          const char* strong_name, const QString& filter) {
    auto* slider = Named(new QSlider(Qt::Horizontal, group), name);
    slider->setAccessibleName(filter);
    slider->setRange(1, 7);
    // Qt's default page step of 10 would jump from one end of this range to the other.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setValue(position);
    slider->setGeometry(32, y, 137, 26);
    Named(new QLabel(tr("弱"), group), weak_name)->move(17, y + 8);
    Named(new QLabel(tr("強"), group), strong_name)->move(175, y + 8);
    return slider;
  };
  warp_level_ = level_slider(names::kWarpLevel, 39, defaults.warp_level, names::kWarpWeakLabel,
                             names::kWarpStrongLabel, warp_check_->text());
  sharp_check_ = Named(new QCheckBox(tr("シャープ"), group), names::kSharpCheck);
  sharp_check_->setGeometry(17, 72, 97, 17);
  sharp_check_->setChecked(defaults.sharp_on);
  sharp_level_ = level_slider(names::kSharpLevel, 95, defaults.sharp_level, names::kSharpWeakLabel,
                              names::kSharpStrongLabel, sharp_check_->text());

  filter_presets_ = Named(new controls::ChoiceList(group), names::kFilterPresets);
  filter_presets_->setGeometry(200, 16, 81, 105);
  filter_presets_->setAccessibleName(tr("フィルタプリセット"));
  // The signal carries the section name stored in the item, not the display name that the list
  // shows.
  connect(filter_presets_, &controls::ChoiceList::itemChosen, this, [this](int row) {
    emit filterPresetChosen(filter_presets_->item(row)->data(Qt::UserRole).toString());
  });

  filter_limit_ = Named(new QToolButton(group), names::kFilterLimit);
  filter_limit_->setCheckable(true);
  filter_limit_->setChecked(defaults.only_when_enlarging);
  filter_limit_->setText(tr("拡大時のみ"));
  filter_limit_->setIcon(DesignGlyph("glyph_filter_limit.png"));
  filter_limit_->setIconSize(QSize(24, 33));
  filter_limit_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  filter_limit_->setGeometry(287, 16, 88, 105);
  filter_limit_->setStatusTip(tr("拡大時のみフィルタを適用します"));
  return group;
}

// Collects the settings from the controls at each call; the panel holds no second copy that could
// fall out of step. A new setting with a control needs a line here as well as its starting value
// in the constructor or a build function.
core::ResizeSettings ResizeSettingsPanel::settings() const {
  core::ResizeSettings s;
  s.dest_width = width_edit_->readValue();
  s.dest_height = height_edit_->readValue();
  s.filter_index = filter_method_->itemIndex();
  s.size_mode = core::SizeMode(size_mode_->itemIndex());
  s.box_fill = core::BoxFill(box_fill_->itemIndex());
  s.box_color = box_color_->selectedColor();
  s.warp_on = warp_check_->isChecked();
  s.warp_level = warp_level_->value();
  s.warp_boost = warp_boost_->isChecked();
  s.sharp_on = sharp_check_->isChecked();
  s.sharp_level = sharp_level_->value();
  s.only_when_enlarging = filter_limit_->isChecked();
  return s;
}

// An entry without a size gets an invalid QVariant as its data. applySelectedSize() takes that as
// the sign to use the source picture's size.
void ResizeSettingsPanel::setSizeEntries(const std::vector<settings::SizePresetEntry>& entries) {
  size_list_->clear();
  // The list's last entry comes from the settings layer, which has no
  // translations: its name is shown in the window's language here. A line of
  // resize.ini by the same name means the same thing and reads the same.
  const QString original_name = QString::fromUtf8(settings::kOriginalSizeLine).section('=', 0, 0);
  for (const auto& e : entries) {
    QString text = QString::fromStdString(e.text);
    // Both conditions count: an entry that has the same name but carries a size keeps its own
    // text.
    if (!e.has_size && text == original_name) text = tr("原寸");
    size_list_->addItem(text, e.has_size ? QVariant::fromValue<uint>(e.packed_size) : QVariant());
  }
  // A combo box selects its first item when it is filled from empty. The index is reset so that
  // the list does not show an entry that was never applied.
  size_list_->setCurrentIndex(-1);
}

// The list's activated signal does not come for a change by code, so the size is applied here. An
// index of -1 clears the selection and leaves the size boxes as they are.
void ResizeSettingsPanel::selectSizeEntry(int index) {
  size_list_->setCurrentIndex(index);
  applySelectedSize();
}

void ResizeSettingsPanel::applySelectedSize() {
  const int index = size_list_->currentIndex();
  if (index < 0) return;
  const QVariant size = size_list_->itemData(index);
  // The data's validity decides, not the entry's text, so a translated name makes no difference.
  if (size.isValid()) {
    const std::uint32_t packed = size.toUInt();
    setDestinationSize(settings::PackedWidth(packed), settings::PackedHeight(packed));
  } else {
    // Asked at the moment of the choice, so the result follows the picture loaded then. A picture
    // loaded later does not change the boxes by itself.
    const QSize source = source_size_();
    setDestinationSize(source.width(), source.height());
  }
}

void ResizeSettingsPanel::setFilterPresetNames(const std::vector<std::string>& names) {
  filter_presets_->clear();
  // Listed under their display names; chosen by the section name the file and the stored
  // settings know them by.
  for (const auto& name : names) {
    // Giving the list as parent both appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(
        QString::fromStdString(settings::FilterPresetDisplayName(name)), filter_presets_);
    item->setData(Qt::UserRole, QString::fromStdString(name));
  }
}

// The preset is applied to a fresh default ResizeSettings, so a filter value that it leaves alone
// reaches the controls as the default, not as the user's last setting. Just the two switches, the
// boost and the two levels are copied; sizes, size mode, method and the enlarging limit stay as
// they were.
void ResizeSettingsPanel::applyFilterPreset(const settings::FilterPreset& preset) {
  core::ResizeSettings filters;
  settings::ApplyFilterPreset(preset, filters);
  warp_check_->setChecked(filters.warp_on);
  sharp_check_->setChecked(filters.sharp_on);
  warp_boost_->setChecked(filters.warp_boost);
  // The slider pulls a level outside 1 to 7 to the nearer end.
  warp_level_->setValue(filters.warp_level);
  sharp_level_->setValue(filters.sharp_level);
}

QSize ResizeSettingsPanel::destinationSize() const {
  return QSize(width_edit_->readValue(), height_edit_->readValue());
}

void ResizeSettingsPanel::setDestinationSize(int width, int height) {
  width_edit_->setClampedValue(width);
  height_edit_->setClampedValue(height);
}

// Both values are read before either is written; otherwise 640 x 480 would end with the same
// number in both boxes instead of 480 x 640.
void ResizeSettingsPanel::swapWidthAndHeight() {
  const QSize old = destinationSize();
  setDestinationSize(old.height(), old.width());
}

void ResizeSettingsPanel::setBoxColor(core::Color color) { box_color_->setSelectedColor(color); }

// Replaces the shorter caption that buildFilterGroup() gave the button.
void ResizeSettingsPanel::showStartUpCaptions() {
  filter_limit_->setText(tr("拡大・原寸のみ\r\nフィルタをかける"));
  // The caption breaks where the button is narrow; a reader says it as one phrase.
  filter_limit_->setAccessibleName(tr("拡大・原寸のみフィルタをかける"));
}

void ResizeSettingsPanel::emptySizeBoxStaysEmpty(controls::SpinEdit* edit) {
  // The box's own reset raises change notifications too; they are ignored.
  if (edit->isResetting()) return;
  controls::ClearEmptySpin(edit);
}

// Hovering over the swap label underlines it and turns it blue, and leaving undoes both. These
// events are passed on, while a mouse release swaps the sizes and is consumed.
bool ResizeSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == swap_size_label_) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      const bool hover = event->type() == QEvent::Enter;
      QFont font = swap_size_label_->font();
      font.setUnderline(hover);
      swap_size_label_->setFont(font);
      QPalette palette = swap_size_label_->palette();
      // On leaving, the colour is taken from the application's palette rather than from a
      // remembered value, so it fits the palette in force at that time.
      palette.setColor(
          QPalette::WindowText,
          hover ? QColor(Qt::blue) : QApplication::palette().color(QPalette::WindowText));
      swap_size_label_->setPalette(palette);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The button is not checked, so a release of whichever mouse button swaps the sizes.
      swapWidthAndHeight();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvane::ui
