// MainWindow: Orvane's window. It assembles its parts — the header strip,
// the source and result panes, the settings panel and the run button, the
// status bar, the Draft View popup and the size tool — reads the two preset
// files at start-up, and wires the parts together. The work itself is done by
// its command objects: RunCommand for a run (this window is the job's result
// sink and forwards what arrives to its panes) and ResultExport for saving.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <memory>

#include "core/job.h"
#include "platform/installation.h"
#include "result_export.h"
#include "run_command.h"
#include "settings/ini_file.h"

class QAction;
class QLabel;
class QScrollArea;
class QSplitter;
class QToolButton;

namespace orvane::controls {
class CropFrame;
class PictureButton;
}  // namespace orvane::controls
namespace orvane::platform {
class FrameWatch;
}

class QMenu;

namespace orvane::ui {

class DraftViewPopup;
class PicturePane;
class ResizeSettingsPanel;
class SizeTool;
class WallpaperMenu;

class MainWindow : public QMainWindow, public core::ResultSink {
  Q_OBJECT

 public:
  // `files`: the wait window and the preset files, by default where the
  // running program finds them (the user's own presets first). `job` and
  // `drag_loop` stand in for the resize job and the system's drag loop in
  // tests. Start-up steps that fail show their error and skip the rest.
  explicit MainWindow(const platform::ProgramFiles& files = platform::FindProgramFiles(),
                      RunCommand::Job job = core::RunResize, ResultExport::DragLoop drag_loop = {});
  ~MainWindow() override;

  // core::ResultSink: the report goes to the result log, the picture to the
  // result pane.
  void ShowReport(const core::ResizeReport& report) override;
  void ShowResult(const core::Bitmap& result) override;

  // Loads a picture as the source, the steps that the open dialog and a drop
  // share. Throws the reader's error (the path is taken and the placeholder
  // gone by then; the old picture stays).
  void loadSourceFile(const QString& path);
  // One run with runSettings(); a failed run shows its error.
  void runResize();
  // The settings of the window's runs, the wallpaper's and the span's: the panel's, with the
  // crop frame's position and zoom.
  core::ResizeSettings runSettings() const;
  // Moves the crop frame to where core::FindSubject finds the source picture's subject, as
  // `--position auto` does; nothing without a picture or a frame.
  void findSubject();
  // The Draft View popup at the tag, and its fade.
  void showDraftView();
  void hideDraftView();
  // The result view's context menu as it stands now: the Draft View, the
  // wallpaper entries, copy and save. The result view and the Draft View tag
  // show it on a right-click, the view also on the Menu key and Shift+F10.
  std::unique_ptr<QMenu> makeResultMenu(QWidget* parent);

  const platform::ProgramFiles& programFiles() const { return files_; }
  // The path of the source picture last chosen (whether or not it loaded); empty before the
  // first. The hidden path label shows the same path.
  QString sourcePath() const;
  // The result picture; empty before the first run.
  const core::Bitmap& resultPicture() const;

  PicturePane* sourcePane() const { return source_pane_; }
  PicturePane* resultPane() const { return result_pane_; }
  ResizeSettingsPanel* settingsPanel() const { return settings_panel_; }
  controls::CropFrame* cropFrame() const { return crop_frame_; }
  RunCommand* runCommand() const { return run_command_; }
  ResultExport* resultExport() const { return result_export_; }
  DraftViewPopup* draftView() const { return draft_view_.get(); }
  SizeTool* sizeTool() const { return size_tool_.get(); }

  // The web address the header's web-site button offers to open.
  static QString webSiteAddress();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void centreOnScreen();
  void centreAgainOnceFramed();
  void buildLayout();
  QWidget* buildHeader(QWidget* parent);
  void buildSourcePane(QWidget* parent);
  void buildResultPane(QWidget* parent);
  QWidget* buildSettingsArea(QWidget* parent);
  void connectParts();
  void addShortcuts();
  void startUp();
  void loadSizePresets();
  void placeHeaderControls();
  void placeResultTitleControls();

  void openPicture();
  // Gives the crop frame the job as the panel and the source picture now have it.
  void placeCropFrame();
  // Puts the result picture on the clipboard as an image; nothing before the first run.
  void copyResult();
  void applyFilterPreset(const QString& name);
  void offerWebSite();
  void showOrHideSizeTool();
  void keepSizeToolAtItsButton();
  void showResultMenu(QPoint global_pos);
  // The result view's keys: its menu, and the end of a Draft View the menu
  // showed.
  bool resultViewEvent(QEvent* event);

  platform::ProgramFiles files_;
  settings::IniFile filter_preset_ini_;

  QWidget* header_ = nullptr;
  QLabel* maker_label_ = nullptr;
  QLabel* version_label_ = nullptr;
  QToolButton* web_site_button_ = nullptr;
  QSplitter* settings_splitter_ = nullptr;
  PicturePane* source_pane_ = nullptr;
  QLabel* source_path_label_ = nullptr;
  QString source_path_;
  QAction* auto_orient_ = nullptr;
  controls::CropFrame* crop_frame_ = nullptr;
  QAction* find_subject_ = nullptr;
  PicturePane* result_pane_ = nullptr;
  QLabel* drag_out_handle_ = nullptr;
  QLabel* draft_view_tag_ = nullptr;
  QScrollArea* settings_scroll_ = nullptr;
  ResizeSettingsPanel* settings_panel_ = nullptr;
  controls::PictureButton* go_button_ = nullptr;
  QLabel* status_text_ = nullptr;
  // The frame the window was last centred with, and whether it still waits
  // for the frame a window manager gives it.
  QMargins placed_with_frame_;
  bool centring_on_frame_ = true;
  std::unique_ptr<platform::FrameWatch> frame_watch_;

  RunCommand* run_command_ = nullptr;
  ResultExport* result_export_ = nullptr;
  WallpaperMenu* wallpaper_menu_ = nullptr;
  // The two small windows live as long as this one and are only shown and
  // hidden.
  std::unique_ptr<DraftViewPopup> draft_view_;
  std::unique_ptr<SizeTool> size_tool_;
  // The Draft View was shown from the result view's menu: no pointer leaves
  // the tag to end it, so the next key or click in the view does.
  bool draft_view_from_menu_ = false;
};

}  // namespace orvane::ui
