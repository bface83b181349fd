/*
 * Turns a zoom percentage or a pair of pixel sizes into the main window's destination size. The
 * slider is the centre of the zoom page: typed text goes through it, and its change handler writes
 * both the text and the size. On the pixel page, a change in one box computes the other from the
 * source's proportions and moves the slider along. FUpdating stops the boxes from answering
 * changes made by code. The main window's widgets are read and written directly, so it must
 * outlive the dialog.
 */
#include "resize_adv_dlg.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <limits>

#include "error_box.h"
#include "form1.h"
#include "form_rgn.h"
#include "image_view.h"
#include "platform/fonts.h"
#include "pop_img.h"
#include "spin_edit.h"
#include "widget_util.h"

namespace orvane::ui {

namespace {

// Round half to even in extended precision; values beyond an int count as
// above (or below) the range and are pulled to its end.
int RoundToInt(long double v) {
  // NaN would pass both range tests below, and converting it to int is undefined.
  if (std::isnan(v)) return 0;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const long double r = std::nearbyintl(v);
  if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// The shortest general form with up to 15 significant digits: 100, 123.4, 0.1.
QString GeneralText(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", x);
  return QString::fromLatin1(buffer);
}

// A decimal number as the user may type it; false for anything else.
bool ParseDecimal(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  // Words such as "inf" and "nan", and the comma, are turned away here before the conversion could
  // accept them.
  for (QChar c : t)
    if (!(c.isDigit() || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  bool ok = false;
  value = QLocale::c().toDouble(t, &ok);
  return ok && std::isfinite(value);
}

QFont Tahoma(int pixels) { return platform::DesignFont("Tahoma", pixels); }

}  // namespace

TCloseCross::TCloseCross(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // Without a focus policy, a click on the cross leaves the keyboard focus where it is.
  setFocusPolicy(Qt::NoFocus);
}

void TCloseCross::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(FHot ? QColor(Qt::red) : palette().color(QPalette::WindowText), 1.6));
  // In the 17 x 17 button the cross runs from 4.5 to 12.5 both ways.
  const QRectF box = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
  painter.drawLine(box.topLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomLeft());
}

void TCloseCross::enterEvent(QEnterEvent* event) {
  FHot = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TCloseCross::leaveEvent(QEvent* event) {
  FHot = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The dialog has no parent widget, so Qt does not delete it along with the main window.
TResizeAdvDlg::TResizeAdvDlg(TForm1* main)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FMain(main) {
  setObjectName("ResizeAdvDlg");
  setWindowTitle("ResizeAdvDlg");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(Tahoma(11));

  FormRgn1 = Named(new TFormRgn(this), "FormRgn1");
  FormRgn1->SetPicture(QImage(":/images/size_tool_frame.png"));
  setFixedSize(FormRgn1->size());

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  PageControl1->setGeometry(9, 41, 313, 86);
  PageControl1->setUsesScrollButtons(false);

  TabSheet1 = Named(new QWidget(), "TabSheet1");
  TrackBar1 = Named(new QSlider(Qt::Horizontal, TabSheet1), "TrackBar1");
  TrackBar1->setGeometry(3, 11, 174, 30);
  // The slider counts tenths of a percent: 0 to 3000 is 0 to 300 %, and 1000 is the original size.
  TrackBar1->setRange(0, 3000);
  TrackBar1->setTickInterval(100);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setValue(1000);
  Edit1 = Named(new QLineEdit(TabSheet1), "Edit1");
  Edit1->setGeometry(175, 13, 58, 21);
  Label1 = Named(new QLabel("%", TabSheet1), "Label1");
  Label1->move(239, 20);
  Button2 = Named(new QPushButton("原寸", TabSheet1), "Button2");
  Button2->setGeometry(256, 12, 41, 29);

  TabSheet2 = Named(new QWidget(), "TabSheet2");
  Named(new QLabel("横", TabSheet2), "Label3")->move(16, 7);
  SpinEdit1 = Named(new TSpinEdit(TabSheet2), "SpinEdit1");
  SpinEdit1->setGeometry(34, 3, 78, 22);
  Named(new QLabel("ピクセル", TabSheet2), "Label2")->move(118, 6);
  Named(new QLabel("縦", TabSheet2), "Label4")->move(16, 35);
  SpinEdit2 = Named(new TSpinEdit(TabSheet2), "SpinEdit2");
  SpinEdit2->setGeometry(34, 31, 78, 22);
  Named(new QLabel("ピクセル", TabSheet2), "Label5")->move(118, 34);
  Button3 = Named(new QPushButton("原寸", TabSheet2), "Button3");
  Button3->setGeometry(256, 12, 41, 29);

  PageControl1->addTab(TabSheet1, QIcon(":/images/tab_percent.png"), "ズーム指定");
  PageControl1->addTab(TabSheet2, QIcon(":/images/tab_pixels.png"), "ピクセル指定");
  PageControl1->setCurrentWidget(TabSheet2);

  Button1 = Named(new TCloseCross(this), "Button1");
  Button1->setGeometry(308, 25, 17, 17);

  // Connected after the starting value was set, so building the dialog does not touch the main
  // window's size. The handler gets a non-null sender, which makes it apply the size.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(TrackBar1); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button1, &QAbstractButton::clicked, this, [this] { Button1Click(); });
  connect(SpinEdit1, &TSpinEdit::Changed, this, [this] { SpinEdit1Change(); });
  connect(SpinEdit2, &TSpinEdit::Changed, this, [this] { SpinEdit2Change(); });
  Edit1->installEventFilter(this);
  TabSheet2->installEventFilter(this);

  setWindowOpacity(220 / 255.0);
  FormCreate();
}

void TResizeAdvDlg::FormCreate() {
  Guarded(nullptr, [this] {
    FormRgn1->SetTransparentColor(core::RGB(255, 255, 255));
    FormRgn1->BuildRegion();
    FormRgn1->ApplyRegion();
    // The null sender fills Edit1 with "100" and leaves the main window's size alone.
    TrackBar1Change(nullptr);
    FUpdating = false;
  });
}

int TResizeAdvDlg::SourceWidth() const { return FMain->Image1->width(); }
int TResizeAdvDlg::SourceHeight() const { return FMain->Image1->height(); }

void TResizeAdvDlg::SetMainSize(int width, int height) {
  FMain->SpinWidth->SetValue(width);
  FMain->SpinHeight->SetValue(height);
}

// At position 505 the text becomes "50.5", and a 640 x 480 source gives 323.2 x 242.4, rounded to
// 323 x 242.
void TResizeAdvDlg::TrackBar1Change(QObject* sender) {
  const double x = TrackBar1->value() / 10.0;
  Edit1->setText(GeneralText(x));
  if (sender == nullptr) return;
  SetMainSize(RoundToInt(static_cast<long double>(SourceWidth()) * x / 100),
              RoundToInt(static_cast<long double>(SourceHeight()) * x / 100));
}

// Text that is no number counts as 100 %. The slider's change handler then writes the text back:
// "12.34" becomes position 123 and reads "12.3", and "400" is held at 3000 and reads "300".
void TResizeAdvDlg::Edit1Exit() {
  double p = 0;
  if (!ParseDecimal(Edit1->text(), p)) p = 100;
  // An unchanged position reports nothing, so the typed text then stays.
  TrackBar1->setValue(std::clamp(RoundToInt(static_cast<long double>(p) * 10), 0, 3000));
}

// The handler is called by hand with the slider's signal blocked, so it runs exactly once, even if
// the slider already stands at 1000 and would report no change.
void TResizeAdvDlg::Button2Click() {
  TrackBar1->blockSignals(true);
  TrackBar1->setValue(1000);
  TrackBar1->blockSignals(false);
  TrackBar1Change(Button2);
}

// Called through eventFilter() when the page is shown, to pick up sizes changed in the main window
// meanwhile.
void TResizeAdvDlg::TabSheet2Show() {
  SpinEdit1->SetValue(FMain->SpinWidth->Value());
  SpinEdit2->SetValue(FMain->SpinHeight->Value());
}

// `self` is the box that changed; the two sizes are the source's along `self` and along `other`.
// For a 640 x 480 source, a width of 320 gives r = 0.75, a height of 240 and slider position 240 /
// 480 * 1000 = 500.
void TResizeAdvDlg::AspectLock(TSpinEdit* self, TSpinEdit* other, int self_size, int other_size) {
  if (FUpdating) return;
  bool reached_zoom = false;
  {
    const FlagScope updating(FUpdating);
    // If the box was empty there is no number to work from: the other box, the slider and the main
    // window keep their values.
    if (!ClearEmptySpin(self)) {
      // The tiny addend is lost in a normal size but keeps a zero one from dividing by zero. The
      // quotient is then huge or 0, and the test below sets both boxes to 1.
      const double r =
          static_cast<double>(static_cast<long double>(other_size) / (self_size + 1e-100L));
      if (r > 1e10 || !(r > 0)) {
        self->SetValue(1);
        other->SetValue(1);
      } else {
        other->SetValue(RoundToInt(self->Value() * static_cast<long double>(r)));
        const int height_box = self == SpinEdit1 ? other->Value() : self->Value();
        const int width_box = self == SpinEdit1 ? self->Value() : other->Value();
        // The zoom comes from the box just computed, whichever was edited. Its divisor is
        // other_size, which cannot be 0 here because r is above 0.
        const long double zoom = self == SpinEdit1
                                     ? static_cast<long double>(height_box) / SourceHeight() * 1000
                                     : static_cast<long double>(width_box) / SourceWidth() * 1000;
        // This runs TrackBar1Change(), which writes a size rounded to tenths of a percent and
        // limited to 300 % into the main window.
        TrackBar1->setValue(std::clamp(RoundToInt(zoom), 0, 3000));
        reached_zoom = true;
      }
    }
  }
  // Must come after the slider has moved, to replace its coarser size. With a 4000 x 3000 source
  // and a width of 1001, the boxes hold 1001 x 751, but slider position 250 wrote 1000 x 750.
  if (reached_zoom) SetMainSize(SpinEdit1->Value(), SpinEdit2->Value());
}

void TResizeAdvDlg::SpinEdit1Change() {
  AspectLock(SpinEdit1, SpinEdit2, SourceWidth(), SourceHeight());
}

void TResizeAdvDlg::SpinEdit2Change() {
  AspectLock(SpinEdit2, SpinEdit1, SourceHeight(), SourceWidth());
}

void TResizeAdvDlg::Button3Click() {
  // Both boxes are set outright, so the aspect lock must not answer the first one by recomputing
  // the second.
  const FlagScope updating(FUpdating);
  SpinEdit1->SetValue(SourceWidth());
  SpinEdit2->SetValue(SourceHeight());
  SetMainSize(SpinEdit1->Value(), SpinEdit2->Value());
}

void TResizeAdvDlg::Button1Click() {
  FMain->SpeedShowSizeAdv->setChecked(false);
  // setChecked() does not emit clicked, so the button's handler is called directly.
  FMain->SpeedShowSizeAdvClick();
}

void TResizeAdvDlg::PlaceAtButton() {
  // The dialog is a top-level window, so move() needs screen coordinates.
  const QPoint p = FMain->SpeedShowSizeAdv->mapToGlobal(QPoint(0, 0));
  move(p.x() - 12, p.y() + 15);
}

bool TResizeAdvDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1) {
    if (event->type() == QEvent::FocusOut) {
      Guarded(this, [this] { Edit1Exit(); });
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Guarded(this, [this] { Edit1Exit(); });
        // Enter is consumed here and does not reach the line edit. A loss of focus is passed on,
        // as the field must still process it.
        return true;
      }
    }
  } else if (watched == TabSheet2 && event->type() == QEvent::Show) {
    Guarded(this, [this] { TabSheet2Show(); });
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace orvane::ui
