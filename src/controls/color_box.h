// ColorBox: a drop-down of colours with their readable names — a custom
// entry first, then the standard, extended and system colours. A colour that
// is not in the list becomes the custom entry's colour. Picking the custom
// entry opens a colour dialog; custom colours chosen are kept in the dialog.
#pragma once

#include <QComboBox>

#include "core/color.h"

namespace orvane::controls {

class ColorBox : public QComboBox {
  Q_OBJECT

 public:
  // Black selected.
  explicit ColorBox(QWidget* parent = nullptr);

  // The selected colour (system colours stay symbolic; the job resolves them).
  core::Color selectedColor() const;
  // Selects the colour's entry, or makes it the custom entry's colour.
  void setSelectedColor(core::Color color);
  // Index of the custom entry.
  static constexpr int kCustomIndex = 0;

 private:
  void setCustomColor(core::Color color);
  void chooseCustomColor(int index);

  core::Color custom_color_ = core::kBlack;
};

// A swatch icon for a colour, system colours resolved.
QIcon ColorSwatch(core::Color color, int size = 12);

}  // namespace orvane::controls
