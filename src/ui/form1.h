// TForm1: Orvane's main window. It lays out the two views and the settings,
// builds the size and filter preset lists at start-up, loads pictures, runs
// the resize job with the settings its controls hold, and is the job's
// result sink. Control names are the object names, so tests and scripts can
// find every control.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/job.h"
#include "core/picture.h"
#include "platform/window_messages.h"
#include "settings/ini_file.h"

class QCheckBox;
class QDrag;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QScrollArea;
class QSlider;
class QSplitter;
class QTableWidget;
class QToolButton;
class QWidget;

namespace orvane::controls {
class PictureButton;
class LevelGauge;
}  // namespace orvane::controls

namespace orvane::ui {

class TColorBox;
class TImageView;
class TPopImg;
class TResizeAdvDlg;
class TRadioGroup;
class TSpinEdit;

class TForm1 : public QMainWindow, public core::ResultSink {
  Q_OBJECT

 public:
  // Builds the window and runs FormCreate. `app_dir` is the folder the
  // preset files and utils/ are found in, with a trailing "/"; empty means
  // the program's own folder.
  explicit TForm1(const QString& app_dir = QString(), QWidget* parent = nullptr);
  ~TForm1() override;

  // core::ResultSink
  void ShowReport(const core::ResizeReport& report) override;
  void ShowResult(const core::Bitmap& result) override;

  // The settings the controls hold, as a run reads them.
  core::ResizeSettings ReadSettings() const;

  // Handlers, public so that tests and the run command's caller can use them.
  void ComboDestSizeChange();
  void ListFilterPresetClick();
  void LoadSourceFile(const QString& path);  // the steps shared by dialog and drop
  void PictureButtonLoadClick();
  void PictureButtonGoClick();
  void Label8Click();
  void BitGoHPClick();
  void PictureButton2Click();
  // Saves the result to `path` by its extension; false (and nothing written)
  // before any result exists.
  bool SaveResult(const QString& path);
  void Image4MouseDown();
  // The five save types, PNG first.
  static QStringList SaveDialogFilters();
  // Where the drag-out writes its file: the temporary folder and the
  // suggested name.
  QString DragOutPath() const;
  // Tests replace the system's drag loop: the hook sees the drag while its
  // file exists.
  void SetDragHook(std::function<void(QDrag*)> hook) { drag_hook_ = std::move(hook); }
  void Panel8MouseEnter();
  void Panel8MouseLeave();
  void SpeedShowSizeAdvClick();
  // Re-places the size tool at its button while the button is down.
  void FormResize();

  const QString& AppDir() const { return app_dir_; }

  // This window's handle for the wait window's messages (0 when no endpoint
  // could be made), and the wait window's handle as it last reported it.
  platform::WindowHandle Handle() const;
  platform::WindowHandle WaitWindowHandle = 0;
  // How the last run's wait window ended.
  struct RunRecord {
    bool Launched = false;
    bool ClosedByMessage = false;
    bool Terminated = false;
    std::optional<int> ExitCode;
  } LastRun;
  // Tests hold the job here to make it long.
  void SetJobHook(std::function<void()> hook) { job_hook_ = std::move(hook); }
  const core::Picture& SourcePicture() const { return source_; }
  const core::Bitmap& ResultPicture() const { return result_; }
  QString SourcePath() const;

  // The web address BitGoHP opens.
  static QString WebSiteAddress();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildLayout();
  QWidget* BuildHeader();
  QWidget* BuildSourceView();
  QWidget* BuildResultView();
  QWidget* BuildSettingsArea();
  void FormCreate();
  void CreateMessageEndpoint();
  void LoadSizePresets();
  void PlaceHeaderControls();
  void SetStatusText(const QString& text);
  void StartPan(int view, QPoint pos);
  void MovePan(int view, QPoint pos);
  void PickColor(int view);
  void SpinChange(TSpinEdit* edit);

  QString app_dir_;
  settings::IniFile filter_preset_ini_;
  core::Picture source_;
  core::Bitmap result_;
  bool running_ = false;
  std::function<void(QDrag*)> drag_hook_;
  std::function<void()> job_hook_;
  std::unique_ptr<platform::MessageEndpoint> endpoint_;

  struct PanState {
    bool Dragging = false;
    QPoint Anchor;
  } pan_[2];

 public:
  // The controls, named as the window's layout names them.
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Panel3 = nullptr;
  QFrame* Panel4 = nullptr;
  QFrame* Panel5 = nullptr;
  QLabel* Panel6 = nullptr;
  QWidget* Panel7 = nullptr;
  QLabel* Panel8 = nullptr;
  QWidget* Panel9 = nullptr;
  QLabel* Panel10 = nullptr;
  QSplitter* Splitter1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QScrollArea* ScrollBox2 = nullptr;
  QScrollArea* ScrollBox3 = nullptr;
  TImageView* Image1 = nullptr;
  TImageView* Image2 = nullptr;
  QLabel* Image3 = nullptr;
  QLabel* Image4 = nullptr;
  QLabel* Image5 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* LabelVersion = nullptr;
  QLabel* LabelSrcPath = nullptr;
  QToolButton* BitGoHP = nullptr;
  controls::PictureButton* PictureButtonGo = nullptr;
  controls::PictureButton* PictureButtonLoad = nullptr;
  controls::PictureButton* PictureButton2 = nullptr;
  QComboBox* ComboDestSize = nullptr;
  QToolButton* SpeedShowSizeAdv = nullptr;
  TSpinEdit* SpinWidth = nullptr;
  TSpinEdit* SpinHeight = nullptr;
  TRadioGroup* RadioGroupWidth = nullptr;
  TRadioGroup* RadioGroupWidthOpt = nullptr;
  TColorBox* ColorBoxWidth = nullptr;
  QCheckBox* CheckBoxWarp = nullptr;
  QToolButton* SpeedWarpBoost = nullptr;
  QSlider* TrackBarWarp = nullptr;
  QCheckBox* CheckBoxSharp = nullptr;
  QSlider* TrackBarSharp = nullptr;
  QListWidget* ListFilterPreset = nullptr;
  QToolButton* SpeedFilterLimit = nullptr;
  TRadioGroup* RadioGroupMethod = nullptr;
  QTableWidget* ResultLog = nullptr;
  controls::LevelGauge* MusicGauge1 = nullptr;
  QLabel* StatusBar1 = nullptr;

  // The two windows created hidden after this one; they live as long as it.
  std::unique_ptr<TPopImg> PopImg;
  std::unique_ptr<TResizeAdvDlg> ResizeAdvDlg;
};

}  // namespace orvane::ui
