// ResultExport: the ways a result leaves the program — the save dialog and
// the drag of a temporary PNG file out of the window. Both write through
// io::SaveImageByExtension, so the file name's extension picks the format.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/bitmap.h"

class QDrag;
class QTemporaryDir;
class QWidget;

namespace orvane::ui {

class ResultExport : public QObject {
  Q_OBJECT

 public:
  // Runs a drag until it ends; the default is the window system's drag loop
  // (copy only). Tests give their own, which sees the drag while its file
  // exists.
  using DragLoop = std::function<void(QDrag*)>;

  explicit ResultExport(QWidget* window, DragLoop drag_loop = {});
  ~ResultExport() override;

  // The save dialog's five file types, PNG first.
  static QStringList saveDialogFilters();
  // The folder under which each drag-out makes its own private folder: the
  // session's runtime folder, else the user's cache folder.
  static QString dragOutBase();
  // The file the last drag-out offered (empty before any); it stays until
  // the next drag-out or until this object goes.
  QString dragOutPath() const;

  // Writes the result by the name's extension; false (nothing written) when
  // there is no result yet. Throws the writer's errors.
  bool save(const core::Bitmap& result, const QString& path);
  // Asks for a file name, suggesting one from the source's in the source's
  // folder, and saves there. A name typed without an extension gets the
  // chosen file type's. Without a result it says so instead. What was
  // written, or why nothing was, is reported through statusMessage; a failed
  // write also throws the writer's error.
  void saveWithDialog(const core::Bitmap& result, const QString& source_path);
  // Writes the result as a PNG file, named as suggested for the source, in a
  // new folder only the user can enter, and offers it in a drag from
  // `drag_source`. The previous drag's folder is removed then; this one
  // stays, because a drop target may read the file after the button is
  // released. Without a result nothing happens. Throws the writer's errors
  // (no drag starts then).
  void dragOut(const core::Bitmap& result, const QString& source_path, QObject* drag_source);

  // The extension a save dialog's file type stands for (".png" for
  // "PNG イメージ (*.png)").
  static QString filterExtension(const QString& filter);

 signals:
  // A line for the status bar about what a save did.
  void statusMessage(const QString& text);

 private:
  QWidget* window_;
  DragLoop drag_loop_;
  std::unique_ptr<QTemporaryDir> drag_folder_;
  QString drag_path_;
};

}  // namespace orvane::ui
