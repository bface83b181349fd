// RadioGroup: a titled group of radio buttons arranged in columns, filled
// column by column, whose value is the index of the checked item.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace orvane::controls {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns,
             QWidget* parent = nullptr);

  // The checked item's index; -1 when none is checked.
  int itemIndex() const { return buttons_->checkedId(); }
  // Checks item `index`; an index outside the items changes nothing.
  void setItemIndex(int index);
  QAbstractButton* item(int index) const { return buttons_->button(index); }
  int count() const { return int(buttons_->buttons().size()); }

 signals:
  void itemClicked(int index);

 private:
  // Tab and Shift+Tab enter the group at its checked button.
  void makeCheckedTheTabStop();

  QButtonGroup* buttons_;
};

}  // namespace orvane::controls
