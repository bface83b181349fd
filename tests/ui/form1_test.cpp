// The main window as a user meets it: start-up state, the preset lists,
// loading pictures, panning, colour pick, the spin edits, the swap label,
// saving and drag-out, and the advanced size tool.
#include "ui/form1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "controls/level_gauge.h"
#include "core/color.h"
#include "message_box_closer.h"
#include "ui/color_box.h"
#include "ui/image_view.h"
#include "ui/pop_img.h"
#include "ui/radio_group.h"
#include "ui/resize_adv_dlg.h"
#include "ui/spin_edit.h"

namespace orvane::ui {
namespace {

// Each test gets its own temporary folder holding the two ini files the form reads at start-up.
// The form is not built in SetUp, so a test can first overwrite a file and then call MakeForm, as
// the failed start-up test does. Most steps call the form's handlers directly and then read its
// public controls.
class Form1Test : public ::testing::Test {
 protected:
  // Both files must exist before MakeForm, because the form reads them while it is being built.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Write("resize.ini", "Full HD=1920x1080\nsquare=100x100\n");
    // The first preset sets all five keys and the second sets none, so clicking one after the
    // other shows both reading and falling back to defaults.
    Write("filterpreset.ini",
          "[soft]\nUseWarp=0\nUseSharp=1\nWarpX2=1\nWarpValue=2\nSharpValue=6\n"
          "[empty]\n");
  }

  // WriteOnly truncates, so a second call with the same name replaces the file. The file closes
  // when f goes out of scope, so its text is on disk before a form reads it. A failed ASSERT here
  // only leaves Write, not the test that called it.
  void Write(const QString& name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  // A picture file of the given size: a gradient, with a known pixel at (2, 3).
  QString PictureFile(const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // The modulo keeps each channel within 0 to 255 for pictures wider or taller than 256, such as
    // the 1500 x 900 one used for panning.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    // The plain gradient would give (2, 3, 128) here, so finding (12, 34, 56) proves that exactly
    // this pixel was read. The size check keeps setPixel inside tiny pictures.
    if (w > 3 && h > 4) image.setPixel(2, 3, qRgb(12, 34, 56));
    const QString path = dir_.filePath(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a QString. The suffix of the name picks the file format.
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // QTemporaryDir::path() has no trailing slash, so one is added here.
  std::unique_ptr<TForm1> MakeForm() { return std::make_unique<TForm1>(dir_.path() + "/"); }

  // Deleted with its contents when the fixture goes, which is after a form held in a local
  // variable of the test body is gone.
  QTemporaryDir dir_;
};

// Gives the first entry that starts with the prefix, or -1 if there is none. A prefix is used
// because the list adds the size to the name: "square" is shown as "square [100×100]".
int ComboIndexOf(QComboBox* combo, const QString& prefix) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(prefix)) return i;
  return -1;
}

TEST_F(Form1Test, StartsWithTheDesignedSettings) {
  auto form = MakeForm();
  EXPECT_EQ(form->windowTitle(), "Orvane");
  EXPECT_EQ(form->LabelVersion->text(), "Version 1.00");
  EXPECT_EQ(form->SpeedFilterLimit->text(), "拡大・原寸のみ\r\nフィルタをかける");
  EXPECT_TRUE(form->SpeedFilterLimit->isChecked());
  EXPECT_EQ(form->RadioGroupWidth->ItemIndex(), 1);     // ボックス
  EXPECT_EQ(form->RadioGroupWidthOpt->ItemIndex(), 1);  // くもりガラス
  EXPECT_EQ(form->RadioGroupMethod->ItemIndex(), 5);    // Lanczos3
  EXPECT_EQ(form->ColorBoxWidth->Selected(), core::kBlack);
  EXPECT_TRUE(form->CheckBoxWarp->isChecked());
  EXPECT_EQ(form->TrackBarWarp->value(), 5);
  EXPECT_FALSE(form->CheckBoxSharp->isChecked());
  EXPECT_EQ(form->TrackBarSharp->value(), 3);
  EXPECT_FALSE(form->SpeedWarpBoost->isChecked());
  EXPECT_EQ(form->ResultLog->rowCount(), 4);
  EXPECT_EQ(form->ResultLog->item(3, 0)->text(), "Scalling Ratio");
  EXPECT_TRUE(form->Image5->isVisibleTo(form.get()));
  EXPECT_EQ(form->LabelSrcPath->text(), "LabelSrcPath");
  // Start-up itself sets this size: the failed start-up test finds 73 x 73 when the later steps
  // are skipped.
  EXPECT_EQ(form->Image1->size(), QSize(1, 1));

  // The first size entry (a monitor, or the first line of resize.ini) is
  // applied to the spin edits.
  EXPECT_EQ(form->ComboDestSize->currentIndex(), 0);
  // The first entry may come from the machine's monitor, so no exact width can be expected, only
  // one above the minimum of 1.
  EXPECT_GT(form->SpinWidth->Value(), 1);
  // ReadSettings turns the radio indexes into enums: index 1 in each of the two groups checked
  // above becomes Box and FrostedGlass.
  const core::ResizeSettings s = form->ReadSettings();
  EXPECT_EQ(s.size_mode, core::SizeMode::Box);
  EXPECT_EQ(s.box_fill, core::BoxFill::FrostedGlass);
  EXPECT_TRUE(s.only_when_enlarging);
}

TEST_F(Form1Test, FailedStartUpStepShowsItsErrorAndSkipsTheRest) {
  // "12" reads as a number and "abc" does not, so the error names only the second half of the
  // size.
  Write("resize.ini", "Full HD=1920x1080\nbroken=12xabc\n");
  std::unique_ptr<TForm1> form;
  {
    // The closer has to exist before the form is built, because the message appears during
    // construction. The form is declared outside this block so that it outlives the closer.
    testing::MessageBoxCloser boxes;
    form = MakeForm();
    EXPECT_EQ(boxes.Shown(), "'abc' は整数ではありません");
  }
  // The window still opens, as designed before the later steps.
  EXPECT_EQ(form->LabelVersion->text(), "Version");
  EXPECT_EQ(form->SpeedFilterLimit->text(), "拡大時のみ");
  EXPECT_EQ(form->Image1->size(), QSize(73, 73));
  EXPECT_FALSE(form->ScrollBox1->viewport()->acceptDrops());
  // The entries read before the bad line are listed.
  EXPECT_GE(ComboIndexOf(form->ComboDestSize, "Full HD"), 0);
}

TEST_F(Form1Test, SizeListEndsWithOriginalAndFillsTheSpinEdits) {
  auto form = MakeForm();
  QComboBox* combo = form->ComboDestSize;
  EXPECT_EQ(combo->itemText(combo->count() - 1), "原寸");
  const int square = ComboIndexOf(combo, "square");
  ASSERT_GE(square, 0);
  EXPECT_EQ(combo->itemText(square), "square [100×100]");
  combo->setCurrentIndex(square);
  // The handler is called directly, so the test does not depend on which signal of the combo box
  // it is connected to.
  form->ComboDestSizeChange();
  EXPECT_EQ(form->SpinWidth->Value(), 100);
  EXPECT_EQ(form->SpinHeight->Value(), 100);

  // "Original" takes the loaded picture's own size.
  form->LoadSourceFile(PictureFile("p.png", 64, 48));
  // The entry carries no size of its own, so 64 x 48 can only come from the picture just loaded.
  combo->setCurrentIndex(combo->count() - 1);
  form->ComboDestSizeChange();
  EXPECT_EQ(form->SpinWidth->Value(), 64);
  EXPECT_EQ(form->SpinHeight->Value(), 48);
}

TEST_F(Form1Test, FilterPresetClickSetsTheFiveControls) {
  auto form = MakeForm();
  ASSERT_EQ(form->ListFilterPreset->count(), 2);
  form->ListFilterPreset->setCurrentRow(0);
  form->ListFilterPresetClick();
  EXPECT_FALSE(form->CheckBoxWarp->isChecked());
  EXPECT_TRUE(form->CheckBoxSharp->isChecked());
  EXPECT_TRUE(form->SpeedWarpBoost->isChecked());
  EXPECT_EQ(form->TrackBarWarp->value(), 2);
  EXPECT_EQ(form->TrackBarSharp->value(), 6);
  // A preset without keys takes the defaults: all off, levels 1.
  form->ListFilterPreset->setCurrentRow(1);
  // The first preset left the boost on and the levels at 2 and 6, so the values below show that
  // missing keys overwrite the controls instead of leaving them as they were.
  form->ListFilterPresetClick();
  EXPECT_FALSE(form->CheckBoxWarp->isChecked());
  EXPECT_FALSE(form->CheckBoxSharp->isChecked());
  EXPECT_FALSE(form->SpeedWarpBoost->isChecked());
  EXPECT_EQ(form->TrackBarWarp->value(), 1);
  EXPECT_EQ(form->TrackBarSharp->value(), 1);
}

TEST_F(Form1Test, LoadingShowsThePictureAndHidesThePlaceholderForGood) {
  auto form = MakeForm();
  const QString path = PictureFile("photo.png", 120, 90);
  form->LoadSourceFile(path);
  EXPECT_EQ(form->LabelSrcPath->text(), path);
  EXPECT_FALSE(form->Image5->isVisibleTo(form.get()));
  EXPECT_EQ(form->Image1->size(), QSize(120, 90));

  // A failed load: the path is taken, the old picture stays, the error
  // reaches the caller (the handlers show it).
  const QString bad = dir_.filePath("notes.xyz");
  Write("notes.xyz", "not a picture");
  // The label is changed before the load fails, so afterwards it names the bad file while the view
  // still shows the 120 x 90 picture.
  EXPECT_THROW(form->LoadSourceFile(bad), std::exception);
  EXPECT_EQ(form->LabelSrcPath->text(), bad);
  EXPECT_EQ(form->Image1->size(), QSize(120, 90));
  EXPECT_FALSE(form->Image5->isVisibleTo(form.get()));
}

TEST_F(Form1Test, DroppingFilesLoadsTheFirst) {
  auto form = MakeForm();
  const QString first = PictureFile("first.png", 30, 20);
  const QString second = PictureFile("second.png", 50, 40);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  // The events go to the viewport, since that is the widget start-up sets to accept drops.
  QWidget* target = form->ScrollBox1->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns only after the event has been handled, so the label and picture can be
  // checked at once.
  QCoreApplication::sendEvent(target, &drop);
  EXPECT_EQ(form->LabelSrcPath->text(), first);
  EXPECT_EQ(form->Image1->size(), QSize(30, 20));
}

TEST_F(Form1Test, SwapLabelExchangesWidthAndHeight) {
  auto form = MakeForm();
  form->SpinWidth->SetValue(1920);
  form->SpinHeight->SetValue(1080);
  // The two values differ, so a swap that overwrote one before saving it would leave both equal
  // and fail.
  form->Label8Click();
  EXPECT_EQ(form->SpinWidth->Value(), 1080);
  EXPECT_EQ(form->SpinHeight->Value(), 1920);
}

TEST_F(Form1Test, EmptiedSpinEditStaysEmptyAndReadsAsTheMinimum) {
  auto form = MakeForm();
  form->SpinWidth->SetText("");
  EXPECT_EQ(form->SpinWidth->Text(), "");
  // Text and value part ways here: the box shows nothing, yet code that reads it gets 1, so a run
  // never sees a width of zero.
  EXPECT_EQ(form->SpinWidth->Value(), 1);
  EXPECT_EQ(form->ReadSettings().dest_width, 1);
}

TEST_F(Form1Test, DraggingPansTheViewWithinItsRange) {
  auto form = MakeForm();
  form->show();
  form->LoadSourceFile(PictureFile("wide.png", 1500, 900));
  // The scroll ranges are brought up to date by pending layout events; without this call the
  // maximums below could still be those from before the load.
  QCoreApplication::processEvents();
  QScrollBar* h = form->ScrollBox1->horizontalScrollBar();
  QScrollBar* v = form->ScrollBox1->verticalScrollBar();
  ASSERT_GT(h->maximum(), 100);
  ASSERT_GT(v->maximum(), 100);
  // The press sets the point the drag is measured from. Moving from (200, 120) to (150, 100)
  // scrolls by 200 - 150 = 50 and 120 - 100 = 20.
  emit form->Image1->MouseDown(Qt::LeftButton, QPoint(200, 120));
  emit form->Image1->MouseMove(QPoint(150, 100));  // 50 left, 20 up: the picture follows
  EXPECT_EQ(h->value(), 50);
  EXPECT_EQ(v->value(), 20);
  // Far beyond the picture, so both bars must stop at their maximum.
  emit form->Image1->MouseMove(QPoint(-5000, -5000));
  EXPECT_EQ(h->value(), h->maximum());
  EXPECT_EQ(v->value(), v->maximum());
  emit form->Image1->MouseUp(Qt::LeftButton, QPoint(0, 0));
  // Were the drag still active, this move would throw the view back to 0, so staying at the
  // maximum shows that the release ended it.
  emit form->Image1->MouseMove(QPoint(5000, 5000));  // not dragging: nothing moves
  EXPECT_EQ(h->value(), h->maximum());

  // A picture smaller than the view has nothing to pan.
  form->LoadSourceFile(PictureFile("small.png", 20, 20));
  QCoreApplication::processEvents();
  emit form->Image1->MouseDown(Qt::LeftButton, QPoint(10, 10));
  emit form->Image1->MouseMove(QPoint(0, 0));
  EXPECT_EQ(form->ScrollBox1->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(form->ScrollBox1->verticalScrollBar()->value(), 0);
}

TEST_F(Form1Test, DoubleClickPicksTheColourUnderTheAnchor) {
  auto form = MakeForm();
  form->LoadSourceFile(PictureFile("pick.png", 40, 30));
  form->show();
  QTest::mousePress(form->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  QTest::mouseRelease(form->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  QTest::mouseDClick(form->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  // This is the pixel PictureFile plants at (2, 3); its neighbours hold gradient colours, so being
  // one pixel off would fail.
  EXPECT_EQ(form->ColorBoxWidth->Selected(), core::RGB(12, 34, 56));
}

TEST_F(Form1Test, RunFillsTheLogTheGaugeAndTheResultView) {
  auto form = MakeForm();
  form->LoadSourceFile(PictureFile("run.png", 80, 60));
  form->SpinWidth->SetValue(192);
  form->SpinHeight->SetValue(108);
  form->CheckBoxWarp->setChecked(false);
  form->PictureButtonGoClick();
  // In box mode the smaller ratio wins: 192 / 80 = 2.4 and 108 / 60 = 1.8, so the picture becomes
  // 144 x 108 inside a 192 x 108 canvas. The rows hold source, scaled size, canvas and ratio.
  EXPECT_EQ(form->ResultLog->item(0, 1)->text(), "(80,60)");
  EXPECT_EQ(form->ResultLog->item(1, 1)->text(), "(144,108)");
  EXPECT_EQ(form->ResultLog->item(2, 1)->text(), "(192,108)");
  EXPECT_EQ(form->ResultLog->item(3, 1)->text(), "1.80");
  EXPECT_EQ(form->Image2->size(), QSize(192, 108));
  EXPECT_EQ(form->ResultPicture().Width(), 192);
}

TEST_F(Form1Test, SaveAndDragOutWriteThroughTheExtension) {
  auto form = MakeForm();
  // Without a result the save reports false and creates no file.
  EXPECT_FALSE(form->SaveResult(dir_.filePath("none.png")));
  EXPECT_FALSE(QFile::exists(dir_.filePath("none.png")));
  form->Image4MouseDown();  // no result yet: nothing happens

  const QString source = PictureFile("beach.jpg.png", 40, 30);
  form->LoadSourceFile(source);
  form->SpinWidth->SetValue(64);
  form->SpinHeight->SetValue(48);
  form->PictureButtonGoClick();
  ASSERT_EQ(form->ResultPicture().Width(), 64);

  // The mixed case shows that the extension is matched without regard to case.
  for (const char* name : {"out.PNG", "out.Jpeg", "out.gif", "out.bmp"}) {
    ASSERT_TRUE(form->SaveResult(dir_.filePath(name)));
    EXPECT_FALSE(QImage(dir_.filePath(name)).isNull()) << name;
  }
  // An extension outside the supported ones writes nothing, not even under another format.
  form->SaveResult(dir_.filePath("out.tif"));
  EXPECT_FALSE(QFile::exists(dir_.filePath("out.tif")));
  EXPECT_EQ(TForm1::SaveDialogFilters().first(), "PNG イメージ (*.png)");
  EXPECT_EQ(TForm1::SaveDialogFilters().size(), 5);

  const QString temp = form->DragOutPath();
  // Only the last suffix is dropped before "_HD.png" is added, so "beach.jpg.png" keeps its inner
  // ".jpg".
  EXPECT_TRUE(temp.endsWith("/beach.jpg_HD.png")) << temp.toStdString();
  bool seen = false;
  // The hook is given the drag while the temporary file still exists, which is the only time its
  // contents can be checked. The ASSERT inside leaves just the lambda.
  form->SetDragHook([&](QDrag* drag) {
    seen = true;
    ASSERT_EQ(drag->mimeData()->urls().size(), 1);
    EXPECT_EQ(drag->mimeData()->urls().first().toLocalFile(), temp);
    EXPECT_FALSE(QImage(temp).isNull());
  });
  QTest::mousePress(form->Image4, Qt::RightButton);
  EXPECT_TRUE(seen);
  // The file lives only as long as the drag; it is gone once the press has been handled.
  EXPECT_FALSE(QFile::exists(temp));
}

TEST_F(Form1Test, DraftViewShowsTheResultAndHides) {
  auto form = MakeForm();
  form->show();
  form->Panel8MouseEnter();
  EXPECT_TRUE(form->PopImg->isVisible());
  // The view opens even before any run, with an empty picture.
  EXPECT_TRUE(form->PopImg->Image1->Picture().isNull());
  EXPECT_EQ(form->Panel8->palette().color(QPalette::Window), QColor(66, 66, 255));
  const QPoint p = form->Panel8->mapToGlobal(QPoint(0, 0));
  // The window's right edge lies 50 pixels inside the panel's left edge, and its top 20 pixels
  // below the panel's top.
  EXPECT_EQ(form->PopImg->pos(), QPoint(p.x() - form->PopImg->width() + 50, p.y() + 20));
  form->Panel8MouseLeave();
  EXPECT_FALSE(form->PopImg->isVisible());
  EXPECT_EQ(form->Panel8->palette().color(QPalette::Window), QColor(0, 0, 128));
}

TEST(PopImg, ShrinksLargePicturesAndCentresSmallOnes) {
  TPopImg pop;
  EXPECT_EQ(pop.size(), QSize(367, 237));
  EXPECT_EQ(pop.Image1->geometry(), QRect(11, 41, 345, 185));
  // The frame's grey surroundings are outside the window's shape; the tail's
  // tip is inside.
  EXPECT_FALSE(pop.mask().contains(QPoint(5, 5)));
  EXPECT_TRUE(pop.mask().contains(QPoint(353, 3)));
  pop.Image1->SetPicture(QImage(690, 185, QImage::Format_RGB32));
  // 690 is halved to fit the width of 345; 185 becomes 92 with the half pixel dropped, and (185 -
  // 92) / 2 gives a top of 46.
  EXPECT_EQ(pop.Image1->PictureRect(), QRect(0, 46, 345, 92));
  pop.Image1->SetPicture(QImage(100, 50, QImage::Format_RGB32));
  // Small pictures are not enlarged: (345 - 100) / 2 and (185 - 50) / 2, rounded down, give 122
  // and 67.
  EXPECT_EQ(pop.Image1->PictureRect(), QRect(122, 67, 100, 50));
}

class SizeToolTest : public Form1Test {
 protected:
  // Leaves the form as a real click would: shown, with the button already down when the handler
  // runs. setChecked alone does not emit clicked.
  void Open(TForm1& form) {
    form.show();
    form.SpeedShowSizeAdv->setChecked(true);
    form.SpeedShowSizeAdvClick();
  }
};

TEST_F(SizeToolTest, StartsAtOneHundredPercentOnThePixelTab) {
  auto form = MakeForm();
  TResizeAdvDlg& dlg = *form->ResizeAdvDlg;
  EXPECT_EQ(dlg.Edit1->text(), "100");
  // The track bar counts tenths of a percent, so 1000 stands for 100 %.
  EXPECT_EQ(dlg.TrackBar1->value(), 1000);
  EXPECT_EQ(dlg.SpinEdit1->Value(), 1);
  EXPECT_EQ(dlg.SpinEdit2->Value(), 1);
  EXPECT_EQ(dlg.PageControl1->currentWidget(), dlg.TabSheet2);
  EXPECT_EQ(dlg.size(), QSize(330, 150));
}

TEST_F(SizeToolTest, OpeningDerivesHeightFromTheSourceAspect) {
  auto form = MakeForm();
  form->LoadSourceFile(PictureFile("s.png", 800, 600));
  form->SpinWidth->SetValue(1920);
  form->SpinHeight->SetValue(1080);
  Open(*form);
  TResizeAdvDlg& dlg = *form->ResizeAdvDlg;
  EXPECT_TRUE(dlg.isVisible());
  const QPoint p = form->SpeedShowSizeAdv->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(dlg.pos(), QPoint(p.x() - 12, p.y() + 15));
  EXPECT_EQ(dlg.SpinEdit1->Value(), 1920);
  // The width leads: 1920 / 800 = 2.4, so the height becomes 600 x 2.4 = 1440, and the 1080 set
  // before is replaced in the form as well.
  EXPECT_EQ(dlg.SpinEdit2->Value(), 1440);
  EXPECT_EQ(dlg.TrackBar1->value(), 2400);
  EXPECT_EQ(dlg.Edit1->text(), "240");
  EXPECT_EQ(form->SpinWidth->Value(), 1920);
  EXPECT_EQ(form->SpinHeight->Value(), 1440);

  dlg.Button1Click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(form->SpeedShowSizeAdv->isChecked());
}

TEST_F(SizeToolTest, PercentTextRules) {
  auto form = MakeForm();
  form->LoadSourceFile(PictureFile("s.png", 800, 600));
  TResizeAdvDlg& dlg = *form->ResizeAdvDlg;
  struct Case {
    const char* typed;
    int position;
    const char* text;
    int width, height;
  };
  // Each row starts from the previous row's state.
  const Case cases[] = {
      {"350", 3000, "300", 2400, 1800},      // pulled to the maximum
      {"abc", 1000, "100", 800, 600},        // not a number: 100 %
      {"100.04", 1000, "100.04", 800, 600},  // same position: text kept, nothing else
      {"0", 0, "0", 1, 1},                   // sizes pulled up to 1
      {"12.34", 123, "12.3", 98, 74},
  };
  // The last row shows the rounding: 12.34 % becomes position 123, and the sizes follow that
  // position, not the typed text: 800 x 0.123 = 98.4 gives 98 and 600 x 0.123 = 73.8 gives 74. The
  // "100.04" row relies on the row before it having left the position at 1000.
  for (const Case& c : cases) {
    dlg.Edit1->setText(c.typed);
    // The typed text takes effect on Return.
    QTest::keyClick(dlg.Edit1, Qt::Key_Return);
    EXPECT_EQ(dlg.TrackBar1->value(), c.position) << c.typed;
    EXPECT_EQ(dlg.Edit1->text(), c.text) << c.typed;
    EXPECT_EQ(form->SpinWidth->Value(), c.width) << c.typed;
    EXPECT_EQ(form->SpinHeight->Value(), c.height) << c.typed;
  }
  // Goes back to 100 % from the 12.3 % the last row left.
  dlg.Button2Click();
  EXPECT_EQ(dlg.TrackBar1->value(), 1000);
  EXPECT_EQ(form->SpinWidth->Value(), 800);
  EXPECT_EQ(form->SpinHeight->Value(), 600);
}

TEST_F(SizeToolTest, PixelBoxesKeepTheAspect) {
  auto form = MakeForm();
  form->LoadSourceFile(PictureFile("wide.png", 5000, 2500));
  TResizeAdvDlg& dlg = *form->ResizeAdvDlg;
  dlg.SpinEdit2->SetValue(1000);
  // The height leads this time: 1000 / 2500 = 0.4, so the width is 5000 x 0.4 = 2000 and the track
  // bar stands at 400.
  EXPECT_EQ(dlg.SpinEdit1->Value(), 2000);
  EXPECT_EQ(dlg.TrackBar1->value(), 400);
  EXPECT_EQ(form->SpinWidth->Value(), 2000);
  EXPECT_EQ(form->SpinHeight->Value(), 1000);

  // Emptying a box leaves it empty and changes nothing else.
  dlg.SpinEdit1->SetText("");
  EXPECT_EQ(dlg.SpinEdit1->Text(), "");
  EXPECT_EQ(dlg.SpinEdit2->Value(), 1000);
  EXPECT_EQ(form->SpinWidth->Value(), 2000);

  // Actual size: each box pulled into its range alone; the zoom stays.
  dlg.Button3Click();
  // Only the width of 5000 exceeds the limit of 4096, so the boxes no longer hold the picture's
  // 2:1 shape.
  EXPECT_EQ(dlg.SpinEdit1->Value(), 4096);
  EXPECT_EQ(dlg.SpinEdit2->Value(), 2500);
  EXPECT_EQ(form->SpinWidth->Value(), 4096);
  EXPECT_EQ(form->SpinHeight->Value(), 2500);
  EXPECT_EQ(dlg.TrackBar1->value(), 400);
}

TEST_F(SizeToolTest, WithoutAPictureTheBoxesStayEqual) {
  auto form = MakeForm();
  TResizeAdvDlg& dlg = *form->ResizeAdvDlg;
  // With no source there is no aspect to follow, so each box copies the other, tried here in both
  // directions.
  dlg.SpinEdit1->SetValue(640);
  EXPECT_EQ(dlg.SpinEdit2->Value(), 640);
  dlg.SpinEdit2->SetValue(77);
  EXPECT_EQ(dlg.SpinEdit1->Value(), 77);
}

TEST_F(SizeToolTest, OpeningHidesTheDraftView) {
  auto form = MakeForm();
  form->show();
  form->Panel8MouseEnter();
  ASSERT_TRUE(form->PopImg->isVisible());
  Open(*form);
  EXPECT_FALSE(form->PopImg->isVisible());
}

}  // namespace
}  // namespace orvane::ui
