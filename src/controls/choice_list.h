// ChoiceList: a list box that reports a choice only when the user makes one:
// a click on an item, or a key that moves the selection. The row that Qt
// makes current when the list merely gains the focus (Tab into it) is no
// choice, so a preset is never applied by passing through the list.
#pragma once

#include <QListWidget>

namespace orvane::controls {

class ChoiceList : public QListWidget {
  Q_OBJECT

 public:
  explicit ChoiceList(QWidget* parent = nullptr);

 signals:
  // The user chose the item in `row`.
  void itemChosen(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orvane::controls
