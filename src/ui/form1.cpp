// The main window: layout, start-up, the preset lists, the two views and
// the run.
#include "form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "color_box.h"
#include "controls/level_gauge.h"
#include "controls/picture_button.h"
#include "core/color.h"
#include "error_box.h"
#include "form_rgn.h"
#include "image_view.h"
#include "io/picture_io.h"
#include "platform/fonts.h"
#include "platform/monitors.h"
#include "platform/process.h"
#include "platform/wait_window_protocol.h"
#include "platform/window_messages.h"
#include "pop_img.h"
#include "radio_group.h"
#include "resize_adv_dlg.h"
#include "settings/filter_presets.h"
#include "settings/size_presets.h"
#include "spin_edit.h"
#include "widget_util.h"

#ifndef ORVANE_WEBSITE
// Used only when the build does not define the address. WebSiteAddress() passes it to
// QStringLiteral, so a replacement has to be a string literal too.
#define ORVANE_WEBSITE "https://orvane.example/"
#endif

namespace orvane::ui {
namespace {

// The client size the layout was drawn for. Controls tied to a right edge are placed by how far
// the real width differs from this one.
constexpr int kDesignClientWidth = 848;
constexpr int kDesignClientHeight = 604;

QFont TahomaFont(int pixel_height = 11, bool bold = false) {
  return platform::DesignFont("Tahoma", pixel_height, bold);
}

const QColor kNavy(0, 0, 128);

// Works on a copy of the panel's palette and changes the background role alone, so a text colour
// set earlier, such as the white of Panel8, is kept. The colour shows only on a widget that fills
// its own background.
void SetPanelColor(QWidget* panel, const QColor& color) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, color);
  panel->setPalette(palette);
}

// A missing or unreadable resource gives a null image rather than an error; the control that
// wanted it then stays without a picture.
QImage Resource(const QString& name) { return QImage(":/images/" + name); }

QPixmap Glyph(const QString& name) {
  // Glyphs mark transparency with magenta.
  QImage image = Resource(name);
  // Without this test the mask would be made from an empty pixmap. The mask matches exactly (255,
  // 0, 255); a pixel that is merely close to magenta stays opaque.
  if (image.isNull()) return QPixmap();
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  return pixmap;
}

QLabel* TitleBar(const QString& caption, QWidget* parent) {
  auto* bar = new QLabel(caption, parent);
  bar->setFont(TahomaFont(13, true));
  bar->setAlignment(Qt::AlignCenter);
  bar->setFixedHeight(24);
  return bar;
}

QScrollArea* ScrollBox(const QString& name, QWidget* parent) {
  auto* box = new QScrollArea(parent);
  box->setObjectName(name);
  // The picture keeps its own size instead of being stretched to the box. That is what gives the
  // scroll bars a range, and panning works through them.
  box->setWidgetResizable(false);
  box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box->setFrameShape(QFrame::StyledPanel);
  return box;
}

}  // namespace

QString TForm1::WebSiteAddress() { return QStringLiteral(ORVANE_WEBSITE); }

// The order matters: FormCreate() fills widgets that BuildLayout() makes, and the endpoint, popup
// and dialog come last. Resize and move events that arrive before then find ResizeAdvDlg still
// null, which FormResize() checks for.
TForm1::TForm1(const QString& app_dir, QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle("Orvane");
  setFont(TahomaFont());
  app_dir_ = app_dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/" : app_dir;
  // File paths are later made by plain concatenation, so the slash has to be there: "/opt/app"
  // becomes "/opt/app/", and then "/opt/app/resize.ini".
  if (!app_dir_.endsWith('/')) app_dir_ += '/';
  BuildLayout();
  resize(kDesignClientWidth, kDesignClientHeight);
  FormCreate();
  CreateMessageEndpoint();
  PopImg = std::make_unique<TPopImg>();
  ResizeAdvDlg = std::make_unique<TResizeAdvDlg>(this);
}

// Defined here, where the headers of the popup and the dialog are included, so that their types
// are complete when the smart pointers delete them.
TForm1::~TForm1() = default;

// Builds the window from the outside in: a vertical splitter with the header and the two views
// above and the settings below, and a horizontal splitter between the views. The order of the
// addWidget() calls gives the panes the indices 0 and 1 that the stretch factors and sizes refer
// to.
void TForm1::BuildLayout() {
  Panel1 = Named(new QWidget(this), "Panel1");
  setCentralWidget(Panel1);
  auto* p1 = new QVBoxLayout(Panel1);
  p1->setContentsMargins(0, 0, 0, 0);
  p1->setSpacing(0);

  Splitter1 = Named(new QSplitter(Qt::Vertical, Panel1), "Splitter1");
  Splitter1->setHandleWidth(4);
  Splitter1->setChildrenCollapsible(false);
  p1->addWidget(Splitter1);

  Panel2 = Named(new QWidget(Splitter1), "Panel2");
  auto* p2 = new QVBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  p2->setSpacing(0);
  p2->addWidget(BuildHeader());

  Splitter2 = Named(new QSplitter(Qt::Horizontal, Panel2), "Splitter2");
  Splitter2->setHandleWidth(3);
  Splitter2->setChildrenCollapsible(false);
  Splitter2->addWidget(BuildSourceView());
  Splitter2->addWidget(BuildResultView());
  // Extra width goes to the source view; the result view keeps its width until the user drags the
  // handle.
  Splitter2->setStretchFactor(0, 1);
  Splitter2->setStretchFactor(1, 0);
  p2->addWidget(Splitter2, 1);

  Splitter1->addWidget(Panel2);
  Splitter1->addWidget(BuildSettingsArea());
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  // The upper pane gets what is left of the design height after the status bar (19), the settings
  // (238) and the handle (4): 604 - 19 - 238 - 4 = 343.
  Splitter1->setSizes({kDesignClientHeight - 19 - 238 - 4, 238});
  // Dragging the handle moves the settings area, and the size button in it, without a move or
  // resize of the window itself, so an open size dialog has to be placed again from here.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] { FormResize(); });
  Splitter2->setSizes({kDesignClientWidth - 424 - 3, 424});

  // Status tips are written to this label by event(), not shown as temporary messages of the
  // status bar.
  StatusBar1 = Named(new QLabel(this), "StatusBar1");
  statusBar()->addWidget(StatusBar1, 1);
  statusBar()->setSizeGripEnabled(true);
  statusBar()->setFixedHeight(19);
}

QWidget* TForm1::BuildHeader() {
  Panel3 = Named(new QWidget(Panel2), "Panel3");
  Panel3->setAutoFillBackground(true);
  QPalette palette = Panel3->palette();
  palette.setColor(QPalette::Window, Qt::white);
  Panel3->setPalette(palette);
  Panel3->setFixedHeight(60);

  Image3 = Named(new QLabel(Panel3), "Image3");
  Image3->setGeometry(0, 0, 508, 60);
  Image3->setPixmap(QPixmap::fromImage(Resource("header.jpg")));

  Label6 = Named(new QLabel("Developed by Quillon", Panel3), "Label6");
  Label6->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelVersion = Named(new QLabel("Version", Panel3), "LabelVersion");
  LabelVersion->setFont(TahomaFont(13, true));
  LabelVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);

  BitGoHP = Named(new QToolButton(Panel3), "BitGoHP");
  BitGoHP->setIcon(Glyph("glyph_web.png"));
  BitGoHP->setIconSize(QSize(24, 24));
  BitGoHP->setFixedSize(43, 47);
  BitGoHP->setStatusTip("作者のWebサイトを開く");
  connect(BitGoHP, &QToolButton::clicked, this,
          [this] { Guarded(this, [this] { BitGoHPClick(); }); });
  // The header's children are in no layout. The filter calls PlaceHeaderControls() at each resize
  // of the header, and the call below places them for the first time.
  Panel3->installEventFilter(this);
  PlaceHeaderControls();
  return Panel3;
}

void TForm1::PlaceHeaderControls() {
  // Anchored to the header's top-right corner, as at the design width.
  const int right_gap = kDesignClientWidth - Panel3->width();
  auto place_right_aligned = [&](QLabel* label, int design_right, int top) {
    // The label has to take the size of its current text first, because its width decides where
    // its left edge goes.
    label->adjustSize();
    label->move(design_right - right_gap - label->width(), top);
  };
  place_right_aligned(Label6, 685 + 115, 16);
  place_right_aligned(LabelVersion, 743 + 57, 35);
  BitGoHP->move(798 - right_gap, 8);
}

// Builds view 0 of the pair that StartPan(), MovePan() and PickColor() serve. The signals of
// Image1 carry that index into pan_, so each view keeps its own drag state.
QWidget* TForm1::BuildSourceView() {
  Panel4 = Named(new QFrame(Splitter2), "Panel4");
  Panel4->setFrameShape(QFrame::Panel);
  Panel4->setFrameShadow(QFrame::Raised);
  auto* layout = new QVBoxLayout(Panel4);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);

  Panel6 = Named(TitleBar("Source", Panel4), "Panel6");
  LabelSrcPath = Named(new QLabel("LabelSrcPath", Panel6), "LabelSrcPath");
  LabelSrcPath->setFont(TahomaFont(9));
  LabelSrcPath->move(15, 5);
  LabelSrcPath->hide();
  layout->addWidget(Panel6);

  ScrollBox1 = ScrollBox("ScrollBox1", Panel4);
  Image1 = Named(new TImageView(), "Image1");
  Image1->SetEmpty(73, 73);
  ScrollBox1->setWidget(Image1);
  layout->addWidget(ScrollBox1, 1);

  // The placeholder is a child of the viewport, not of the picture, so it does not scroll. It lets
  // the mouse through to what lies below, and eventFilter() stretches it over the viewport at each
  // resize.
  Image5 = Named(new QLabel(ScrollBox1->viewport()), "Image5");
  Image5->setAlignment(Qt::AlignCenter);
  Image5->setAttribute(Qt::WA_TransparentForMouseEvents);
  Image5->setPixmap(QPixmap::fromImage(Resource("placeholder.png")));
  // File drops reach the window through this filter as well, since the viewport, not the window,
  // receives the drag events.
  ScrollBox1->viewport()->installEventFilter(this);

  PictureButtonLoad = Named(new controls::PictureButton(Panel4), "PictureButtonLoad");
  PictureButtonLoad->setFixedHeight(48);
  PictureButtonLoad->setPicture(Resource("button_load.png"));
  PictureButtonLoad->setCursor(Qt::PointingHandCursor);
  layout->addWidget(PictureButtonLoad);

  connect(PictureButtonLoad, &controls::PictureButton::clicked, this,
          [this] { Guarded(this, [this] { PictureButtonLoadClick(); }); });
  connect(Image1, &TImageView::MouseDown, this,
          [this](Qt::MouseButton, QPoint p) { StartPan(0, p); });
  connect(Image1, &TImageView::MouseMove, this, [this](QPoint p) { MovePan(0, p); });
  connect(Image1, &TImageView::MouseUp, this,
          [this](Qt::MouseButton, QPoint) { pan_[0].Dragging = false; });
  // Runs under Guarded(), as the other slots that may throw do, so that an exception ends in the
  // error box and does not pass through Qt's signal code.
  connect(Image1, &TImageView::DoubleClick, this,
          [this] { Guarded(this, [this] { PickColor(0); }); });
  return Panel4;
}

// Mirrors BuildSourceView() with view index 1 and adds the two tools of the title bar: the handle
// for dragging the result out and the "Draft View" tag.
QWidget* TForm1::BuildResultView() {
  Panel5 = Named(new QFrame(Splitter2), "Panel5");
  Panel5->setFrameShape(QFrame::Panel);
  Panel5->setFrameShadow(QFrame::Raised);
  auto* layout = new QVBoxLayout(Panel5);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);

  Panel7 = Named(TitleBar("After", Panel5), "Panel7");
  Image4 = Named(new QLabel(Panel7), "Image4");
  Image4->setPixmap(Glyph("drag_handle.png"));
  Image4->setFixedSize(16, 16);
  Image4->setCursor(Qt::PointingHandCursor);
  Image4->setStatusTip("ドラッグ＆ドロップで保存できます");
  Panel8 = Named(new QLabel("Draft View", Panel7), "Panel8");
  Panel8->setAlignment(Qt::AlignCenter);
  Panel8->setFixedSize(73, 18);
  Panel8->setAutoFillBackground(true);
  QPalette white_text = Panel8->palette();
  white_text.setColor(QPalette::WindowText, Qt::white);
  Panel8->setPalette(white_text);
  // Has to follow the white text palette above: it copies the palette the tag has at that moment
  // and replaces the background only.
  SetPanelColor(Panel8, kNavy);
  Panel8->setCursor(Qt::PointingHandCursor);
  Panel8->setStatusTip("全体像の確認");
  // Panel7 is watched for its resizes, which place the handle and the tag; Panel8 for the pointer
  // entering and leaving; Image4 for the press that starts a drag.
  Panel7->installEventFilter(this);
  Panel8->installEventFilter(this);
  Image4->installEventFilter(this);
  layout->addWidget(Panel7);

  ScrollBox2 = ScrollBox("ScrollBox2", Panel5);
  Image2 = Named(new TImageView(), "Image2");
  Image2->SetEmpty(73, 73);
  ScrollBox2->setWidget(Image2);
  layout->addWidget(ScrollBox2, 1);

  PictureButton2 = Named(new controls::PictureButton(Panel5), "PictureButton2");
  PictureButton2->setFixedHeight(48);
  PictureButton2->setPicture(Resource("button_save.png"));
  PictureButton2->setCursor(Qt::PointingHandCursor);
  layout->addWidget(PictureButton2);
  connect(PictureButton2, &controls::PictureButton::clicked, this,
          [this] { Guarded(this, [this] { PictureButton2Click(); }); });

  connect(Image2, &TImageView::MouseDown, this,
          [this](Qt::MouseButton, QPoint p) { StartPan(1, p); });
  connect(Image2, &TImageView::MouseMove, this, [this](QPoint p) { MovePan(1, p); });
  connect(Image2, &TImageView::MouseUp, this,
          [this](Qt::MouseButton, QPoint) { pan_[1].Dragging = false; });
  connect(Image2, &TImageView::DoubleClick, this,
          [this] { Guarded(this, [this] { PickColor(1); }); });
  return Panel5;
}

QWidget* TForm1::BuildSettingsArea() {
  Panel9 = Named(new QWidget(Splitter1), "Panel9");
  Panel9->setMinimumHeight(30);
  auto* row = new QHBoxLayout(Panel9);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  ScrollBox3 = ScrollBox("ScrollBox3", Panel9);
  ScrollBox3->setFrameShape(QFrame::NoFrame);
  auto* area = new QWidget();
  // The groups sit at fixed coordinates on a page of fixed size. A smaller window scrolls the
  // page, while the run button, outside the scroll box, stays in view.
  area->setFixedSize(782, 238);
  ScrollBox3->setWidget(area);
  row->addWidget(ScrollBox3, 1);

  PictureButtonGo = Named(new controls::PictureButton(Panel9), "PictureButtonGo");
  PictureButtonGo->setFixedWidth(66);
  PictureButtonGo->setPicture(Resource("button_run.png"));
  PictureButtonGo->setCursor(Qt::PointingHandCursor);
  row->addWidget(PictureButtonGo);
  // Not wrapped in Guarded(): the handler holds back an error of the run itself, because the wait
  // window has to be ended before the message box appears.
  connect(PictureButtonGo, &controls::PictureButton::clicked, this,
          [this] { PictureButtonGoClick(); });

  // "リサイズ"
  auto* group1 = Named(new QGroupBox("リサイズ", area), "GroupBox1");
  group1->setGeometry(16, 14, 250, 75);
  ComboDestSize = Named(new QComboBox(group1), "ComboDestSize");
  ComboDestSize->setFont(platform::DesignFont("MS UI Gothic", 11));
  ComboDestSize->setGeometry(10, 18, 231, 21);
  SpeedShowSizeAdv = Named(new QToolButton(group1), "SpeedShowSizeAdv");
  SpeedShowSizeAdv->setCheckable(true);
  SpeedShowSizeAdv->setIcon(Glyph("glyph_size_adv.png"));
  SpeedShowSizeAdv->setGeometry(10, 43, 22, 22);
  SpeedShowSizeAdv->setCursor(Qt::PointingHandCursor);
  connect(SpeedShowSizeAdv, &QToolButton::clicked, this,
          [this] { Guarded(this, [this] { SpeedShowSizeAdvClick(); }); });
  SpinWidth = Named(new TSpinEdit(group1), "SpinWidth");
  SpinWidth->setGeometry(37, 43, 63, 22);
  Label8 = Named(new QLabel("×", group1), "Label8");
  Label8->setFont(TahomaFont(16));
  Label8->move(106, 43);
  Label8->setCursor(Qt::PointingHandCursor);
  Label8->installEventFilter(this);
  SpinHeight = Named(new TSpinEdit(group1), "SpinHeight");
  SpinHeight->setGeometry(124, 43, 63, 22);
  Label1 = Named(new QLabel("にリサイズ", group1), "Label1");
  Label1->move(193, 51);

  // activated() fires for a choice by the user, even of the entry already selected, but not for
  // setCurrentIndex(). Code that sets the index therefore calls ComboDestSizeChange() itself.
  connect(ComboDestSize, qOverload<int>(&QComboBox::activated), this,
          [this] { Guarded(this, [this] { ComboDestSizeChange(); }); });
  connect(SpinWidth, &TSpinEdit::Changed, this, [this] { SpinChange(SpinWidth); });
  connect(SpinHeight, &TSpinEdit::Changed, this, [this] { SpinChange(SpinHeight); });

  RadioGroupWidth = Named(
      new TRadioGroup("サイズ調節", {"なし", "ボックス", "サイドカット", "ストレッチ", "フィット"},
                      2, area),
      "RadioGroupWidth");
  RadioGroupWidth->setGeometry(272, 14, 185, 75);
  // ReadSettings() casts the item index straight back to core::SizeMode, so the captions above
  // must stay in the order of the enum's values. The same holds for the box options and
  // core::BoxFill.
  RadioGroupWidth->SetItemIndex(int(core::SizeMode::Box));

  RadioGroupWidthOpt =
      Named(new TRadioGroup("ボックスオプション", {"指定色", "くもりガラス"}, 1, area),
            "RadioGroupWidthOpt");
  RadioGroupWidthOpt->setGeometry(463, 14, 303, 75);
  RadioGroupWidthOpt->SetItemIndex(int(core::BoxFill::FrostedGlass));
  ColorBoxWidth = Named(new TColorBox(area), "ColorBoxWidth");
  ColorBoxWidth->setGeometry(529, 31, 217, 22);
  // The colour box is a sibling of the option group and lies over it, so it has to be above the
  // group in the stacking order to be seen and clicked.
  ColorBoxWidth->raise();

  auto* group2 = Named(new QGroupBox("リサイズオプション (フィルタ)", area), "GroupBox2");
  group2->setGeometry(16, 95, 385, 130);
  CheckBoxWarp = Named(new QCheckBox("ワープシャープ", group2), "CheckBoxWarp");
  CheckBoxWarp->setGeometry(17, 16, 85, 17);
  CheckBoxWarp->setChecked(true);
  SpeedWarpBoost = Named(new QToolButton(group2), "SpeedWarpBoost");
  SpeedWarpBoost->setText("強さ2倍");
  SpeedWarpBoost->setCheckable(true);
  SpeedWarpBoost->setGeometry(106, 15, 81, 20);
  auto track_bar = [&](const char* name, int y, int position) {
    auto* bar = Named(new QSlider(Qt::Horizontal, group2), name);
    // The slider clamps what it is given to this range: a preset holding 9 would show, and later
    // be read back, as 7.
    bar->setRange(1, 7);
    bar->setPageStep(1);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    bar->setValue(position);
    bar->setGeometry(32, y, 137, 26);
    auto* weak = new QLabel("弱", group2);
    weak->move(17, y + 8);
    auto* strong = new QLabel("強", group2);
    strong->move(175, y + 8);
    return bar;
  };
  TrackBarWarp = track_bar("TrackBarWarp", 39, 5);
  CheckBoxSharp = Named(new QCheckBox("シャープ", group2), "CheckBoxSharp");
  CheckBoxSharp->setGeometry(17, 72, 97, 17);
  TrackBarSharp = track_bar("TrackBarSharp", 95, 3);
  ListFilterPreset = Named(new QListWidget(group2), "ListFilterPreset");
  ListFilterPreset->setGeometry(200, 16, 81, 105);
  // Both signals are needed. A click on the row already current applies the preset again after the
  // controls were changed by hand; the row change covers the keyboard. A click on a new row runs
  // the handler twice, which only sets the same values again.
  connect(ListFilterPreset, &QListWidget::itemClicked, this,
          [this] { Guarded(this, [this] { ListFilterPresetClick(); }); });
  connect(ListFilterPreset, &QListWidget::currentRowChanged, this,
          [this] { Guarded(this, [this] { ListFilterPresetClick(); }); });
  SpeedFilterLimit = Named(new QToolButton(group2), "SpeedFilterLimit");
  SpeedFilterLimit->setCheckable(true);
  SpeedFilterLimit->setChecked(true);
  SpeedFilterLimit->setText("拡大時のみ");
  SpeedFilterLimit->setIcon(Glyph("glyph_filter_limit.png"));
  SpeedFilterLimit->setIconSize(QSize(24, 33));
  SpeedFilterLimit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  SpeedFilterLimit->setGeometry(287, 16, 88, 105);
  SpeedFilterLimit->setStatusTip("拡大時のみフィルタを適用します");

  RadioGroupMethod = Named(
      new TRadioGroup("リサイズメソッド",
                      {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"}, 1,
                      area),
      "RadioGroupMethod");
  RadioGroupMethod->setGeometry(407, 95, 104, 130);
  // Takes the starting filter from the engine's own defaults, so the two cannot drift apart. The
  // captions must follow the numbering of filter_index.
  RadioGroupMethod->SetItemIndex(core::ResizeSettings{}.filter_index);

  auto* group3 = Named(new QGroupBox("Result Log", area), "GroupBox3");
  group3->setGeometry(517, 95, 249, 130);
  ResultLog = Named(new QTableWidget(4, 2, group3), "ResultLog");
  ResultLog->setGeometry(16, 16, 194, 103);
  ResultLog->setHorizontalHeaderLabels({"キー", "値"});
  ResultLog->verticalHeader()->hide();
  ResultLog->setColumnWidth(0, 111);
  ResultLog->setColumnWidth(1, 77);
  ResultLog->setSelectionBehavior(QAbstractItemView::SelectRows);
  ResultLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const char* keys[] = {"Source Size (x,y)", "Destination Size (x,y)", "Canvas Size (x,y)",
                        "Scalling Ratio"};
  // Every cell gets its item here, because ShowReport() writes through item(row, 1) without a test
  // and an unfilled cell would give it a null pointer.
  for (int r = 0; r < 4; ++r) {
    ResultLog->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(keys[r])));
    ResultLog->setItem(r, 1, new QTableWidgetItem(QString()));
    ResultLog->setRowHeight(r, 18);
  }
  MusicGauge1 = Named(new controls::LevelGauge(group3), "MusicGauge1");
  MusicGauge1->setGeometry(216, 17, 25, 72);
  Panel10 = Named(new QLabel("Q", group3), "Panel10");
  Panel10->setAlignment(Qt::AlignCenter);
  Panel10->setFrameShape(QFrame::Panel);
  Panel10->setFrameShadow(QFrame::Raised);
  Panel10->setGeometry(216, 95, 25, 25);
  return Panel9;
}

void TForm1::FormCreate() {
  // Each step may fail; the error is shown and the remaining steps skipped,
  // and the window still opens.
  Guarded(nullptr, [this] {
    // Has to be loaded before LoadSizePresets(), which also lists this file's sections as the
    // filter presets.
    filter_preset_ini_ = settings::IniFile::Load((app_dir_ + "filterpreset.ini").toStdString());
    LoadSizePresets();
    // The drop target on the source view.
    ScrollBox1->viewport()->setAcceptDrops(true);
    LabelVersion->setText("Version 1.00");
    SpeedFilterLimit->setText("拡大・原寸のみ\r\nフィルタをかける");
    Image1->SetEmpty(1, 1);
    Image2->SetEmpty(1, 1);
    // The version text has just changed, and with it the label's width, so the right-aligned
    // labels are placed again.
    PlaceHeaderControls();
  });
}

// Fills the size list from the preset file and the connected monitors, selects the first entry and
// then fills the filter list. An error in the preset lines is held back until the list has been
// filled, then thrown on to the caller.
void TForm1::LoadSizePresets() {
  const std::string path = (app_dir_ + "resize.ini").toStdString();
  const std::string text = settings::ReadSizePresetFile(path);
  std::vector<settings::SizePresetEntry> entries;
  std::vector<settings::MonitorInfo> monitors;
  for (const platform::Monitor& m : platform::Monitors())
    monitors.push_back({m.name, m.width, m.height});
  std::exception_ptr failure;
  try {
    // The entries are filled through a reference, so those already in the vector when a line fails
    // are still listed below.
    settings::BuildSizePresets(settings::SplitPresetLines(text), monitors, entries);
  } catch (...) {
    failure = std::current_exception();
  }
  ComboDestSize->clear();
  for (const auto& e : entries) {
    // An entry without a size of its own carries an invalid QVariant; ComboDestSizeChange() takes
    // that as "use the size of the source picture".
    ComboDestSize->addItem(QString::fromStdString(e.text),
                           e.has_size ? QVariant::fromValue<uint>(e.packed_size) : QVariant());
  }
  // Clears the selection, so that after a failure no entry looks chosen and the size fields are
  // left alone.
  ComboDestSize->setCurrentIndex(-1);
  if (failure) std::rethrow_exception(failure);
  // With an empty list the index stays -1, and the call below returns without touching the size
  // fields.
  ComboDestSize->setCurrentIndex(0);
  ComboDestSizeChange();
  ListFilterPreset->clear();
  for (const auto& name : filter_preset_ini_.Sections()) {
    ListFilterPreset->addItem(QString::fromStdString(name));
  }
}

void TForm1::ComboDestSizeChange() {
  const int index = ComboDestSize->currentIndex();
  if (index < 0) return;
  const QVariant tag = ComboDestSize->itemData(index);
  if (tag.isValid()) {
    const std::uint32_t packed = tag.toUInt();
    SpinWidth->SetValue(settings::PackedWidth(packed));
    SpinHeight->SetValue(settings::PackedHeight(packed));
  } else {
    // Reads the size of the source view's widget, so SetBitmap() has to come before this call when
    // a new picture is loaded.
    SpinWidth->SetValue(Image1->width());
    SpinHeight->SetValue(Image1->height());
  }
}

void TForm1::ListFilterPresetClick() {
  const int row = ListFilterPreset->currentRow();
  // With no current row, item(-1) would return null and the next statement would dereference it.
  if (row < 0) return;
  const settings::FilterPreset p = settings::ReadFilterPreset(
      filter_preset_ini_, ListFilterPreset->item(row)->text().toStdString());
  CheckBoxWarp->setChecked(p.use_warp);
  CheckBoxSharp->setChecked(p.use_sharp);
  SpeedWarpBoost->setChecked(p.warp_x2);
  TrackBarWarp->setValue(p.warp_value);
  TrackBarSharp->setValue(p.sharp_value);
}

// The hidden label is where the source path is kept; the names suggested for saving and dragging
// out are derived from it.
QString TForm1::SourcePath() const { return LabelSrcPath->text(); }

void TForm1::LoadSourceFile(const QString& path) {
  LabelSrcPath->setText(path);
  Image5->clear();
  Image5->hide();
  // Loads into a local first: if reading throws, source_ and the picture on show stay as they
  // were.
  core::Picture picture = io::LoadPicture(path.toStdString());
  source_ = std::move(picture);
  Image1->SetBitmap(source_.image);
  // Applies the selected size entry again, which is how an entry without a size follows the new
  // picture. It also replaces a size typed in by hand.
  ComboDestSizeChange();
}

void TForm1::PictureButtonLoadClick() {
  QStringList patterns;
  QStringList filters;
  // Makes one filter for each extension and collects the patterns for the combined one: "png" adds
  // "PNG (*.png)" to the list and "*.png" to the entry put in front of it.
  for (const std::string& ext : io::ReadableExtensions()) {
    const QString e = QString::fromStdString(ext);
    patterns << "*." + e;
    filters << QString("%1 (*.%2)").arg(e.toUpper(), e);
  }
  filters.prepend("すべての画像 (" + patterns.join(' ') + ")");
  QFileDialog dialog(this, "イメージを開く");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  // Needed for the preview: a native dialog does not show widgets added to Qt's layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A preview beside the file list.
  auto* preview = new QLabel(&dialog);
  preview->setFixedSize(160, 160);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // Puts the preview in a new column right of the existing ones, from row 1 to the last row. If
    // the dialog's layout is not a grid, this step is skipped.
    grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
  }
  connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& file) {
    QImageReader reader(file);
    reader.setScaledSize(QSize());
    // A folder or an unreadable file gives a null image, which empties the preview instead of
    // leaving the last picture there.
    const QImage image = reader.read();
    preview->setPixmap(image.isNull()
                           ? QPixmap()
                           : QPixmap::fromImage(image.scaled(preview->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation)));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  LoadSourceFile(dialog.selectedFiles().first());
}

// Starts the wait window as a separate process, runs the resize in this thread, then ends the wait
// window and shows any error of the run. The wait window reports its handle to the message
// endpoint; whether that report came decides how it is ended.
void TForm1::PictureButtonGoClick() {
  // A request while a run is under way (a click handled at one of the run's
  // own event-processing points) is ignored, so that every run's wait window
  // ends with that run.
  if (running_) return;
  const FlagScope running(running_);

  // Cleared before the launch, so that the quit message below cannot go to the window of an
  // earlier run.
  WaitWindowHandle = 0;
  // The child gets this window's handle as a decimal number to report back to. If the endpoint
  // could not be created the number is 0, no report arrives here, and the process is terminated
  // below.
  const QString arguments = platform::kWaitWindowSwitch.toString() + " " +
                            QString::number(static_cast<std::uint32_t>(Handle())) + " /show";
  platform::ProcessHandle process =
      platform::LaunchProcess(app_dir_ + "utils/pendrel.dll", arguments, 5);
  QCoreApplication::processEvents();

  QApplication::setOverrideCursor(Qt::WaitCursor);
  // An error is kept until the cursor is restored and the wait window is gone; otherwise the
  // message box would open under the wait cursor.
  std::exception_ptr failure;
  try {
    if (job_hook_) job_hook_();
    // The settings are read once into a temporary, so controls changed while the run processes
    // events do not affect it.
    core::RunResize(ReadSettings(), source_, *this);
  } catch (...) {
    failure = std::current_exception();
  }
  QApplication::restoreOverrideCursor();

  // Gives a handle report still waiting in the event queue a chance to be handled before
  // WaitWindowHandle is tested.
  QCoreApplication::processEvents();
  bool closed = false;
  if (WaitWindowHandle != 0) {
    // A wait window that does not answer within the bounded wait is
    // terminated below like one that never reported.
    closed = platform::SendMessageTimeout(WaitWindowHandle, platform::WM_QUIT, 0, 0,
                                          platform::kSendTimeout)
                 .has_value();
  }
  // Starts from an empty record, so nothing of the previous run remains. ExitCode is filled in
  // only when the window closed on request, Terminated only when the process had to be stopped.
  LastRun = RunRecord{};
  LastRun.Launched = bool(process);
  LastRun.ClosedByMessage = closed;
  if (closed && process) {
    // The wait window ends its process as it closes; collect it here.
    LastRun.ExitCode = platform::WaitForProcess(process, std::chrono::seconds(2));
  }
  if (!closed && process) {
    platform::TerminateProcess(process, 0);
    LastRun.Terminated = true;
  }
  process.Close();

  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      ShowError(this, e);
    }
  }
}

// Gives 0 until the endpoint exists, and also after its creation has failed.
platform::WindowHandle TForm1::Handle() const { return endpoint_ ? endpoint_->Handle() : 0; }

void TForm1::CreateMessageEndpoint() {
  Guarded(nullptr, [this] {
    endpoint_ = std::make_unique<platform::MessageEndpoint>(
        [this](std::uint32_t msg, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
          // The one message acted upon. It stores the handle PictureButtonGoClick() later sends
          // the quit message to; any other message is answered with 0 and ignored.
          if (msg == platform::WM_WAITWINDOW_HANDLE)
            WaitWindowHandle = static_cast<platform::WindowHandle>(wparam);
          return 0;
        },
        [this] {
          // The right and bottom edges are computed because QRect::right() is one less than left
          // plus width: from left 100 and width 848 it gives 947, where 948 is wanted.
          const QRect r = frameGeometry();
          return platform::WindowRect{r.left(), r.top(), r.left() + r.width(),
                                      r.top() + r.height()};
        },
        this);
  });
}

core::ResizeSettings TForm1::ReadSettings() const {
  core::ResizeSettings s;
  s.dest_width = SpinWidth->Value();
  s.dest_height = SpinHeight->Value();
  s.filter_index = RadioGroupMethod->ItemIndex();
  s.size_mode = core::SizeMode(RadioGroupWidth->ItemIndex());
  s.box_fill = core::BoxFill(RadioGroupWidthOpt->ItemIndex());
  s.box_color = ColorBoxWidth->Selected();
  s.warp_on = CheckBoxWarp->isChecked();
  s.warp_level = TrackBarWarp->value();
  s.warp_boost = SpeedWarpBoost->isChecked();
  s.sharp_on = CheckBoxSharp->isChecked();
  s.sharp_level = TrackBarSharp->value();
  s.only_when_enlarging = SpeedFilterLimit->isChecked();
  return s;
}

// The row numbers match the order of the keys written in BuildSettingsArea(); a change in one
// place needs the same change in the other.
void TForm1::ShowReport(const core::ResizeReport& report) {
  ResultLog->item(0, 1)->setText(
      QString::fromStdString(core::FormatSize(report.source_width, report.source_height)));
  ResultLog->item(1, 1)->setText(
      QString::fromStdString(core::FormatSize(report.scaled_width, report.scaled_height)));
  ResultLog->item(2, 1)->setText(
      QString::fromStdString(core::FormatSize(report.canvas_width, report.canvas_height)));
  ResultLog->item(3, 1)->setText(QString::fromStdString(core::FormatRatio(report.scale_ratio)));
  MusicGauge1->setProgress(core::GaugeValue(report.scale_ratio));
}

void TForm1::ShowResult(const core::Bitmap& result) {
  // Keeps its own copy: saving, dragging out and picking a colour work from result_, not from the
  // view.
  result_ = result;
  Image2->SetBitmap(result_);
}

void TForm1::Label8Click() {
  // Both values are read before either is set, since the first SetValue() overwrites one of them:
  // 1024 × 768 becomes 768 × 1024.
  const int old_width = SpinWidth->Value();
  const int old_height = SpinHeight->Value();
  SpinWidth->SetValue(old_height);
  SpinHeight->SetValue(old_width);
}

void TForm1::BitGoHPClick() {
  const auto answer = QMessageBox::question(this, "確認", "作者のWebサイトを開きますか？",
                                            QMessageBox::Yes | QMessageBox::No);
  // Escape and the box's close button end up here too, as No is the only button they can stand
  // for.
  if (answer == QMessageBox::No) return;
  QDesktopServices::openUrl(QUrl(WebSiteAddress()));
}

void TForm1::SpinChange(TSpinEdit* edit) {
  // Changes signalled while the field is resetting itself are passed over, so that a reset does
  // not lead into another one.
  if (edit->Resetting()) return;
  ClearEmptySpin(edit);
}

// The anchor is a point of the picture and stays after the button is released; PickColor() reads
// it as the place of a double click.
void TForm1::StartPan(int view, QPoint pos) {
  pan_[view].Dragging = true;
  pan_[view].Anchor = pos;
}

void TForm1::MovePan(int view, QPoint pos) {
  if (!pan_[view].Dragging) return;
  QScrollArea* box = view == 0 ? ScrollBox1 : ScrollBox2;
  QScrollBar* h = box->horizontalScrollBar();
  QScrollBar* v = box->verticalScrollBar();
  // Scrolls by the distance from the anchor to the pointer: anchor 100, pointer 90 and bar at 40
  // give 50. The anchor is not moved along, because positions are relative to the picture and the
  // scroll brings the anchored point back under the pointer. The bars stop at their ends by
  // themselves.
  h->setValue(h->value() + pan_[view].Anchor.x() - pos.x());
  v->setValue(v->value() + pan_[view].Anchor.y() - pos.y());
}

void TForm1::PickColor(int view) {
  // The source is converted to a bitmap for each pick, while the result is already held as one.
  const core::Bitmap picture = view == 0 ? core::PictureToBitmap(source_) : result_;
  const QPoint at = pan_[view].Anchor;
  const core::Color color = picture.Pixels(at.x(), at.y());
  if (color == 0xFFFFFFFF) return;  // no picture under the anchor
  ColorBoxWidth->SetSelected(color);
}

void TForm1::SetStatusText(const QString& text) { StatusBar1->setText(text); }

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    SetStatusText(static_cast<QStatusTipEvent*>(event)->tip());
    // Handled here and not passed on: QMainWindow would show the tip as a temporary message, which
    // hides StatusBar1 while it lasts. An empty tip clears the label.
    return true;
  }
  return QMainWindow::event(event);
}

// Handles the events of child widgets that have no class of their own here. Returning true keeps
// an event from its widget; the other branches only react and let it go on.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The null test is needed because the header installs this filter on its panel before ScrollBox1
  // is built.
  if (ScrollBox1 && watched == ScrollBox1->viewport()) {
    switch (event->type()) {
      case QEvent::Resize:
        Image5->setGeometry(ScrollBox1->viewport()->rect());
        break;
      case QEvent::DragEnter:
      // Both events derive from QDropEvent, so one cast serves. The first URL alone decides: a
      // local file is accepted as a copy, a web address is left to the default handling.
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls() && drag->mimeData()->urls().first().isLocalFile()) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
          return true;
        }
        break;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile()) {
          drop->setDropAction(Qt::CopyAction);
          // The drop is accepted before the file is read, so an unreadable picture leads to the
          // error box, not to a refused drop.
          drop->accept();
          const QString path = urls.first().toLocalFile();
          Guarded(this, [this, path] { LoadSourceFile(path); });
          return true;
        }
        break;
      }
      default:
        break;
    }
  } else if (watched == Label8) {
    // The label behaves like a link: blue and underlined under the pointer. On leaving, the text
    // colour comes from the application's palette, so it fits the current theme.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      const bool hover = event->type() == QEvent::Enter;
      QFont font = Label8->font();
      font.setUnderline(hover);
      Label8->setFont(font);
      QPalette palette = Label8->palette();
      palette.setColor(
          QPalette::WindowText,
          hover ? QColor(Qt::blue) : QApplication::palette().color(QPalette::WindowText));
      Label8->setPalette(palette);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      Guarded(this, [this] { Label8Click(); });
      return true;
    }
  } else if (watched == Panel8) {
    if (event->type() == QEvent::Enter) Guarded(this, [this] { Panel8MouseEnter(); });
    if (event->type() == QEvent::Leave) Guarded(this, [this] { Panel8MouseLeave(); });
  } else if (watched == Image4 && event->type() == QEvent::MouseButtonPress) {
    Guarded(this, [this] { Image4MouseDown(); });
    return true;
  } else if (watched == Panel3 && event->type() == QEvent::Resize) {
    PlaceHeaderControls();
  } else if (watched == Panel7 && event->type() == QEvent::Resize) {
    // 422 is the title bar's width at the design size, the pane's 424 less its margins of 1 on
    // both sides. At 522 the gap is -100, so the handle moves from 321 to 421 and keeps its
    // distance to the right edge.
    const int right_gap = 424 - 2 - Panel7->width();
    Image4->move(321 - right_gap, 5);
    Panel8->move(343 - right_gap, 4);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FormResize();
}

// Keeps an open size dialog beside its button while the window is moved or resized or the splitter
// is dragged. The dialog is null during construction, when such events can already arrive.
void TForm1::FormResize() {
  if (ResizeAdvDlg && SpeedShowSizeAdv->isChecked()) ResizeAdvDlg->PlaceAtButton();
}

void TForm1::SpeedShowSizeAdvClick() {
  // The button has toggled before clicked() is sent, so this is the new state: checked means open
  // the dialog.
  if (SpeedShowSizeAdv->isChecked()) {
    // Placed before it is shown, so that it does not appear at its old position first.
    ResizeAdvDlg->PlaceAtButton();
    PopImg->hide();
    ResizeAdvDlg->show();
    ResizeAdvDlg->raise();
  } else {
    ResizeAdvDlg->hide();
  }
}

void TForm1::Panel8MouseEnter() {
  const QPoint p = Panel8->mapToGlobal(QPoint(0, 0));
  SetPanelColor(Panel8, QColor(66, 66, 255));
  // Puts the popup's right edge 50 pixels right of the tag's left edge and its top 20 below the
  // tag's top. With the tag at (800, 300) and a popup 400 wide that is (450, 320). The tag is 18
  // high, so the popup leaves it uncovered and does not take the pointer from it.
  PopImg->ShowAt(QPoint(p.x() - PopImg->width() + 50, p.y() + 20), Image2->Image());
}

void TForm1::Panel8MouseLeave() {
  SetPanelColor(Panel8, kNavy);
  // Lets the tag be repainted in its resting colour before the fade begins.
  QCoreApplication::processEvents();
  PopImg->FadeOut();
}

// Returns false without writing when there is no result. An error while writing is not caught
// here; it goes up to the Guarded() around the calling handler.
bool TForm1::SaveResult(const QString& path) {
  if (result_.Empty()) return false;
  io::SaveImageByExtension(result_, path.toStdString());
  return true;
}

void TForm1::PictureButton2Click() {
  if (result_.Empty()) {
    // Nothing to save yet: say so rather than write an empty file.
    QMessageBox::information(this, QApplication::applicationName(),
                             "保存する結果がまだありません。先にリサイズを実行してください。");
    return;
  }
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // The system's own dialog is used unless the environment variable is set to a non-empty value.
  dialog.setOption(QFileDialog::DontUseNativeDialog,
                   !qEnvironmentVariableIsEmpty("ORVANE_PLAIN_DIALOGS"));
  dialog.setNameFilters(SaveDialogFilters());
  dialog.selectNameFilter(SaveDialogFilters().first());
  dialog.selectFile(QString::fromStdString(io::SuggestedFileName(SourcePath().toStdString())));
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  SaveResult(dialog.selectedFiles().first());
}

// The first entry is the one preselected in the save dialog, so the order decides the default
// format.
QStringList TForm1::SaveDialogFilters() {
  return {"PNG イメージ (*.png)", "GIF 画像 (*.gif)", "JPEG イメージファイル (*.jpg)",
          "JPEG イメージファイル (*.jpeg)", "ビットマップ (*.bmp)"};
}

// Builds the path in the temporary folder with the suggested file name, because a drop target
// usually names its copy after the file it receives.
QString TForm1::DragOutPath() const {
  QString folder = QDir::tempPath();
  if (!folder.endsWith('/')) folder += '/';
  return folder + QString::fromStdString(io::SuggestedFileName(SourcePath().toStdString()));
}

void TForm1::Image4MouseDown() {
  if (result_.Width() == 0) return;
  const QString path = DragOutPath();
  // The file has to exist before the drag starts, since the drag carries only its URL.
  SaveResult(path);
  // The file lives only while the drag lasts; a drop target copies it.
  struct Remove {
    QString path;
    // Runs when the handler is left, also by an exception during the drag, so the temporary file
    // does not stay behind.
    ~Remove() { QFile::remove(path); }
  } remove{path};
  auto* mime = new QMimeData();
  mime->setUrls({QUrl::fromLocalFile(path)});
  auto* drag = new QDrag(Image4);
  // The drag takes ownership of the MIME data, which is why it is not deleted here.
  drag->setMimeData(mime);
  if (drag_hook_) {
    drag_hook_(drag);
    // With a hook the drag is not executed, so Qt does not dispose of it and it has to be deleted
    // by hand.
    delete drag;
  } else {
    // Blocks until the drop or its cancellation, so the file is removed only afterwards. Copy is
    // the one action offered, so a target is not invited to move the file away.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
  }
}

}  // namespace orvane::ui
