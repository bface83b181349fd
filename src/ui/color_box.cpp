// The colour list and its custom entry.
#include "color_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "controls/system_colors.h"

namespace orvane::ui {
namespace {

// The name is shown as it stands, without tr(), and the colour becomes the entry's item data.
struct NamedColor {
  const char* name;
  core::TColor color;
};

// Standard and extended colours, then system colours, in the order users of
// the classic colour box know.
const NamedColor kColors[] = {
    {"Black", core::clBlack},
    {"Maroon", core::clMaroon},
    {"Green", core::clGreen},
    {"Olive", core::clOlive},
    {"Navy", core::clNavy},
    {"Purple", core::clPurple},
    {"Teal", core::clTeal},
    {"Gray", core::clGray},
    {"Silver", core::clSilver},
    {"Red", core::clRed},
    {"Lime", core::clLime},
    {"Yellow", core::clYellow},
    {"Blue", core::clBlue},
    {"Fuchsia", core::clFuchsia},
    {"Aqua", core::clAqua},
    {"White", core::clWhite},
    {"Money Green", core::RGB(192, 220, 192)},
    {"Sky Blue", core::RGB(166, 202, 240)},
    {"Cream", core::RGB(255, 251, 240)},
    {"Med Gray", core::RGB(160, 160, 164)},
    {"Scroll Bar", core::clScrollBar},
    {"Background", core::clBackground},
    {"Active Caption", core::clActiveCaption},
    {"Inactive Caption", core::clInactiveCaption},
    {"Menu", core::clMenu},
    {"Window", core::clWindow},
    {"Window Frame", core::clWindowFrame},
    {"Menu Text", core::clMenuText},
    {"Window Text", core::clWindowText},
    {"Caption Text", core::clCaptionText},
    {"Active Border", core::clActiveBorder},
    {"Inactive Border", core::clInactiveBorder},
    {"App Work Space", core::clAppWorkSpace},
    {"Highlight", core::clHighlight},
    {"Highlight Text", core::clHighlightText},
    {"Button Face", core::clBtnFace},
    {"Button Shadow", core::clBtnShadow},
    {"Gray Text", core::clGrayText},
    {"Button Text", core::clBtnText},
    {"Inactive Caption Text", core::clInactiveCaptionText},
    {"Button Highlight", core::clBtnHighlight},
    {"3D Dark Shadow", core::cl3DDkShadow},
    {"3D Light", core::cl3DLight},
    {"Info Text", core::clInfoText},
    {"Info Background", core::clInfoBk},
    {"Hot Light", core::clHotLight},
    {"Gradient Active Caption", core::clGradientActiveCaption},
    {"Gradient Inactive Caption", core::clGradientInactiveCaption},
    {"Menu Highlight", core::clMenuHighlight},
    {"Menu Bar", core::clMenuBar},
};

}  // namespace

QIcon ColorSwatch(core::TColor color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(controls::ToQColor(color));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // A one-pixel outline covers one pixel more than the width and height given, so size - 1 keeps
  // the right and bottom edges inside: for size 16 it runs from 0 to 15.
  painter.drawRect(0, 0, size - 1, size - 1);
  return QIcon(pixmap);
}

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // The custom entry goes in first, because SetSelected starts its search for listed colours at
  // index 1.
  addItem(ColorSwatch(FCustomColor), tr("Custom..."), QVariant::fromValue<uint>(FCustomColor));
  for (const auto& c : kColors) {
    // These swatches are painted once, with the colours ToQColor gives at this moment;
    // SetCustomColor repaints only the custom entry's.
    addItem(ColorSwatch(c.color), QString::fromLatin1(c.name), QVariant::fromValue<uint>(c.color));
  }
  SetSelected(core::clBlack);
  // Qt sends activated only for a choice the user makes, so setCurrentIndex calls from code do not
  // open the colour dialog. It is also sent when the current entry is chosen again, which lets the
  // user reopen the dialog from the custom entry.
  connect(this, qOverload<int>(&QComboBox::activated), this, &TColorBox::OnActivated);
}

core::TColor TColorBox::Selected() const {
  const int index = currentIndex();
  // A combo box without a current entry has index -1; black is also what the constructor selects.
  if (index < 0) return core::clBlack;
  return core::TColor(itemData(index).toUInt());
}

void TColorBox::SetSelected(core::TColor color) {
  for (int i = 1; i < count(); ++i) {
    // Compares the stored values, not the colours on screen: a system colour that happens to look
    // white does not select "White".
    if (core::TColor(itemData(i).toUInt()) == color) {
      setCurrentIndex(i);
      return;
    }
  }
  // The entry gets its new colour before it becomes current, so code that reacts to the index
  // change already reads the new one from Selected().
  SetCustomColor(color);
  setCurrentIndex(kCustomIndex);
}

// The custom colour is held three times: the field starts the dialog, the item data answers
// Selected() and the icon shows it. They must change together.
void TColorBox::SetCustomColor(core::TColor color) {
  FCustomColor = color;
  setItemData(kCustomIndex, QVariant::fromValue<uint>(color));
  setItemIcon(kCustomIndex, ColorSwatch(color));
}

void TColorBox::OnActivated(int index) {
  if (index != kCustomIndex) return;
  const QColor chosen = QColorDialog::getColor(controls::ToQColor(FCustomColor), this);
  // An invalid colour means the dialog was cancelled. The custom entry stays current with its
  // earlier colour.
  if (!chosen.isValid()) return;
  // Going through SetSelected means that a picked colour equal to a listed one selects that entry
  // and leaves the custom colour as it was.
  SetSelected(controls::FromQColor(chosen));
}

}  // namespace orvane::ui
