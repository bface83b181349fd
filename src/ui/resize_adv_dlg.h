// TResizeAdvDlg: the small shaped, translucent size tool that floats by the
// toggle button SpeedShowSizeAdv. It sets the main window's destination size
// from a zoom percentage of the source picture, or from pixel sizes locked to
// the source's aspect ratio.
#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace orvane::ui {

class TForm1;
class TFormRgn;
class TSpinEdit;

// The close cross: drawn by us (the Windows symbol font has no equivalent
// here), red while the pointer is over it.
class TCloseCross : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TCloseCross(QWidget* parent = nullptr);
  bool Hot() const { return FHot; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool FHot = false;
};

class TResizeAdvDlg : public QWidget {
  Q_OBJECT

 public:
  explicit TResizeAdvDlg(TForm1* main);

  void FormCreate();
  // Zoom to sizes; `sender` null only for the call at creation.
  void TrackBar1Change(QObject* sender);
  void Edit1Exit();
  void Button2Click();
  void TabSheet2Show();
  void SpinEdit1Change();
  void SpinEdit2Change();
  void Button3Click();
  void Button1Click();

  // Places the dialog 12 pixels left of and 15 below the toggle button.
  void PlaceAtButton();

  TFormRgn* FormRgn1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Button2 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;
  TSpinEdit* SpinEdit2 = nullptr;
  QPushButton* Button3 = nullptr;
  TCloseCross* Button1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The source size: that of the main window's source view.
  int SourceWidth() const;
  int SourceHeight() const;
  // The aspect lock of one box against the other.
  void AspectLock(TSpinEdit* self, TSpinEdit* other, int self_size, int other_size);
  void SetMainSize(int width, int height);

  TForm1* FMain;
  bool FUpdating = false;
};

}  // namespace orvane::ui
