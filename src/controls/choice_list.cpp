// A click or a selection key is a choice; nothing else is.
#include "choice_list.h"

#include <QKeyEvent>

namespace orvane::controls {

ChoiceList::ChoiceList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit itemChosen(row(item)); });
}

void ChoiceList::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  const int after = currentRow();
  if (after >= 0 && after != before) emit itemChosen(after);
}

}  // namespace orvane::controls
