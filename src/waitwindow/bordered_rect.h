// BorderedRect: a plain rectangle filled with one colour and framed by a one-pixel line of
// another on its outermost pixels. The wait window uses it as its face, which is what gives the
// borderless window its edge.
#pragma once

#include <QColor>
#include <QWidget>

namespace orvane::waitwindow {

class BorderedRect : public QWidget {
  Q_OBJECT

 public:
  explicit BorderedRect(QWidget* parent = nullptr);

  // The colour inside the border. Default white.
  QColor fillColor() const { return fill_color_; }
  void setFillColor(const QColor& color);

  // The colour of the one-pixel border. Default black.
  QColor borderColor() const { return border_color_; }
  void setBorderColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_color_ = Qt::white;
  QColor border_color_ = Qt::black;
};

}  // namespace orvane::waitwindow
