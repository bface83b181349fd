// Saving by dialog and the drag-out of a temporary file.
#include "result_export.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <stdexcept>

#include "io/picture_io.h"

namespace orvane::ui {
namespace {

// A save dialog that gives a name typed without an extension the extension
// of the file type chosen at the moment the name is accepted, so that the
// question before replacing a file is asked about the file really written.
class SaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    setDefaultSuffix(ResultExport::filterExtension(selectedNameFilter()).mid(1));
    QFileDialog::accept();
  }
};

}  // namespace

ResultExport::ResultExport(QWidget* window, DragLoop drag_loop)
    : QObject(window), window_(window), drag_loop_(std::move(drag_loop)) {}

ResultExport::~ResultExport() = default;

QStringList ResultExport::saveDialogFilters() {
  return {tr("PNG イメージ (*.png)"), tr("GIF 画像 (*.gif)"), tr("JPEG イメージファイル (*.jpg)"),
          tr("JPEG イメージファイル (*.jpeg)"), tr("ビットマップ (*.bmp)")};
}

QString ResultExport::dragOutBase() {
  // The runtime folder is the user's own and is emptied at logout; a shared
  // /tmp would let others see, predict or replace the file.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isAbsolute() && QFileInfo(runtime).isDir()) {
    return runtime;
  }
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString ResultExport::dragOutPath() const { return drag_path_; }

bool ResultExport::save(const core::Bitmap& result, const QString& path) {
  if (result.Empty()) return false;
  io::SaveImageByExtension(result, path.toStdString());
  return true;
}

void ResultExport::saveWithDialog(const core::Bitmap& result, const QString& source_path) {
  if (result.Empty()) {
    // Nothing to save yet: say so rather than write an empty file.
    QMessageBox::information(window_, QApplication::applicationName(),
                             tr("保存する結果がまだありません。先にリサイズを実行してください。"));
    return;
  }
  SaveDialog dialog(window_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setOption(QFileDialog::DontUseNativeDialog,
                   !qEnvironmentVariableIsEmpty("ORVANE_PLAIN_DIALOGS"));
  dialog.setNameFilters(saveDialogFilters());
  dialog.selectNameFilter(saveDialogFilters().first());
  // Start where the source picture is, when there is one.
  const QFileInfo source(source_path);
  if (source.isAbsolute() && source.dir().exists()) dialog.setDirectory(source.dir());
  dialog.selectFile(QString::fromStdString(io::SuggestedFileName(source_path.toStdString())));
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QString path = dialog.selectedFiles().first();
  // Dialogs that ignore the default suffix (some desktops' own) return the
  // name as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += filterExtension(dialog.selectedNameFilter());
  if (!io::IsWritableExtension(path.toStdString())) {
    emit statusMessage(tr("%1 の形式では保存できません（PNG / GIF / JPEG / BMP のみ）")
                           .arg(QFileInfo(path).fileName()));
    return;
  }
  try {
    save(result, path);
  } catch (const std::exception& e) {
    // The reason stays in the status bar after the error box is closed.
    emit statusMessage(QString::fromUtf8(e.what()));
    throw;
  }
  emit statusMessage(tr("%1 に保存しました").arg(QDir::toNativeSeparators(path)));
}

QString ResultExport::filterExtension(const QString& filter) {
  const int star = filter.lastIndexOf("*.");
  const int close = filter.lastIndexOf(')');
  if (star < 0 || close < star) return QString();
  return filter.mid(star + 1, close - star - 1);
}

void ResultExport::dragOut(const core::Bitmap& result, const QString& source_path,
                           QObject* drag_source) {
  if (result.Width() == 0) return;
  const QString base = dragOutBase();
  if (!QDir().mkpath(base)) {
    throw std::runtime_error(tr("ドラッグ用のフォルダ %1 を作れません")
                                 .arg(QDir::toNativeSeparators(base))
                                 .toStdString());
  }
  // QTemporaryDir makes the folder with mode 0700 under a name nobody can
  // guess, and removes it with the file when it is replaced or destroyed.
  auto folder = std::make_unique<QTemporaryDir>(base + "/orvane-drag-XXXXXX");
  if (!folder->isValid()) {
    throw std::runtime_error(tr("ドラッグ用のフォルダを %1 に作れません: %2")
                                 .arg(QDir::toNativeSeparators(base), folder->errorString())
                                 .toStdString());
  }
  const QString path =
      folder->filePath(QString::fromStdString(io::SuggestedFileName(source_path.toStdString())));
  save(result, path);
  // On X11 the target reads the file after the release, so the folder is
  // kept until the next drag rather than removed when the loop returns.
  drag_folder_ = std::move(folder);
  drag_path_ = path;
  auto* mime = new QMimeData();
  mime->setUrls({QUrl::fromLocalFile(path)});
  auto* drag = new QDrag(drag_source);
  drag->setMimeData(mime);
  if (drag_loop_) {
    const std::unique_ptr<QDrag> owned(drag);
    drag_loop_(drag);
  } else {
    // The window system's drag loop deletes the drag when it ends.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
  }
}

}  // namespace orvane::ui
