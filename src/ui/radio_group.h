// TRadioGroup: a titled group of radio buttons arranged in columns, filled
// column by column, whose value is the index of the checked item.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace orvane::ui {

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, int columns,
              QWidget* parent = nullptr);

  int ItemIndex() const { return FButtons->checkedId(); }
  void SetItemIndex(int index);
  QAbstractButton* Item(int index) const { return FButtons->button(index); }
  int Count() const { return int(FButtons->buttons().size()); }

 signals:
  void Clicked(int index);

 private:
  QButtonGroup* FButtons;
};

}  // namespace orvane::ui
