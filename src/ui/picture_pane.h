// PicturePane: one of the window's two picture views, the source or the
// result: a bold title bar, a scroll box with the picture, and a picture
// button below. Dragging the picture pans it; a double-click picks the
// colour under the last press. The source pane also takes dropped files and
// shows a placeholder until the first load.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>

#include "core/color.h"
#include "core/picture.h"

class QLabel;
class QScrollArea;

namespace orvane::controls {
class ImageView;
class PictureButton;
}  // namespace orvane::controls

namespace orvane::ui {

class PicturePane : public QFrame {
  Q_OBJECT

 public:
  // The design's names of the pane's parts, which become their object names.
  struct PartNames {
    const char* pane;
    const char* title;
    const char* scroll_box;
    const char* view;
    const char* button;
  };

  PicturePane(const QString& title, const QImage& button_picture, const PartNames& names,
              QWidget* parent = nullptr);

  // The picture shown, as loaded; empty until one is set.
  const core::Picture& picture() const { return picture_; }
  // Shows `picture`; the view takes its size.
  void setPicture(core::Picture picture);
  // Shows nothing at the given size (the design size, or 1 x 1 at start-up).
  void showEmpty(int width, int height);
  // The view's size, which is the picture's once one is shown.
  QSize viewSize() const;

  // A picture centred over the empty view until hidePlaceholder().
  void setPlaceholder(const QImage& picture, const char* object_name);
  void hidePlaceholder();
  // Files dropped on the view are reported by fileDropped (the first one).
  void acceptFileDrops();
  bool acceptsFileDrops() const;

  QLabel* titleBar() const { return title_; }
  QScrollArea* scrollBox() const { return scroll_box_; }
  controls::ImageView* view() const { return view_; }
  controls::PictureButton* button() const { return button_; }

 signals:
  // A double-click picked this colour of the picture.
  void colorPicked(core::Color color);
  // A local file was dropped on the view.
  void fileDropped(const QString& path);
  // The picture button was clicked.
  void buttonClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startPan(QPoint at);
  void pan(QPoint to);
  void pickColor();

  core::Picture picture_;
  QLabel* title_;
  QScrollArea* scroll_box_;
  controls::ImageView* view_;
  controls::PictureButton* button_;
  QLabel* placeholder_ = nullptr;
  // Panning: the picture point grabbed by the last press stays under the
  // pointer while the button is held; the same point is where a double-click
  // picks its colour.
  bool dragging_ = false;
  QPoint anchor_;
};

}  // namespace orvane::ui
