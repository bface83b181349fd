/*
 * Builds Qt's own file dialog with a picture preview and an auto-orient checkbox beside the file
 * list. Highlighting a file or toggling the box reloads the preview through the program's picture
 * reader. The box shares its state with the caller's action, which therefore must outlive the
 * dialog.
 */
#include "open_picture_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <exception>

#include "controls/image_view.h"
#include "io/picture_io.h"
#include "object_names.h"

namespace orvane::ui {

OpenPictureDialog::OpenPictureDialog(QAction* auto_orient, QWidget* parent)
    : QFileDialog(parent, tr("イメージを開く")), auto_orient_(auto_orient) {
  QStringList patterns;
  QStringList filters;
  for (const std::string& ext : io::ReadableExtensions()) {
    const QString e = QString::fromStdString(ext);
    patterns << "*." + e;
    filters << QString("%1 (*.%2)").arg(e.toUpper(), e);
  }
  // Goes first because the dialog starts on its first filter; with readers for png and bmp it
  // would list "*.png *.bmp".
  filters.prepend(tr("すべての画像 (%1)").arg(patterns.join(' ')));
  setFileMode(QFileDialog::ExistingFile);
  setNameFilters(filters);
  // Only Qt's own dialog has the grid layout extended below.
  setOption(QFileDialog::DontUseNativeDialog);

  preview_ = new QLabel(this);
  preview_->setObjectName(names::kOpenPreview);
  preview_->setFixedSize(160, 160);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFrameShape(QFrame::StyledPanel);
  upright_ = new QCheckBox(auto_orient_->text(), this);
  upright_->setChecked(auto_orient_->isChecked());
  // Takes effect at once, so cancelling the dialog does not undo it.
  connect(upright_, &QCheckBox::toggled, auto_orient_, &QAction::setChecked);
  connect(upright_, &QCheckBox::toggled, this, [this] { showPreview(selectedFiles().value(0)); });
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int column = grid->columnCount();
    // In a grid of four rows the preview spans rows 1 and 2, and the checkbox takes row 3.
    grid->addWidget(preview_, 1, column, grid->rowCount() - 2, 1);
    grid->addWidget(upright_, grid->rowCount() - 1, column);
  }
  connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::showPreview);
}

void OpenPictureDialog::startNextTo(const QString& last_picture) {
  // Set in every case: left alone, the dialog would open wherever any file
  // dialog of this program was last, a save's folder as well.
  const QFileInfo last(last_picture);
  // Only the folder must still exist; the picture itself may be gone.
  if (!last_picture.isEmpty() && last.absoluteDir().exists()) {
    setDirectory(last.absoluteDir());
  } else {
    setDirectory(QDir::current());
  }
}

void OpenPictureDialog::showPreview(const QString& file) {
  // The picture as a load would give it, through the same readers and
  // limits; anything that would not load shows nothing.
  QImage image;
  try {
    io::LoadOptions options;
    options.auto_orient = upright_->isChecked();
    options.max_pixels = kPreviewMaxPixels;
    image = controls::BitmapToImage(io::LoadPicture(file.toStdString(), options).image);
  } catch (const std::exception&) {
  }
  // A null image clears the previous preview. Others fill the square, small ones enlarged:
  // 4000x3000 becomes 160x120.
  preview_->setPixmap(image.isNull()
                          ? QPixmap()
                          : QPixmap::fromImage(image.scaled(preview_->size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation)));
}

}  // namespace orvane::ui
