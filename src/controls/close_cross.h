// CloseCross: the close button of the size tool, a cross drawn by us (the
// symbol font that draws it on the original desktop does not exist here),
// red while the pointer is over it.
#pragma once

#include <QAbstractButton>

namespace orvane::controls {

class CloseCross : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CloseCross(QWidget* parent = nullptr);
  // True while the pointer is over the cross.
  bool isHot() const { return hot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hot_ = false;
};

}  // namespace orvane::controls
