// A rectangle shape control: a filled face with a one-pixel pen on its outer edge.
#pragma once

#include <QColor>
#include <QWidget>

namespace orvane::waitwindow {

class TShape : public QWidget {
 public:
  explicit TShape(QWidget* parent = nullptr);

  void SetBrushColor(const QColor& color);
  QColor BrushColor() const { return FBrushColor; }
  void SetPenColor(const QColor& color);
  QColor PenColor() const { return FPenColor; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FBrushColor = Qt::white;
  QColor FPenColor = Qt::black;
};

}  // namespace orvane::waitwindow
