// The main window as a user meets it: start-up state, the preset lists,
// loading pictures, panning, colour pick, the size boxes, the swap label,
// saving and drag-out, and the Draft View. Widgets are found by
// their design names, and the buttons that start work are clicked.
#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "controls/close_cross.h"
#include "controls/color_box.h"
#include "controls/fit_image.h"
#include "controls/image_view.h"
#include "controls/level_gauge.h"
#include "controls/picture_button.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "core/color.h"
#include "main_window_fixture.h"
#include "modal_answerer.h"
#include "picture_files.h"
#include "scoped_state.h"
#include "ui/application.h"
#include "ui/draft_view_popup.h"
#include "ui/object_names.h"
#include "ui/open_picture_dialog.h"
#include "ui/resize_settings_panel.h"
#include "ui/result_export.h"
#include "ui/size_tool.h"
#include "ui/wallpaper_menu.h"
#include "ui/window_parts.h"

namespace orvane::ui {
namespace {

using controls::SpinEdit;

// The window's language for the life of the object: English as under an English locale,
// Japanese as under a Japanese one.
class WindowLanguage : public orvane::testing::ScopedLanguage {
 public:
  explicit WindowLanguage(core::msg::Language language)
      : ScopedLanguage(language, [](core::msg::Language l) {
          ChooseLanguage(l == core::msg::Language::English
                             ? QLocale(QLocale::English, QLocale::UnitedStates)
                             : QLocale(QLocale::Japanese, QLocale::Japan));
        }) {}
};

TEST_F(MainWindowTest, OpensCentredAndFreelyResizable) {
  auto window = MakeWindow();
  const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window->geometry().center() - desktop.center()).manhattanLength(), 2);
  EXPECT_EQ(window->minimumSize(), QSize(0, 0));
  window->show();
  window->resize(120, 90);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(120, 90));
}

TEST_F(MainWindowTest, PictureButtonsHaveTheGrooveLookAndTheGaugeNoPeakHold) {
  auto window = MakeWindow();
  for (const char* name : {names::kGoButton, names::kLoadButton, names::kSaveButton}) {
    EXPECT_EQ(Find<controls::PictureButton>(window.get(), name)->buttonStyle(),
              controls::ButtonStyle::Groove)
        << name;
  }
  EXPECT_FALSE(Find<controls::LevelGauge>(window.get(), names::kGauge)->peakHold());
}

TEST_F(MainWindowTest, StartsWithTheDesignedSettings) {
  auto window = MakeWindow();
  EXPECT_EQ(window->windowTitle(), "Orvane");
  EXPECT_EQ(Find<QLabel>(window.get(), names::kVersionLabel)->text(), "Version 1.00");
  auto* filter_limit = Find<QToolButton>(window.get(), names::kFilterLimit);
  EXPECT_EQ(filter_limit->text(), "拡大・原寸のみ\r\nフィルタをかける");
  EXPECT_TRUE(filter_limit->isChecked());
  EXPECT_EQ(Find<controls::RadioGroup>(window.get(), names::kSizeMode)->itemIndex(), 1);
  EXPECT_EQ(Find<controls::RadioGroup>(window.get(), names::kBoxFill)->itemIndex(), 1);
  auto* method = Find<controls::RadioGroup>(window.get(), names::kFilterMethod);
  EXPECT_EQ(method->itemIndex(), 5);
  ASSERT_EQ(method->count(), 7);
  EXPECT_EQ(method->item(5)->text(), "Lanczos3");
  EXPECT_EQ(method->item(4)->text(), "B-Spline");
  EXPECT_EQ(Find<controls::ColorBox>(window.get(), names::kBoxColor)->selectedColor(),
            core::kBlack);
  auto* log = Find<QTableWidget>(window.get(), names::kResultLog);
  EXPECT_EQ(log->rowCount(), 4);
  EXPECT_EQ(log->item(3, 0)->text(), "Scalling Ratio");
  EXPECT_TRUE(Find<QLabel>(window.get(), names::kSourcePlaceholder)->isVisibleTo(window.get()));
  EXPECT_EQ(Find<QLabel>(window.get(), names::kSourcePathLabel)->text(), "LabelSrcPath");
  EXPECT_EQ(SourceView(window.get())->size(), QSize(1, 1));

  // The first size entry (a monitor, or the first line of resize.ini) is
  // applied to the size boxes.
  EXPECT_EQ(Find<QComboBox>(window.get(), names::kSizeList)->currentIndex(), 0);
  EXPECT_GT(WidthBox(window.get())->readValue(), 1);
  const core::ResizeSettings s = window->settingsPanel()->settings();
  EXPECT_EQ(s.size_mode, core::SizeMode::Box);
  EXPECT_EQ(s.box_fill, core::BoxFill::FrostedGlass);
  EXPECT_EQ(s.filter_index, 5);
  EXPECT_TRUE(s.warp_on);
  EXPECT_EQ(s.warp_level, 5);
  EXPECT_FALSE(s.warp_boost);
  EXPECT_FALSE(s.sharp_on);
  EXPECT_EQ(s.sharp_level, 3);
  EXPECT_TRUE(s.only_when_enlarging);
}

// Each control reaches its own field: a distinct value in every control, and
// every field must show the value of its control and no other.
TEST_F(MainWindowTest, EverySettingsControlFeedsItsField) {
  auto window = MakeWindow();
  const QWidget* w = window.get();
  WidthBox(w)->setClampedValue(1234);
  HeightBox(w)->setClampedValue(567);
  Find<controls::RadioGroup>(w, names::kFilterMethod)->setItemIndex(2);
  Find<controls::RadioGroup>(w, names::kSizeMode)->setItemIndex(4);
  Find<controls::RadioGroup>(w, names::kBoxFill)->setItemIndex(0);
  Find<controls::ColorBox>(w, names::kBoxColor)->setSelectedColor(core::RGB(1, 2, 3));
  Find<QCheckBox>(w, names::kWarpCheck)->setChecked(false);
  Find<QSlider>(w, names::kWarpLevel)->setValue(7);
  Find<QToolButton>(w, names::kWarpBoost)->setChecked(true);
  Find<QCheckBox>(w, names::kSharpCheck)->setChecked(true);
  Find<QSlider>(w, names::kSharpLevel)->setValue(6);
  Find<QToolButton>(w, names::kFilterLimit)->setChecked(false);

  const core::ResizeSettings s = window->settingsPanel()->settings();
  EXPECT_EQ(s.dest_width, 1234);
  EXPECT_EQ(s.dest_height, 567);
  EXPECT_EQ(s.filter_index, 2);
  EXPECT_EQ(s.size_mode, core::SizeMode::Fit);
  EXPECT_EQ(s.box_fill, core::BoxFill::Color);
  EXPECT_EQ(s.box_color, core::RGB(1, 2, 3));
  EXPECT_FALSE(s.warp_on);
  EXPECT_EQ(s.warp_level, 7);
  EXPECT_TRUE(s.warp_boost);
  EXPECT_TRUE(s.sharp_on);
  EXPECT_EQ(s.sharp_level, 6);
  EXPECT_FALSE(s.only_when_enlarging);
}

TEST_F(MainWindowTest, FailedStartUpStepShowsItsErrorAndSkipsTheRest) {
  Write("resize.ini", "Full HD=1920x1080\nbroken=12xabc\n");
  std::unique_ptr<MainWindow> window;
  {
    testing::ModalAnswerer boxes;
    window = MakeWindow();
    EXPECT_EQ(boxes.Shown(), "'abc' は整数ではありません");
  }
  // The window still opens, as designed before the later steps.
  EXPECT_EQ(Find<QLabel>(window.get(), names::kVersionLabel)->text(), "Version");
  EXPECT_EQ(Find<QToolButton>(window.get(), names::kFilterLimit)->text(), "拡大時のみ");
  EXPECT_EQ(SourceView(window.get())->size(), QSize(73, 73));
  EXPECT_FALSE(Find<QScrollArea>(window.get(), names::kSourceScroll)->viewport()->acceptDrops());
  // The entries read before the bad line are listed.
  EXPECT_GE(ComboIndexOf(Find<QComboBox>(window.get(), names::kSizeList), "Full HD"), 0);
}

TEST_F(MainWindowTest, SizeListEndsWithOriginalAndFillsTheSizeBoxes) {
  auto window = MakeWindow();
  auto* combo = Find<QComboBox>(window.get(), names::kSizeList);
  EXPECT_EQ(combo->itemText(combo->count() - 1), "原寸");
  const int square = ComboIndexOf(combo, "square");
  ASSERT_GE(square, 0);
  EXPECT_EQ(combo->itemText(square), "square [100×100]");
  window->settingsPanel()->selectSizeEntry(square);
  EXPECT_EQ(WidthBox(window.get())->readValue(), 100);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 100);

  // "Original" takes the loaded picture's own size, then follows each load.
  window->settingsPanel()->selectSizeEntry(combo->count() - 1);
  window->loadSourceFile(PictureFile("p.png", 64, 48));
  EXPECT_EQ(WidthBox(window.get())->readValue(), 64);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 48);

  // In English the entry reads in English and still stands for the picture's size.
  const WindowLanguage english(core::msg::Language::English);
  window = MakeWindow();
  combo = Find<QComboBox>(window.get(), names::kSizeList);
  EXPECT_EQ(combo->itemText(combo->count() - 1), "Original size");
  window->loadSourceFile(PictureFile("q.png", 30, 20));
  window->settingsPanel()->selectSizeEntry(combo->count() - 1);
  EXPECT_EQ(WidthBox(window.get())->readValue(), 30);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 20);
}

// The shipped sizes, 5K and the phones' tall sides among them, are made as listed, none pulled
// into a smaller range.
TEST_F(MainWindowTest, EveryShippedSizePresetIsMadeAsListed) {
  QFile shipped(QCoreApplication::applicationDirPath() + "/../bin/resize.ini");
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << shipped.fileName().toStdString();
  const QByteArray text = shipped.readAll();
  Write("resize.ini", text);
  auto window = MakeWindow();
  auto* combo = Find<QComboBox>(window.get(), names::kSizeList);
  int checked = 0;
  for (const QByteArray& line : text.split('\n')) {
    if (!line.contains('=')) continue;
    const QString name = QString::fromUtf8(line.left(line.indexOf('=')));
    const QList<QByteArray> size = line.mid(line.indexOf('=') + 1).trimmed().split('x');
    ASSERT_EQ(size.size(), 2) << line.toStdString();
    const int index = combo->findText(name + " [" + size[0] + "×" + size[1] + "]");
    ASSERT_GE(index, 0) << line.toStdString();
    window->settingsPanel()->selectSizeEntry(index);
    EXPECT_EQ(WidthBox(window.get())->readValue(), size[0].toInt()) << line.toStdString();
    EXPECT_EQ(HeightBox(window.get())->readValue(), size[1].toInt()) << line.toStdString();
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

TEST_F(MainWindowTest, FilterPresetClickSetsTheFiveControls) {
  auto window = MakeWindow();
  window->show();
  auto* list = Find<QListWidget>(window.get(), names::kFilterPresets);
  ASSERT_EQ(list->count(), 2);
  // Tabbing into the list applies nothing, although Qt makes a row current.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Find<QCheckBox>(window.get(), names::kSharpCheck)->setFocus();
  for (int i = 0; i < 10 && QApplication::focusWidget() != list; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  ASSERT_GE(list->currentRow(), 0);  // what used to apply a preset
  EXPECT_EQ(window->settingsPanel()->settings().warp_level, 5);
  EXPECT_TRUE(window->settingsPanel()->settings().warp_on);
  // A key that moves the selection chooses: the second preset, then the first.
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(window->settingsPanel()->settings().warp_level, 1);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(window->settingsPanel()->settings().warp_level, 2);
  Find<QSlider>(window.get(), names::kWarpLevel)->setValue(4);
  auto click_item = [&](int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row)).center());
  };
  click_item(0);
  const core::ResizeSettings soft = window->settingsPanel()->settings();
  EXPECT_FALSE(soft.warp_on);
  EXPECT_TRUE(soft.sharp_on);
  EXPECT_TRUE(soft.warp_boost);
  EXPECT_EQ(soft.warp_level, 2);
  EXPECT_EQ(soft.sharp_level, 6);
  // A preset without keys takes the defaults: all off, levels 1.
  click_item(1);
  const core::ResizeSettings empty = window->settingsPanel()->settings();
  EXPECT_FALSE(empty.warp_on);
  EXPECT_FALSE(empty.sharp_on);
  EXPECT_FALSE(empty.warp_boost);
  EXPECT_EQ(empty.warp_level, 1);
  EXPECT_EQ(empty.sharp_level, 1);
}

TEST_F(MainWindowTest, LoadingShowsThePictureAndHidesThePlaceholderForGood) {
  auto window = MakeWindow();
  const QString path = PictureFile("photo.png", 120, 90);
  window->loadSourceFile(path);
  EXPECT_EQ(window->sourcePath(), path);
  EXPECT_FALSE(Find<QLabel>(window.get(), names::kSourcePlaceholder)->isVisibleTo(window.get()));
  EXPECT_EQ(SourceView(window.get())->size(), QSize(120, 90));

  // A failed load: the path is taken, the old picture stays, the error
  // reaches the caller (the handlers show it) with the reader's text.
  const QString bad = dir_.filePath("notes.xyz");
  Write("notes.xyz", "not a picture");
  try {
    window->loadSourceFile(bad);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "拡張子 .xyz の画像形式は処理できません");
  }
  EXPECT_EQ(window->sourcePath(), bad);
  EXPECT_EQ(SourceView(window.get())->size(), QSize(120, 90));
  EXPECT_FALSE(Find<QLabel>(window.get(), names::kSourcePlaceholder)->isVisibleTo(window.get()));
}

TEST_F(MainWindowTest, LoadButtonOpensTheDialogAndLoadsTheChosenFile) {
  auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(QDir(dir_.path()).mkdir("album"));
  const QString path = PictureFile("album/chosen.png", 33, 22);
  const QString neighbour = PictureFile("album/next.png", 44, 11);
  QString start_folder, typed;
  testing::ModalAnswerer answer({}, [&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    start_folder = files->directory().absolutePath();
    testing::TypeFileName(files, typed);
    QMetaObject::invokeMethod(files, "accept");
  });
  // Before any picture: the current folder, whatever folder a file dialog saw last.
  typed = path;  // the full path, as a user may type it
  Click(Find<controls::PictureButton>(window.get(), names::kLoadButton));
  EXPECT_EQ(answer.Dialogs(), 1);
  EXPECT_EQ(start_folder, QDir::current().absolutePath());
  EXPECT_EQ(window->sourcePath(), path);
  EXPECT_EQ(SourceView(window.get())->size(), QSize(33, 22));

  // Then next to the picture shown, so that a bare name means its neighbour.
  typed = "next.png";
  Click(Find<controls::PictureButton>(window.get(), names::kLoadButton));
  EXPECT_EQ(answer.Dialogs(), 2);
  EXPECT_EQ(start_folder, QFileInfo(path).absolutePath());
  EXPECT_EQ(QFileInfo(window->sourcePath()).canonicalFilePath(),
            QFileInfo(neighbour).canonicalFilePath());
  EXPECT_EQ(SourceView(window.get())->size(), QSize(44, 11));

  // A folder that has gone since falls back to the current one.
  ASSERT_TRUE(QDir(dir_.filePath("album")).removeRecursively());
  typed = PictureFile("back.png", 5, 5);
  Click(Find<controls::PictureButton>(window.get(), names::kLoadButton));
  EXPECT_EQ(answer.Dialogs(), 3);
  EXPECT_EQ(start_folder, QDir::current().absolutePath());
  EXPECT_EQ(window->sourcePath(), typed);
}

TEST_F(MainWindowTest, PhotographsComeUprightUnlessAskedToStayAsStored) {
  using namespace orvane::testing;
  JpegOptions sideways;
  sideways.exif = ExifPayload(OrientationTiff(6));  // stored turned a quarter
  const QString path = dir_.filePath("portrait.jpg");
  WriteFile(path.toStdString(), EncodeJpeg(Photo(30, 20), sideways));
  auto window = MakeWindow();
  window->loadSourceFile(path);
  EXPECT_EQ(SourceView(window.get())->size(), QSize(20, 30));
  auto* upright = window->findChild<QAction*>(names::kAutoOrientAction);
  ASSERT_NE(upright, nullptr);
  EXPECT_TRUE(SourceView(window.get())->actions().contains(upright));  // its context menu
  upright->trigger();
  window->loadSourceFile(path);
  EXPECT_EQ(SourceView(window.get())->size(), QSize(30, 20));
}

// The open dialog's preview shows a picture as a load would (upright when
// asked), through the same readers and a limit of its own: a small file
// declaring a huge picture shows nothing instead of taking gigabytes.
TEST_F(MainWindowTest, OpenDialogPreviewKeepsToTheLoadLimits) {
  using namespace orvane::testing;
  JpegOptions sideways;
  sideways.exif = ExifPayload(OrientationTiff(6));
  const QString portrait = dir_.filePath("portrait.jpg");
  WriteFile(portrait.toStdString(), EncodeJpeg(Photo(160, 80), sideways));
  const QString huge = dir_.filePath("huge.png");
  WriteFile(huge.toStdString(), PngHeaderOnly(9000, 9000));  // over the preview's limit
  ASSERT_GT(9000LL * 9000, ui::OpenPictureDialog::kPreviewMaxPixels);

  QAction auto_orient("upright", nullptr);
  auto_orient.setCheckable(true);
  auto_orient.setChecked(true);
  ui::OpenPictureDialog dialog(&auto_orient, nullptr);
  emit dialog.currentChanged(portrait);
  ASSERT_FALSE(dialog.preview()->pixmap().isNull());
  EXPECT_EQ(dialog.preview()->pixmap().size(), QSize(80, 160));
  emit dialog.currentChanged(huge);
  EXPECT_TRUE(dialog.preview()->pixmap().isNull());
}

TEST_F(MainWindowTest, DroppingFilesLoadsTheFirst) {
  auto window = MakeWindow();
  const QString first = PictureFile("first.png", 30, 20);
  const QString second = PictureFile("second.png", 50, 40);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  QWidget* target = Find<QScrollArea>(window.get(), names::kSourceScroll)->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  EXPECT_EQ(window->sourcePath(), first);
  EXPECT_EQ(SourceView(window.get())->size(), QSize(30, 20));
}

TEST_F(MainWindowTest, SwapLabelExchangesWidthAndHeight) {
  auto window = MakeWindow();
  window->show();
  window->settingsPanel()->setDestinationSize(1920, 1080);
  Click(Find<QLabel>(window.get(), names::kSwapSizeLabel));
  EXPECT_EQ(WidthBox(window.get())->readValue(), 1080);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 1920);
  // An emptied box reads as 1 and swaps as 1.
  WidthBox(window.get())->setEditText("");
  Click(Find<QLabel>(window.get(), names::kSwapSizeLabel));
  EXPECT_EQ(WidthBox(window.get())->readValue(), 1920);
  EXPECT_EQ(HeightBox(window.get())->readValue(), 1);
}

TEST_F(MainWindowTest, EmptiedSizeBoxStaysEmptyAndReadsAsTheMinimum) {
  auto window = MakeWindow();
  WidthBox(window.get())->setEditText("");
  EXPECT_EQ(WidthBox(window.get())->editText(), "");
  EXPECT_EQ(WidthBox(window.get())->readValue(), 1);
  EXPECT_EQ(window->settingsPanel()->settings().dest_width, 1);
}

TEST_F(MainWindowTest, DraggingPansTheViewWithinItsRange) {
  auto window = MakeWindow();
  window->show();
  window->loadSourceFile(PictureFile("wide.png", 1500, 900));
  QCoreApplication::processEvents();
  auto* box = Find<QScrollArea>(window.get(), names::kSourceScroll);
  QScrollBar* h = box->horizontalScrollBar();
  QScrollBar* v = box->verticalScrollBar();
  ASSERT_GT(h->maximum(), 100);
  ASSERT_GT(v->maximum(), 100);
  controls::ImageView* view = SourceView(window.get());
  emit view->mousePressed(Qt::LeftButton, QPoint(200, 120));
  emit view->mouseMoved(QPoint(150, 100));  // 50 left, 20 up: the picture follows
  EXPECT_EQ(h->value(), 50);
  EXPECT_EQ(v->value(), 20);
  emit view->mouseMoved(QPoint(-5000, -5000));
  EXPECT_EQ(h->value(), h->maximum());
  EXPECT_EQ(v->value(), v->maximum());
  emit view->mouseReleased(Qt::LeftButton, QPoint(0, 0));
  emit view->mouseMoved(QPoint(5000, 5000));  // not dragging: nothing moves
  EXPECT_EQ(h->value(), h->maximum());

  // A picture smaller than the view has nothing to pan.
  window->loadSourceFile(PictureFile("small.png", 20, 20));
  QCoreApplication::processEvents();
  emit view->mousePressed(Qt::LeftButton, QPoint(10, 10));
  emit view->mouseMoved(QPoint(0, 0));
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(v->value(), 0);
}

TEST_F(MainWindowTest, DoubleClickPicksTheColourUnderTheAnchor) {
  auto window = MakeWindow();
  window->loadSourceFile(PictureFile("pick.png", 40, 30));
  window->show();
  controls::ImageView* view = SourceView(window.get());
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  EXPECT_EQ(Find<controls::ColorBox>(window.get(), names::kBoxColor)->selectedColor(),
            core::RGB(12, 34, 56));
}

TEST_F(MainWindowTest, RunButtonFillsTheLogTheGaugeAndTheResultView) {
  auto window = MakeWindow();
  window->show();
  window->loadSourceFile(PictureFile("run.png", 80, 60));
  window->settingsPanel()->setDestinationSize(192, 108);
  Find<QCheckBox>(window.get(), names::kWarpCheck)->setChecked(false);
  Click(Find<controls::PictureButton>(window.get(), names::kGoButton));
  auto* log = Find<QTableWidget>(window.get(), names::kResultLog);
  EXPECT_EQ(log->item(0, 1)->text(), "(80,60)");
  EXPECT_EQ(log->item(1, 1)->text(), "(144,108)");
  EXPECT_EQ(log->item(2, 1)->text(), "(192,108)");
  EXPECT_EQ(log->item(3, 1)->text(), "1.80");
  EXPECT_EQ(Find<controls::ImageView>(window.get(), names::kResultView)->size(), QSize(192, 108));
  EXPECT_EQ(window->resultPicture().Width(), 192);
}

TEST_F(MainWindowTest, RunWithoutAPictureShowsTheJobsErrorAndAHint) {
  auto window = MakeWindow();
  window->show();
  testing::ModalAnswerer boxes;
  Click(Find<controls::PictureButton>(window.get(), names::kGoButton));
  EXPECT_EQ(boxes.Shown(), "不正な浮動小数点数演算命令");
  EXPECT_EQ(boxes.Icon(), QMessageBox::Critical);
  EXPECT_EQ(Find<QLabel>(window.get(), names::kStatusBar)->text(),
            "先に「イメージを開く」で画像を読み込んでください");
}

TEST_F(MainWindowTest, SaveButtonSavesWhereTheDialogSays) {
  auto window = MakeWindow();
  window->show();
  auto* save = Find<controls::PictureButton>(window.get(), names::kSaveButton);
  {
    // Before any result: a message instead of a dialog.
    testing::ModalAnswerer answer;
    Click(save);
    EXPECT_EQ(answer.Boxes(), 1);
    EXPECT_EQ(answer.Dialogs(), 0);
  }
  window->loadSourceFile(PictureFile("beach.jpg.png", 40, 30));
  window->settingsPanel()->setDestinationSize(64, 48);
  window->runResize();
  auto* status = Find<QLabel>(window.get(), names::kStatusBar);
  // Each row: what is typed, the file type chosen, the file that appears
  // (none for a type we cannot write), and a word the status line shows.
  struct Case {
    const char* typed;
    int filter;
    const char* written;
    const char* status;
  } cases[] = {
      {"saved.bmp", 0, "saved.bmp", "保存しました"},
      {"plain", 0, "plain.png", "保存しました"},  // the chosen type's extension
      {"other", 4, "other.bmp", "保存しました"},
      {"picture.tif", 0, nullptr, "保存できません"},  // nothing written, but said so
  };
  for (const Case& c : cases) {
    QString suggested, start_folder;
    testing::ModalAnswerer answer({}, [&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      suggested = QFileInfo(files->selectedFiles().value(0)).fileName();
      start_folder = files->directory().absolutePath();
      // The file type chosen and the name typed, as a user does.
      ASSERT_GT(files->nameFilters().size(), c.filter);
      files->selectNameFilter(files->nameFilters().at(c.filter));
      testing::TypeFileName(files, c.typed);
      QMetaObject::invokeMethod(files, "accept");
    });
    Click(save);
    // No row replaces a file, so no question comes up.
    EXPECT_EQ(answer.Boxes(), 0) << c.typed << ": " << answer.Shown().toStdString();
    EXPECT_EQ(suggested, "beach.jpg_HD.png");
    EXPECT_EQ(start_folder, QDir(dir_.path()).absolutePath());
    if (c.written) {
      EXPECT_EQ(QImage(dir_.filePath(c.written)).size(), QSize(64, 48)) << c.typed;
    } else {
      EXPECT_FALSE(QFile::exists(dir_.filePath(c.typed))) << c.typed;
    }
    EXPECT_TRUE(status->text().contains(c.status)) << status->text().toStdString();
  }
}

TEST_F(MainWindowTest, SaveAndDragOutWriteThroughTheExtension) {
  QString dragged;
  bool file_was_there = false;
  auto window = MakeWindow([&](QDrag* drag) {
    ASSERT_EQ(drag->mimeData()->urls().size(), 1);
    dragged = drag->mimeData()->urls().first().toLocalFile();
    file_was_there = !QImage(dragged).isNull();
  });
  ResultExport* exporter = window->resultExport();
  EXPECT_FALSE(exporter->save(window->resultPicture(), dir_.filePath("none.png")));
  EXPECT_FALSE(QFile::exists(dir_.filePath("none.png")));
  auto* handle = Find<QLabel>(window.get(), names::kDragOutHandle);
  QTest::mousePress(handle, Qt::LeftButton);  // no result yet: nothing happens
  EXPECT_TRUE(dragged.isEmpty());

  window->loadSourceFile(PictureFile("beach.jpg.png", 40, 30));
  window->settingsPanel()->setDestinationSize(64, 48);
  window->runResize();
  ASSERT_EQ(window->resultPicture().Width(), 64);

  for (const char* name : {"out.PNG", "out.Jpeg", "out.gif", "out.bmp"}) {
    ASSERT_TRUE(exporter->save(window->resultPicture(), dir_.filePath(name)));
    EXPECT_FALSE(QImage(dir_.filePath(name)).isNull()) << name;
  }
  exporter->save(window->resultPicture(), dir_.filePath("out.tif"));
  EXPECT_FALSE(QFile::exists(dir_.filePath("out.tif")));
  EXPECT_EQ(ResultExport::saveDialogFilters().first(), "PNG イメージ (*.png)");
  EXPECT_EQ(ResultExport::saveDialogFilters().size(), 5);

  // Any button starts the drag. The file is in a folder of its own under the runtime folder,
  // which only the user can enter, and it outlives the drag: on X11 the target reads it after
  // the release.
  const QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const orvane::testing::ScopedEnv runtime_env("XDG_RUNTIME_DIR", runtime.path().toStdString());
  EXPECT_TRUE(exporter->dragOutPath().isEmpty());
  QTest::mousePress(handle, Qt::RightButton);
  const QString first = exporter->dragOutPath();
  EXPECT_EQ(dragged, first);
  EXPECT_TRUE(file_was_there);
  EXPECT_EQ(QFileInfo(first).fileName(), "beach.jpg_HD.png");
  const QFileInfo first_folder(QFileInfo(first).absolutePath());
  EXPECT_EQ(first_folder.absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
  struct stat folder_mode {};
  ASSERT_EQ(stat(QFile::encodeName(first_folder.absoluteFilePath()).constData(), &folder_mode), 0);
  EXPECT_EQ(folder_mode.st_mode & 0777, 0700u);
  EXPECT_EQ(QImage(first).size(), QSize(64, 48));

  // The next drag gets a new folder and the one before goes.
  QTest::mousePress(handle, Qt::LeftButton);
  const QString second = exporter->dragOutPath();
  EXPECT_EQ(dragged, second);
  EXPECT_NE(QFileInfo(second).absolutePath(), first_folder.absoluteFilePath());
  EXPECT_FALSE(first_folder.exists());
  EXPECT_TRUE(QFile::exists(second));

  // The last one goes with the window.
  window.reset();
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(second).absolutePath()));

  // Without a runtime folder the user's cache folder takes its place.
  const orvane::testing::ScopedEnv no_runtime("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(ResultExport::dragOutBase(),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

TEST_F(MainWindowTest, WebSiteButtonAsksFirst) {
  auto window = MakeWindow();
  window->show();
  testing::ModalAnswerer answer;  // answers No: nothing is opened
  Click(Find<QToolButton>(window.get(), names::kWebSiteButton));
  EXPECT_EQ(answer.Shown(), "作者のWebサイトを開きますか？");
  EXPECT_EQ(answer.Icon(), QMessageBox::Information);
}

TEST_F(MainWindowTest, DraftViewShowsTheResultAndHides) {
  auto window = MakeWindow();
  window->show();
  auto* tag = Find<QLabel>(window.get(), names::kDraftViewTag);
  window->showDraftView();
  DraftViewPopup* popup = window->draftView();
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->pictureArea()->picture().isNull());
  EXPECT_EQ(tag->palette().color(QPalette::Window), QColor(66, 66, 255));
  const QPoint p = tag->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(popup->pos(), QPoint(p.x() - popup->width() + 50, p.y() + 20));
  window->hideDraftView();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(tag->palette().color(QPalette::Window), QColor(0, 0, 128));
}

TEST(DraftViewPopup, FadesStepByStepWhileTheWindowGoesOn) {
  DraftViewPopup popup(/*fades=*/true);
  popup.showAt(QPoint(10, 10), QImage());
  QElapsedTimer clock;
  popup.fadeOut();
  clock.start();
  EXPECT_TRUE(popup.isVisible());  // the fade runs from the event loop
  std::vector<int> levels;
  int ticks_mid_fade = 0;
  QTimer other;  // stands for the rest of the window, which must not freeze
  QObject::connect(&other, &QTimer::timeout, [&] {
    if (popup.fadeLevel() > 0 && popup.fadeLevel() < 255) ++ticks_mid_fade;
  });
  other.start(5);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        if (levels.empty() || levels.back() != popup.fadeLevel())
          levels.push_back(popup.fadeLevel());
        return !popup.isVisible();
      },
      60000));
  // 256 steps of at least a millisecond each: a fade can be slowed down, never hurried.
  EXPECT_GE(clock.elapsed(), 256);
  EXPECT_GT(ticks_mid_fade, 0) << "the window froze while it faded";
  ASSERT_GE(levels.size(), 3u);
  EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend()));  // only ever falling
  EXPECT_EQ(popup.fadeLevel(), -1);
  EXPECT_DOUBLE_EQ(popup.windowOpacity(), 1.0);  // ready for the next showing

  // Showing again in the middle of a fade stops it.
  popup.showAt(QPoint(10, 10), QImage());
  popup.fadeOut();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.fadeLevel() < 255; }, 60000));
  ASSERT_GT(popup.fadeLevel(), 0) << "the fade ended before it could be interrupted";
  popup.showAt(QPoint(10, 10), QImage());
  EXPECT_EQ(popup.fadeLevel(), -1);
  // Long enough for the 256 steps, had they gone on.
  QTest::qWait(400);
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.fadeLevel(), -1);
  EXPECT_DOUBLE_EQ(popup.windowOpacity(), 1.0);
}

TEST_F(MainWindowTest, WindowTitlesSayWhatTheWindowIs) {
  struct Case {
    core::msg::Language language;
    const char* size_tool;
    const char* draft_view;
  };
  for (const Case& c :
       {Case{core::msg::Language::Japanese, "サイズの詳細設定", "ドラフト表示"},
        Case{core::msg::Language::English, "Advanced size settings", "Draft View"}}) {
    const WindowLanguage language(c.language);
    auto window = MakeWindow();
    EXPECT_EQ(window->windowTitle(), "Orvane");
    EXPECT_EQ(window->sizeTool()->windowTitle(), c.size_tool);
    EXPECT_EQ(window->draftView()->windowTitle(), c.draft_view);
    // The design names stay what scripts and tests find the windows by.
    EXPECT_EQ(window->objectName(), names::kMainWindow);
    EXPECT_EQ(window->sizeTool()->objectName(), names::kSizeTool);
    EXPECT_EQ(window->draftView()->objectName(), names::kDraftView);

    window->loadSourceFile(PictureFile("photo.png", 8, 6));
    EXPECT_EQ(window->windowTitle(), "photo.png — Orvane");
    // A file that cannot be read leaves the title on the picture still shown.
    EXPECT_ANY_THROW(window->loadSourceFile(dir_.filePath("missing.png")));
    EXPECT_EQ(window->windowTitle(), "photo.png — Orvane");
  }
}

TEST_F(MainWindowTest, EnglishForEveryoneElse) {
  QImage english_button;
  {
    const WindowLanguage english(core::msg::Language::English);
    auto window = MakeWindow();
    window->show();
    EXPECT_EQ(Find<QGroupBox>(window.get(), names::kSizeGroup)->title(), "Resize");
    EXPECT_EQ(Find<QCheckBox>(window.get(), names::kWarpCheck)->text(), "Warp sharp");
    EXPECT_EQ(Find<controls::RadioGroup>(window.get(), names::kSizeMode)->item(2)->text(),
              "Side cut");
    EXPECT_EQ(Find<QToolButton>(window.get(), names::kFilterLimit)->text(),
              "Filters only\r\nat 100 % or up");
    EXPECT_EQ(Find<QToolButton>(window.get(), names::kWebSiteButton)->statusTip(),
              "Open the author's web site");
    EXPECT_EQ(Find<QTabWidget>(window->sizeTool(), names::kSizeToolTabs)->tabText(0), "Zoom");
    EXPECT_EQ(WallpaperMenu::entryText(), "Set as wallpaper");
    english_button = Find<controls::PictureButton>(window.get(), names::kLoadButton)->picture();
    // The engine's errors and Qt's own buttons follow.
    testing::ModalAnswerer boxes;
    window->runResize();
    EXPECT_EQ(boxes.Shown(), "Invalid floating point operation");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  }
  // A Japanese locale keeps the designed texts.
  const WindowLanguage japanese(core::msg::Language::Japanese);
  auto window = MakeWindow();
  EXPECT_EQ(Find<QGroupBox>(window.get(), names::kSizeGroup)->title(), "リサイズ");
  EXPECT_EQ(Find<QCheckBox>(window.get(), names::kWarpCheck)->text(), "ワープシャープ");
  // Pictures that carry text come in the window's language too.
  const QImage japanese_button =
      Find<controls::PictureButton>(window.get(), names::kLoadButton)->picture();
  EXPECT_EQ(english_button.size(), japanese_button.size());
  EXPECT_NE(english_button, japanese_button);
}

// Runs under QT_SCALE_FACTOR=2 (a CTest case of its own); skipped elsewhere.
TEST(HighDensity, PicturesComeAtTheScreensDensity) {
  if (QGuiApplication::primaryScreen()->devicePixelRatio() < 1.5)
    GTEST_SKIP() << "needs a screen of twice the density (QT_SCALE_FACTOR=2)";
  const QImage button = DesignImage("button_load.png");
  EXPECT_EQ(button.devicePixelRatio(), 2);
  EXPECT_EQ(button.size(), QSize(378, 62));
  EXPECT_EQ(button.deviceIndependentSize(), QSizeF(189, 31));
  // A picture without a twin at that density keeps its own.
  EXPECT_EQ(DesignImage("popup_frame.png").devicePixelRatio(), 1);
  // The picture buttons paint with the screen's pixels.
  controls::PictureButton face;
  face.resize(200, 40);
  face.setPicture(button);
  const QImage painted = face.grab().toImage();
  EXPECT_EQ(painted.size(), QSize(400, 80));
}

TEST(QtTranslations, StandardButtonsSpeakTheUsersLanguage) {
  ASSERT_TRUE(InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)))
      << "qt6-translations-l10n is not installed";
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(DraftViewPopup, ShrinksLargePicturesAndCentresSmallOnes) {
  DraftViewPopup popup;
  EXPECT_EQ(popup.size(), QSize(367, 237));
  EXPECT_EQ(popup.pictureArea()->geometry(), QRect(11, 41, 345, 185));
  // The frame's grey surroundings are outside the window's shape; the tail's
  // tip is inside.
  EXPECT_FALSE(popup.mask().contains(QPoint(5, 5)));
  EXPECT_TRUE(popup.mask().contains(QPoint(353, 3)));
  popup.pictureArea()->setPicture(QImage(690, 185, QImage::Format_RGB32));
  EXPECT_EQ(popup.pictureArea()->pictureRect(), QRect(0, 46, 345, 92));
  popup.pictureArea()->setPicture(QImage(100, 50, QImage::Format_RGB32));
  EXPECT_EQ(popup.pictureArea()->pictureRect(), QRect(122, 67, 100, 50));
}

}  // namespace
}  // namespace orvane::ui
