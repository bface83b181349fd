// Radio groups in columns.
#include "radio_group.h"

#include <QGridLayout>
#include <QRadioButton>

namespace orvane::ui {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), FButtons(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setHorizontalSpacing(8);
  layout->setVerticalSpacing(0);
  // Rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so items 0 to 2 fill the first
  // column and 3 and 4 the second.
  const int per_column = (int(items.size()) + columns - 1) / std::max(columns, 1);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // The button's id is its item index, which ItemIndex() and Clicked() report.
    FButtons->addButton(button, i);
    layout->addWidget(button, i % per_column, i / per_column);
  }
  connect(FButtons, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

// An index without a button changes nothing. Clicked() stays silent, as idClicked comes from
// clicks alone.
void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = FButtons->button(index)) b->setChecked(true);
}

}  // namespace orvane::ui
