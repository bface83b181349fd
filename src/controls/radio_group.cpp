// Radio groups in columns.
#include "radio_group.h"

#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace orvane::controls {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setHorizontalSpacing(8);
  layout->setVerticalSpacing(0);
  const int per_column = (int(items.size()) + columns - 1) / std::max(columns, 1);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button, i % per_column, i / per_column);
  }
  connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
  connect(buttons_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) makeCheckedTheTabStop();
  });
}

void RadioGroup::makeCheckedTheTabStop() {
  // Qt moves the group's one Tab stop only when the focus moves between its
  // buttons; a button the program checks (the start-up settings, a preset)
  // would leave Tab landing on another, unchecked one.
  QAbstractButton* checked = buttons_->checkedButton();
  if (!checked) return;
  for (QAbstractButton* button : buttons_->buttons()) {
    const Qt::FocusPolicy policy = button->focusPolicy();
    button->setFocusPolicy(button == checked ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                             : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

void RadioGroup::setItemIndex(int index) {
  if (QAbstractButton* b = buttons_->button(index)) b->setChecked(true);
}

}  // namespace orvane::controls
