// The main window: its layout, start-up, and the wiring between its parts.
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "caret_blink_limit.h"
#include "controls/crop_frame.h"
#include "controls/image_view.h"
#include "controls/picture_button.h"
#include "core/resize_plan.h"
#include "core/subject.h"
#include "draft_view_popup.h"
#include "error_box.h"
#include "io/picture_io.h"
#include "object_names.h"
#include "open_picture_dialog.h"
#include "picture_pane.h"
#include "platform/display_session.h"
#include "platform/monitors.h"
#include "platform/window_frame.h"
#include "resize_settings_panel.h"
#include "result_log_box.h"
#include "settings/filter_presets.h"
#include "settings/size_presets.h"
#include "size_tool.h"
#include "wallpaper_menu.h"
#include "window_parts.h"
#include "window_placement.h"

#ifndef ORVANE_WEBSITE
#define ORVANE_WEBSITE "https://orvane.example/"
#endif

namespace orvane::ui {
namespace {

constexpr int kDesignClientWidth = 848;
constexpr int kDesignClientHeight = 604;
constexpr int kResultPaneWidth = 424;
constexpr int kSettingsHeight = 238;
const QColor kNavy(0, 0, 128);
const QColor kDraftViewHover(66, 66, 255);

// Whether the focus leaves for another control of the window, rather than for
// a menu or another window, from which it comes back.
bool MovesFocusWithinWindow(const QFocusEvent* event) {
  return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

}  // namespace

QString MainWindow::webSiteAddress() { return QStringLiteral(ORVANE_WEBSITE); }

MainWindow::MainWindow(const platform::ProgramFiles& files, RunCommand::Job job,
                       ResultExport::DragLoop drag_loop)
    : files_(files) {
  setObjectName(names::kMainWindow);
  setWindowTitle("Orvane");
  setFont(TahomaFont());
  run_command_ = new RunCommand(QString::fromStdString(files_.wait_window), this, std::move(job));
  result_export_ = new ResultExport(this, std::move(drag_loop));
  buildLayout();
  // Freely resizable: the parts' own minimum sizes do not hold the window.
  layout()->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(0, 0);
  resize(kDesignClientWidth, kDesignClientHeight);
  centreOnScreen();
  startUp();
  Guarded(nullptr, [this] { run_command_->openEndpoint(); });
  draft_view_ = std::make_unique<DraftViewPopup>();
  size_tool_ = std::make_unique<SizeTool>([this] { return source_pane_->viewSize(); },
                                          [this] { return settings_panel_->destinationSize(); });
  KeepWithOwnerOnWayland(draft_view_.get(), this);
  KeepWithOwnerOnWayland(size_tool_.get(), this);
  connectParts();
  addShortcuts();
  new CaretBlinkLimit(CaretBlinkLimit::kDefaultLimit, this);
}

MainWindow::~MainWindow() = default;

void MainWindow::centreOnScreen() {
  CentreOnScreen(*this);
  placed_with_frame_ = FrameMargins(*this);
}

void MainWindow::centreAgainOnceFramed() {
  // A window manager frames the window only once it is shown: the first time
  // its frame turns out other than the one it was centred with, it is centred
  // again, frame and all. Later changes are the user's to make.
  if (!centring_on_frame_ || !isVisible()) return;
  const QMargins frame = FrameMargins(*this);
  if (frame == placed_with_frame_) return;
  centring_on_frame_ = false;
  centreOnScreen();
  // The watch is what called us.
  frame_watch_.release()->deleteLater();
}

void MainWindow::buildLayout() {
  auto* body = Named(new QWidget(this), names::kBody);
  // A click on anything that takes no focus itself (a label, a picture, the space between
  // controls) takes it here, so that it leaves a size box the user was typing in: the box then
  // applies its rules for leaving and no caret is left blinking. Tab never stops here.
  body->setFocusPolicy(Qt::ClickFocus);
  setCentralWidget(body);
  auto* body_layout = new QVBoxLayout(body);
  body_layout->setContentsMargins(0, 0, 0, 0);
  body_layout->setSpacing(0);

  settings_splitter_ = Named(new QSplitter(Qt::Vertical, body), names::kSettingsSplitter);
  settings_splitter_->setHandleWidth(4);
  settings_splitter_->setChildrenCollapsible(false);
  body_layout->addWidget(settings_splitter_);

  auto* top = Named(new QWidget(settings_splitter_), names::kViewsArea);
  auto* top_layout = new QVBoxLayout(top);
  top_layout->setContentsMargins(0, 0, 0, 0);
  top_layout->setSpacing(0);
  top_layout->addWidget(buildHeader(top));

  auto* views = Named(new QSplitter(Qt::Horizontal, top), names::kViewsSplitter);
  views->setHandleWidth(3);
  views->setChildrenCollapsible(false);
  buildSourcePane(views);
  buildResultPane(views);
  views->addWidget(source_pane_);
  views->addWidget(result_pane_);
  views->setStretchFactor(0, 1);
  views->setStretchFactor(1, 0);
  top_layout->addWidget(views, 1);

  settings_splitter_->addWidget(top);
  settings_splitter_->addWidget(buildSettingsArea(settings_splitter_));
  settings_splitter_->setStretchFactor(0, 1);
  settings_splitter_->setStretchFactor(1, 0);
  settings_splitter_->setSizes({kDesignClientHeight - 19 - kSettingsHeight - 4, kSettingsHeight});
  views->setSizes({kDesignClientWidth - kResultPaneWidth - 3, kResultPaneWidth});

  status_text_ = Named(new QLabel(this), names::kStatusBar);
  statusBar()->addWidget(status_text_, 1);
  statusBar()->setSizeGripEnabled(true);
  statusBar()->setFixedHeight(19);
}

QWidget* MainWindow::buildHeader(QWidget* parent) {
  header_ = Named(new QWidget(parent), names::kHeader);
  header_->setAutoFillBackground(true);
  SetBackgroundColor(header_, Qt::white);
  header_->setFixedHeight(60);

  auto* picture = Named(new QLabel(header_), names::kHeaderPicture);
  picture->setGeometry(0, 0, 508, 60);
  picture->setPixmap(QPixmap::fromImage(DesignImage("header.jpg")));

  maker_label_ = Named(new QLabel("Developed by Quillon", header_), names::kMakerLabel);
  maker_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  version_label_ = Named(new QLabel("Version", header_), names::kVersionLabel);
  version_label_->setFont(TahomaFont(13, true));
  version_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);

  web_site_button_ = Named(new QToolButton(header_), names::kWebSiteButton);
  web_site_button_->setIcon(DesignGlyph("glyph_web.png"));
  web_site_button_->setIconSize(QSize(24, 24));
  web_site_button_->setFixedSize(43, 47);
  web_site_button_->setStatusTip(tr("作者のWebサイトを開く"));
  web_site_button_->setAccessibleName(web_site_button_->statusTip());
  header_->installEventFilter(this);
  placeHeaderControls();
  return header_;
}

void MainWindow::placeHeaderControls() {
  // Anchored to the header's top-right corner, as at the design width. The
  // two labels are right-justified and size themselves to their text: each
  // keeps the right edge its design caption gives it at its design place,
  // in the font it really has, and a longer text grows to the left.
  const int right_gap = kDesignClientWidth - header_->width();
  auto place_right_aligned = [&](QLabel* label, int design_left, const QString& design_caption,
                                 int top) {
    const int design_right = design_left + label->fontMetrics().horizontalAdvance(design_caption);
    label->adjustSize();
    label->move(design_right - right_gap - label->width(), top);
  };
  place_right_aligned(maker_label_, 685, "Developed by Quillon", 16);
  place_right_aligned(version_label_, 743, "Version", 35);
  web_site_button_->move(798 - right_gap, 8);
}

void MainWindow::buildSourcePane(QWidget* parent) {
  source_pane_ = new PicturePane("Source", DesignImage("button_load.png"),
                                 {names::kSourcePane, names::kSourceTitle, names::kSourceScroll,
                                  names::kSourceView, names::kLoadButton},
                                 parent);
  source_path_label_ =
      Named(new QLabel("LabelSrcPath", source_pane_->titleBar()), names::kSourcePathLabel);
  source_path_label_->setFont(TahomaFont(9));
  source_path_label_->move(15, 5);
  source_path_label_->hide();
  source_pane_->setPlaceholder(DesignImage("placeholder.png"), names::kSourcePlaceholder);
  // Photographs are turned upright as they were taken; the source view's
  // context menu (and the open dialog) can keep them as stored instead. The
  // choice lasts for the session: the program writes no settings.
  auto_orient_ = Named(new QAction(tr("写真の向きを自動で直す"), this), names::kAutoOrientAction);
  auto_orient_->setCheckable(true);
  auto_orient_->setChecked(true);
  source_pane_->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
  source_pane_->view()->addAction(auto_orient_);

  // Where a side-cut or a box places the picture, over the picture itself. In reading order it
  // comes before the load button below it.
  crop_frame_ = Named(new controls::CropFrame(source_pane_->view()), names::kCropFrame);
  QWidget::setTabOrder(crop_frame_, source_pane_->button());
  find_subject_ = Named(new QAction(tr("被写体に合わせる"), this), names::kFindSubjectAction);
  find_subject_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  find_subject_->setEnabled(false);
  source_pane_->view()->addAction(find_subject_);
  addAction(find_subject_);
}

void MainWindow::buildResultPane(QWidget* parent) {
  result_pane_ = new PicturePane("After", DesignImage("button_save.png"),
                                 {names::kResultPane, names::kResultTitle, names::kResultScroll,
                                  names::kResultView, names::kSaveButton},
                                 parent);
  QLabel* title = result_pane_->titleBar();
  drag_out_handle_ = Named(new QLabel(title), names::kDragOutHandle);
  drag_out_handle_->setPixmap(DesignGlyph("drag_handle.png"));
  drag_out_handle_->setFixedSize(16, 16);
  drag_out_handle_->setCursor(Qt::PointingHandCursor);
  drag_out_handle_->setStatusTip(tr("ドラッグ＆ドロップで保存できます"));
  drag_out_handle_->setAccessibleName(drag_out_handle_->statusTip());
  draft_view_tag_ = Named(new QLabel("Draft View", title), names::kDraftViewTag);
  draft_view_tag_->setAlignment(Qt::AlignCenter);
  draft_view_tag_->setFixedSize(73, 18);
  draft_view_tag_->setAutoFillBackground(true);
  QPalette white_text = draft_view_tag_->palette();
  white_text.setColor(QPalette::WindowText, Qt::white);
  draft_view_tag_->setPalette(white_text);
  SetBackgroundColor(draft_view_tag_, kNavy);
  draft_view_tag_->setCursor(Qt::PointingHandCursor);
  draft_view_tag_->setStatusTip(tr("全体像の確認"));
  for (QObject* watched : {static_cast<QObject*>(title), static_cast<QObject*>(draft_view_tag_),
                           static_cast<QObject*>(drag_out_handle_)})
    watched->installEventFilter(this);
  wallpaper_menu_ = new WallpaperMenu(
      this, {[this]() -> const core::Bitmap& { return resultPicture(); },
             [this] { return sourcePath(); }, platform::Monitors,
             [this]() -> const core::Bitmap& { return source_pane_->picture().image; },
             [this] { return runSettings(); }});
  for (QWidget* widget :
       {static_cast<QWidget*>(result_pane_->view()), static_cast<QWidget*>(draft_view_tag_)}) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& at) { showResultMenu(widget->mapToGlobal(at)); });
  }
  // A Tab stop, so that the menu (and with it the Draft View, the wallpaper,
  // copy and save) can be reached without a mouse.
  result_pane_->view()->setFocusPolicy(Qt::StrongFocus);
  result_pane_->view()->installEventFilter(this);
}

std::unique_ptr<QMenu> MainWindow::makeResultMenu(QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  const bool have_result = !resultPicture().Empty();
  // The keys are shown after a tab, in the menu's key column; the window's
  // own actions answer them.
  auto with_keys = [](const QString& text, const QKeySequence& keys) {
    return text + '\t' + keys.toString(QKeySequence::NativeText);
  };
  QAction* draft = menu->addAction(tr("ドラフト表示"));
  draft->setEnabled(have_result);
  connect(draft, &QAction::triggered, this, [this] {
    Guarded(this, [this] {
      showDraftView();
      draft_view_from_menu_ = true;
    });
  });
  menu->addSeparator();
  wallpaper_menu_->addEntries(menu.get());
  menu->addSeparator();
  QAction* copy =
      menu->addAction(with_keys(tr("結果の画像をコピー"), QKeySequence(Qt::CTRL | Qt::Key_C)));
  copy->setEnabled(have_result);
  connect(copy, &QAction::triggered, this, &MainWindow::copyResult);
  QAction* save =
      menu->addAction(with_keys(tr("完了イメージを保存"), QKeySequence(Qt::CTRL | Qt::Key_S)));
  save->setEnabled(have_result);
  connect(save, &QAction::triggered, result_pane_->button(),
          &controls::PictureButton::performClick);
  return menu;
}

void MainWindow::showResultMenu(QPoint global_pos) {
  const auto menu = makeResultMenu(this);
  menu->exec(global_pos);
}

bool MainWindow::resultViewEvent(QEvent* event) {
  QWidget* view = result_pane_->view();
  const QEvent::Type type = event->type();
  if (draft_view_from_menu_ &&
      (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
       (type == QEvent::FocusOut && MovesFocusWithinWindow(static_cast<QFocusEvent*>(event))))) {
    draft_view_from_menu_ = false;
    hideDraftView();
    // Escape only closes the popup; any other key goes on to do its work.
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
  }
  if (type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool menu_key = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
    const bool shift_f10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
    if (menu_key || shift_f10) {
      // At the corner of the part of the picture in sight, not at the
      // pointer, which may be anywhere.
      const QPoint corner = view->visibleRegion().boundingRect().topLeft() + QPoint(8, 8);
      showResultMenu(view->mapToGlobal(corner));
      return true;
    }
  } else if (type == QEvent::ContextMenu &&
             static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    // A window system may turn the Menu key into a context menu event at the
    // pointer as well as deliver the key; the key alone opens the menu, so
    // that it opens once and at the view.
    return true;
  }
  return false;
}

void MainWindow::placeResultTitleControls() {
  // Anchored to the title bar's top-right corner.
  const int right_gap = kResultPaneWidth - 2 - result_pane_->titleBar()->width();
  drag_out_handle_->move(321 - right_gap, 5);
  draft_view_tag_->move(343 - right_gap, 4);
}

QWidget* MainWindow::buildSettingsArea(QWidget* parent) {
  auto* area = Named(new QWidget(parent), names::kSettingsArea);
  area->setMinimumHeight(30);
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  settings_scroll_ = Named(new QScrollArea(area), names::kSettingsScroll);
  settings_scroll_->setWidgetResizable(false);
  settings_scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  settings_scroll_->setFrameShape(QFrame::NoFrame);
  // Tab goes through the settings themselves; the scroll box follows the focus.
  settings_scroll_->setFocusPolicy(Qt::NoFocus);
  settings_panel_ = new ResizeSettingsPanel([this] { return source_pane_->viewSize(); });
  settings_scroll_->setWidget(settings_panel_);
  row->addWidget(settings_scroll_, 1);

  go_button_ = Named(new controls::PictureButton(area), names::kGoButton);
  go_button_->setFixedWidth(66);
  go_button_->setPicture(DesignImage("button_run.png"));
  go_button_->setButtonStyle(controls::ButtonStyle::Groove);
  go_button_->setCursor(Qt::PointingHandCursor);
  go_button_->setTabStop(true);
  row->addWidget(go_button_);
  return area;
}

void MainWindow::connectParts() {
  connect(web_site_button_, &QToolButton::clicked, this,
          [this] { Guarded(this, [this] { offerWebSite(); }); });
  connect(source_pane_, &PicturePane::buttonClicked, this,
          [this] { Guarded(this, [this] { openPicture(); }); });
  connect(source_pane_, &PicturePane::fileDropped, this,
          [this](const QString& path) { Guarded(this, [&] { loadSourceFile(path); }); });
  connect(result_pane_, &PicturePane::buttonClicked, this, [this] {
    Guarded(this, [this] { result_export_->saveWithDialog(resultPicture(), sourcePath()); });
  });
  for (PicturePane* pane : {source_pane_, result_pane_})
    connect(pane, &PicturePane::colorPicked, settings_panel_, &ResizeSettingsPanel::setBoxColor);
  connect(go_button_, &controls::PictureButton::clicked, this, &MainWindow::runResize);
  connect(result_export_, &ResultExport::statusMessage, status_text_, &QLabel::setText);
  connect(wallpaper_menu_, &WallpaperMenu::statusMessage, status_text_, &QLabel::setText);
  connect(find_subject_, &QAction::triggered, this,
          [this] { Guarded(this, [this] { findSubject(); }); });
  connect(settings_panel_, &ResizeSettingsPanel::sizeModeChosen, this, &MainWindow::placeCropFrame);
  connect(settings_panel_, &ResizeSettingsPanel::destinationSizeEdited, this,
          &MainWindow::placeCropFrame);
  connect(settings_panel_, &ResizeSettingsPanel::filterPresetChosen, this,
          [this](const QString& name) { Guarded(this, [&] { applyFilterPreset(name); }); });
  connect(settings_panel_, &ResizeSettingsPanel::sizeToolToggled, this,
          [this] { Guarded(this, [this] { showOrHideSizeTool(); }); });
  connect(settings_splitter_, &QSplitter::splitterMoved, this,
          &MainWindow::keepSizeToolAtItsButton);
  connect(size_tool_.get(), &SizeTool::sizeChosen, settings_panel_,
          &ResizeSettingsPanel::setDestinationSize);
  connect(size_tool_.get(), &SizeTool::closeRequested, this, [this] {
    settings_panel_->sizeToolButton()->setChecked(false);
    showOrHideSizeTool();
  });
}

void MainWindow::addShortcuts() {
  // A button's keys do what its click does, and its tooltip names them.
  auto keys_for = [this](controls::PictureButton* button, const QString& caption,
                         const QList<QKeySequence>& keys) {
    auto* action = new QAction(caption, this);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, button, &controls::PictureButton::performClick);
    addAction(action);
    QStringList named;
    for (const QKeySequence& key : keys) named << key.toString(QKeySequence::NativeText);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(caption, named.join(QStringLiteral(", "))));
    button->setAccessibleName(caption);
  };
  keys_for(source_pane_->button(), tr("イメージを開く"), {QKeySequence(Qt::CTRL | Qt::Key_O)});
  keys_for(result_pane_->button(), tr("完了イメージを保存"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
  keys_for(go_button_, tr("スケーリング！"),
           {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F5)});
  // A text box that has the focus copies its own text: it takes Ctrl+C before the window does.
  auto* copy = new QAction(this);
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  connect(copy, &QAction::triggered, this, &MainWindow::copyResult);
  addAction(copy);
}

void MainWindow::copyResult() {
  const core::Bitmap& result = resultPicture();
  if (result.Empty()) return;
  QGuiApplication::clipboard()->setImage(controls::BitmapToImage(result));
  status_text_->setText(tr("結果の画像をクリップボードにコピーしました"));
}

void MainWindow::startUp() {
  // Each step may fail; the error is shown, the remaining steps are skipped,
  // and the window still opens.
  Guarded(nullptr, [this] {
    filter_preset_ini_ = settings::IniFile::Load(files_.filter_presets);
    loadSizePresets();
    source_pane_->acceptFileDrops();
    // The build's version, as the header has always shown it: "Version 1.00" for 1.0.x.
    version_label_->setText(QStringLiteral("Version %1.%2")
                                .arg(ORVANE_VERSION_MAJOR)
                                .arg(ORVANE_VERSION_MINOR, 2, 10, QLatin1Char('0')));
    settings_panel_->showStartUpCaptions();
    source_pane_->showEmpty(1, 1);
    result_pane_->showEmpty(1, 1);
    placeHeaderControls();
  });
}

void MainWindow::loadSizePresets() {
  const std::string text = settings::ReadSizePresetFile(files_.size_presets);
  const std::vector<core::Monitor> monitors = platform::Monitors();
  std::vector<settings::SizePresetEntry> entries;
  std::exception_ptr failure;
  try {
    settings::BuildSizePresets(settings::SplitPresetLines(text), monitors, entries);
  } catch (...) {
    failure = std::current_exception();
  }
  // The entries read before a bad line are listed either way.
  settings_panel_->setSizeEntries(entries);
  if (failure) std::rethrow_exception(failure);
  settings_panel_->selectSizeEntry(0);
  std::vector<std::string> names;
  for (const auto& name : filter_preset_ini_.Sections()) names.push_back(name);
  settings_panel_->setFilterPresetNames(names);
}

QString MainWindow::sourcePath() const { return source_path_; }

const core::Bitmap& MainWindow::resultPicture() const { return result_pane_->picture().image; }

void MainWindow::loadSourceFile(const QString& path) {
  source_path_ = path;
  source_path_label_->setText(path);
  source_pane_->hidePlaceholder();
  io::LoadOptions options;
  options.auto_orient = auto_orient_->isChecked();
  std::vector<std::string> warnings;
  source_pane_->setPicture(io::LoadPicture(path.toStdString(), options, &warnings));
  // A crop belongs to its picture: a new one starts in the middle.
  crop_frame_->centre();
  // The task bar tells one window from another by the picture it holds.
  setWindowTitle(tr("%1 — Orvane").arg(QFileInfo(path).fileName()));
  // What could not be used of a picture's metadata (a damaged orientation or
  // colour profile) does not stop the load; the status bar says what it was.
  QStringList notes;
  for (const std::string& warning : warnings) notes << QString::fromStdString(warning);
  status_text_->setText(notes.join("; "));
  // The entry without a size stands for the new picture's size now.
  settings_panel_->applySelectedSize();
  placeCropFrame();
}

void MainWindow::placeCropFrame() {
  const core::Picture& picture = source_pane_->picture();
  const QSize size = core::CanBecomeBitmap(picture.kind)
                         ? QSize(picture.image.Width(), picture.image.Height())
                         : QSize();
  crop_frame_->setJob(settings_panel_->settings(), size);
  // A box cuts nothing, so there is no subject to keep: the finder would only centre it.
  find_subject_->setEnabled(crop_frame_->shows() == controls::CropFrame::Shows::KeptPart);
}

core::ResizeSettings MainWindow::runSettings() const {
  return crop_frame_->applyTo(settings_panel_->settings());
}

void MainWindow::findSubject() {
  const core::Picture& picture = source_pane_->picture();
  if (crop_frame_->shows() == controls::CropFrame::Shows::Nothing || picture.Empty()) return;
  // The subject is looked for where the run's plan cuts the picture, as the job's own auto
  // position looks for it, so the run that follows keeps what the job would have chosen.
  const core::ResizePlan plan =
      core::PlanResize(runSettings(), picture.image.Width(), picture.image.Height());
  const core::SubjectPosition subject = core::FindSubject(
      picture.image, plan.scaled_width, plan.scaled_height, plan.canvas_width, plan.canvas_height);
  controls::CropFrame::Crop crop = crop_frame_->crop();
  crop.x = subject.x;
  crop.y = subject.y;
  crop_frame_->setCrop(crop);
  crop_frame_->bringIntoSight();
}

void MainWindow::openPicture() {
  OpenPictureDialog dialog(auto_orient_, this);
  dialog.startNextTo(source_path_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  loadSourceFile(dialog.selectedFiles().first());
}

void MainWindow::runResize() {
  const std::optional<std::string> error =
      run_command_->run(runSettings(), source_pane_->picture(), *this);
  if (!error) return;
  if (source_pane_->picture().Empty())
    status_text_->setText(tr("先に「イメージを開く」で画像を読み込んでください"));
  ShowError(this, std::runtime_error(*error));
}

void MainWindow::ShowReport(const core::ResizeReport& report) {
  settings_panel_->resultLog()->showReport(report);
}

void MainWindow::ShowResult(const core::Bitmap& result) {
  result_pane_->setPicture(core::Picture{core::GraphicClass::Bitmap, result});
}

void MainWindow::applyFilterPreset(const QString& name) {
  settings_panel_->applyFilterPreset(
      settings::ReadFilterPreset(filter_preset_ini_, name.toStdString()));
}

void MainWindow::offerWebSite() {
  QMessageBox question(QMessageBox::Information, tr("確認"), tr("作者のWebサイトを開きますか？"),
                       QMessageBox::Yes | QMessageBox::No, this);
  if (question.exec() == QMessageBox::No) return;
  QDesktopServices::openUrl(QUrl(webSiteAddress()));
}

void MainWindow::showDraftView() {
  const QPoint p = draft_view_tag_->mapToGlobal(QPoint(0, 0));
  SetBackgroundColor(draft_view_tag_, kDraftViewHover);
  draft_view_->showAt(QPoint(p.x() - draft_view_->width() + 50, p.y() + 20),
                      result_pane_->view()->image());
}

void MainWindow::hideDraftView() {
  SetBackgroundColor(draft_view_tag_, kNavy);
  // The tag is repainted navy before the fade starts.
  QCoreApplication::processEvents();
  draft_view_->fadeOut();
}

void MainWindow::showOrHideSizeTool() {
  if (settings_panel_->sizeToolButton()->isChecked()) {
    keepSizeToolAtItsButton();
    draft_view_->hide();
    size_tool_->show();
    size_tool_->raise();
  } else {
    size_tool_->hide();
  }
}

void MainWindow::keepSizeToolAtItsButton() {
  if (!size_tool_ || !settings_panel_->sizeToolButton()->isChecked()) return;
  size_tool_->placeAt(settings_panel_->sizeToolButton()->mapToGlobal(QPoint(0, 0)));
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    status_text_->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == draft_view_tag_) {
    if (event->type() == QEvent::Enter) Guarded(this, [this] { showDraftView(); });
    if (event->type() == QEvent::Leave) Guarded(this, [this] { hideDraftView(); });
  } else if (result_pane_ && watched == result_pane_->view()) {
    if (resultViewEvent(event)) return true;
  } else if (watched == drag_out_handle_ && event->type() == QEvent::MouseButtonPress) {
    Guarded(this,
            [this] { result_export_->dragOut(resultPicture(), sourcePath(), drag_out_handle_); });
    return true;
  } else if (watched == header_ && event->type() == QEvent::Resize) {
    placeHeaderControls();
  } else if (result_pane_ && watched == result_pane_->titleBar() &&
             event->type() == QEvent::Resize) {
    placeResultTitleControls();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  keepSizeToolAtItsButton();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (centring_on_frame_ && !frame_watch_ && windowHandle()) {
    frame_watch_ =
        std::make_unique<platform::FrameWatch>(windowHandle(), [this] { centreAgainOnceFramed(); });
  }
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  keepSizeToolAtItsButton();
}

}  // namespace orvane::ui
