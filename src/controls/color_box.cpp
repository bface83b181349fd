// The colour list and its custom entry.
#include "color_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "accessible_interfaces.h"
#include "system_colors.h"

namespace orvane::controls {
namespace {

// Fills a combo box with named colours, each row holding its colour value as item data, and keeps
// the first row for a colour of the user's own. Selecting by value looks through the named rows
// and falls back to the custom row. Choosing the custom row by hand opens the colour dialog, whose
// answer goes through that same selection.
struct NamedColor {
  const char* name;
  core::Color color;
};

// Standard and extended colours, then system colours, in the order users of
// the classic colour box know.
const NamedColor kColors[] = {
    {"Black", core::kBlack},
    {"Maroon", core::kMaroon},
    {"Green", core::kGreen},
    {"Olive", core::kOlive},
    {"Navy", core::kNavy},
    {"Purple", core::kPurple},
    {"Teal", core::kTeal},
    {"Gray", core::kGray},
    {"Silver", core::kSilver},
    {"Red", core::kRed},
    {"Lime", core::kLime},
    {"Yellow", core::kYellow},
    {"Blue", core::kBlue},
    {"Fuchsia", core::kFuchsia},
    {"Aqua", core::kAqua},
    {"White", core::kWhite},
    {"Money Green", core::RGB(192, 220, 192)},
    {"Sky Blue", core::RGB(166, 202, 240)},
    {"Cream", core::RGB(255, 251, 240)},
    {"Med Gray", core::RGB(160, 160, 164)},
    {"Scroll Bar", core::kSysScrollBar},
    {"Background", core::kSysBackground},
    {"Active Caption", core::kSysActiveCaption},
    {"Inactive Caption", core::kSysInactiveCaption},
    {"Menu", core::kSysMenu},
    {"Window", core::kSysWindow},
    {"Window Frame", core::kSysWindowFrame},
    {"Menu Text", core::kSysMenuText},
    {"Window Text", core::kSysWindowText},
    {"Caption Text", core::kSysCaptionText},
    {"Active Border", core::kSysActiveBorder},
    {"Inactive Border", core::kSysInactiveBorder},
    {"App Work Space", core::kSysAppWorkSpace},
    {"Highlight", core::kSysHighlight},
    {"Highlight Text", core::kSysHighlightText},
    {"Button Face", core::kSysBtnFace},
    {"Button Shadow", core::kSysBtnShadow},
    {"Gray Text", core::kSysGrayText},
    {"Button Text", core::kSysBtnText},
    {"Inactive Caption Text", core::kSysInactiveCaptionText},
    {"Button Highlight", core::kSysBtnHighlight},
    {"3D Dark Shadow", core::kSys3DDkShadow},
    {"3D Light", core::kSys3DLight},
    {"Info Text", core::kSysInfoText},
    {"Info Background", core::kSysInfoBk},
    {"Hot Light", core::kSysHotLight},
    {"Gradient Active Caption", core::kSysGradientActiveCaption},
    {"Gradient Inactive Caption", core::kSysGradientInactiveCaption},
    {"Menu Highlight", core::kSysMenuHighlight},
    {"Menu Bar", core::kSysMenuBar},
};

}  // namespace

QIcon ColorSwatch(core::Color color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // drawRect with a one pixel pen covers one pixel more than the width it is given, so size - 1
  // keeps the frame inside: 16 draws pixels 0 to 15.
  painter.drawRect(0, 0, size - 1, size - 1);
  return QIcon(pixmap);
}

ColorBox::ColorBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // Must be added first: setSelectedColor starts its search at row 1 to leave this one out.
  addItem(ColorSwatch(custom_color_), tr("カスタム..."), QVariant::fromValue<uint>(custom_color_));
  for (const auto& c : kColors) {
    addItem(ColorSwatch(c.color), QString::fromLatin1(c.name), QVariant::fromValue<uint>(c.color));
  }
  setSelectedColor(core::kBlack);
  // Qt emits activated only when the user picks a row, so setSelectedColor never opens the dialog.
  connect(this, qOverload<int>(&QComboBox::activated), this, &ColorBox::chooseCustomColor);
  InstallAccessibleInterfaces();
}

core::Color ColorBox::selectedColor() const {
  const int index = currentIndex();
  // With no current row the answer is black, the same colour the constructor selects.
  if (index < 0) return core::kBlack;
  return core::Color(itemData(index).toUInt());
}

// The first named row with an equal value wins: RGB(192, 220, 192) selects Money Green and leaves
// the custom colour alone.
void ColorBox::setSelectedColor(core::Color color) {
  for (int i = 1; i < count(); ++i) {
    if (core::Color(itemData(i).toUInt()) == color) {
      setCurrentIndex(i);
      return;
    }
  }
  // The row gets its new colour before it is made current, so a slot told of the change already
  // reads the right value.
  setCustomColor(color);
  setCurrentIndex(kCustomIndex);
}

// Keeps the member, the row's data and its swatch in step; it does not select the row.
void ColorBox::setCustomColor(core::Color color) {
  custom_color_ = color;
  setItemData(kCustomIndex, QVariant::fromValue<uint>(color));
  setItemIcon(kCustomIndex, ColorSwatch(color));
}

void ColorBox::chooseCustomColor(int index) {
  if (index != kCustomIndex) return;
  const QColor chosen = QColorDialog::getColor(ToQColor(custom_color_), this);
  // A cancelled dialog gives an invalid colour; the custom row then stays current with its former
  // colour.
  if (!chosen.isValid()) return;
  // A colour that has a name moves the selection to its named row.
  setSelectedColor(FromQColor(chosen));
}

}  // namespace orvane::controls
