// The open dialog: the readable formats, a preview of the highlighted file
// as it would load, and the choice to turn photographs upright.
#pragma once

#include <QFileDialog>

class QAction;
class QCheckBox;
class QLabel;

namespace orvane::ui {

class OpenPictureDialog : public QFileDialog {
  Q_OBJECT

 public:
  // The largest picture the preview decodes: a big photograph, far below
  // what a load accepts, so that highlighting a file never costs more than
  // a few hundred megabytes. Larger pictures show no preview.
  static constexpr long long kPreviewMaxPixels = 64LL << 20;

  // `auto_orient` is the window's setting; the dialog's check box shows and
  // changes it.
  OpenPictureDialog(QAction* auto_orient, QWidget* parent);

  QLabel* preview() const { return preview_; }

  // Starts in the folder of `last_picture` (the picture the window shows,
  // empty before any), as the next picture is most often its neighbour;
  // else, or when that folder is gone, in the current folder.
  void startNextTo(const QString& last_picture);

 private:
  void showPreview(const QString& file);

  QAction* auto_orient_;
  QLabel* preview_;
  QCheckBox* upright_;
};

}  // namespace orvane::ui
