// TPictureButton: a focusable push button that shows a picture, a caption or
// both on a flat face framed by one-pixel bevels. It draws every pixel itself,
// into an off-screen image that is copied to the screen in one step, so the
// look does not depend on the Qt style and a disabled button looks like an
// enabled one.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

#include "core/color.h"

namespace orvane::controls {

// Bevel look and pointer behaviour. bsIELike, bsSpBtnLike and bsStdButton
// react to the pointer passing over them.
enum TButtonStyle {
  bsNone,
  bsLowered,
  bsRaised,
  bsFrame,
  bsGroove,
  bsIELike,
  bsSpBtnLike,
  bsStdButton
};

// How the input focus is shown: not at all, as a dotted frame, or by filling
// the face with InColor.
enum TFocusStyle { bfsNone, bfsStdButton, bfsInColor };

// One of the two panel bevels the button keeps as drawing state.
enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPictureButton : public QWidget {
  Q_OBJECT

 public:
  // A new button is 36 x 36 pixels, bsStdButton, bfsStdButton, with an empty
  // caption and picture, Color kSysBtnFace and InColor kSys3DLight.
  explicit TPictureButton(QWidget* parent = nullptr);

  // Sets the bevels at rest for the style; nothing happens if it is unchanged.
  TButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TButtonStyle value);

  // Face in InColor while the pointer is over the button. Default true.
  bool ColorChange() const { return FColorChange; }
  void SetColorChange(bool value);

  TFocusStyle FocusStyle() const { return FFocusStyle; }
  void SetFocusStyle(TFocusStyle value);

  // The button keeps its own copy. A picture without an alpha channel is made
  // transparent the classic way: the colour of its bottom-left pixel becomes
  // transparent everywhere. A null image clears the picture.
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& value);

  // Face colour while the pointer is over the button and while it is held.
  // A plain value: setting it does not repaint.
  core::Color InColor() const { return FInColor; }
  void SetInColor(core::Color value) { FInColor = value; }

  // Face colour at rest. Setting it also sets the current colour.
  core::Color Color() const { return FColor; }
  void SetColor(core::Color value);

  // The colour the face has at rest right now: Color, or InColor while the
  // pointer is over the button and ColorChange is on.
  core::Color CurrentColor() const { return FCurrentColor; }

  // Picture and caption position in client pixels; -1 centres on that axis.
  int PictureLeft() const { return FPictureLeft; }
  void SetPictureLeft(int value);
  int PictureTop() const { return FPictureTop; }
  void SetPictureTop(int value);
  int CaptionLeft() const { return FCaptionLeft; }
  void SetCaptionLeft(int value);
  int CaptionTop() const { return FCaptionTop; }
  void SetCaptionTop(int value);

  // Stretch the picture over the face inside a two-pixel margin.
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);

  // Text drawn over the face: several lines at '\n', "&x" underlines x and
  // makes Alt+x click the button, "&&" is a literal '&'.
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);

  // Colour of the caption. Default kSysWindowText.
  core::Color FontColor() const { return FFontColor; }
  void SetFontColor(core::Color value);

  // Whether Tab reaches the button. Default false; a mouse click focuses it
  // either way.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);

  // A handler run on every click after the Click signal. It may throw: the
  // button catches what it throws, puts itself back at rest and reports the
  // text through ClickFailed, so nothing escapes into the event loop.
  void SetOnClick(std::function<void()> handler) { FOnClick = std::move(handler); }

  // Drawing state, for the main window and for tests.
  TBevelCut BevelOuter() const { return FBevelOuter; }
  TBevelCut BevelInner() const { return FBevelInner; }
  bool Pressed() const { return FPressed; }
  int LeaveOffset() const { return FLeaveOffset; }
  // The press offset: 1 while held with the pointer over the button, else 0.
  int PressOffset() const { return (FPressed ? 1 : 0) + FLeaveOffset; }

  // True when the pointer lies in the client rectangle right now.
  bool PointerInside() const;

  // Clicks the button as a mouse click, Enter, Space or the accelerator do:
  // back at rest, then the Click signal, then the OnClick handler, whose
  // exception passes through to the caller.
  void PerformClick();

  // Draws the whole button on `canvas`, which must be the button's size.
  void DrawButton(QImage& canvas);

  // What a paint would copy to the screen, as an RGB32 image of the button's size.
  QImage RenderToImage();

 signals:
  void Click();
  // The pointer entered or left: keyboard modifiers and the pointer position
  // in client coordinates at that moment.
  void MouseEnter(Qt::KeyboardModifiers shift, QPoint pos);
  void MouseLeave(Qt::KeyboardModifiers shift, QPoint pos);
  // The OnClick handler of a click started by the user threw; the message is
  // its what() text.
  void ClickFailed(const QString& message);

 protected:
  // The pointer-entered and pointer-left notifications (emit the signal, then
  // update the bevels, the press offset and the current colour).
  virtual void DoMouseEnter(Qt::KeyboardModifiers shift, QPoint pos);
  virtual void DoMouseLeave(Qt::KeyboardModifiers shift, QPoint pos);
  // Changes one bevel to show the button held (down) or released.
  void ShowPressed(bool down);

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void SetBevelOuter(TBevelCut value);
  void SetBevelInner(TBevelCut value);
  void HoldWithMouse();
  // Runs PerformClick and hands back what it threw instead of throwing.
  std::exception_ptr ClickCatching();
  void ReportClickError(const std::exception_ptr& error);
  void PointerEntered(QPoint pos);
  void PointerLeft(QPoint pos);

  TButtonStyle FButtonStyle = bsStdButton;
  bool FColorChange = true;
  TFocusStyle FFocusStyle = bfsStdButton;
  QImage FPicture;
  core::Color FInColor = core::kSys3DLight;
  core::Color FColor = core::kSysBtnFace;
  core::Color FCurrentColor = core::kSysBtnFace;
  int FPictureLeft = -1;
  int FPictureTop = -1;
  int FCaptionLeft = -1;
  int FCaptionTop = -1;
  bool FStretch = false;
  QString FCaption;
  core::Color FFontColor = core::kSysWindowText;
  bool FTabStop = false;
  std::function<void()> FOnClick;

  TBevelCut FBevelOuter = bvNone;
  TBevelCut FBevelInner = bvNone;
  bool FPressed = false;
  int FLeaveOffset = 0;
  // Held from a left press on the button until the release, wherever it is.
  bool FMouseCaptured = false;
  // A left press armed a click that the release inside the button fires.
  bool FClickArmed = false;
  // Whether the enter notification has run without a leave after it; Qt
  // sends no crossing events to a widget that holds the mouse grab, so the
  // moves during a drag stand in for them and this keeps both from doubling.
  bool FPointerOver = false;
  // Once a caption has been drawn the button's own background brush is
  // hollow, and the background erase of a stretched picture paints nothing.
  bool FBrushHollow = false;
  int FShortcutId = 0;
};

}  // namespace orvane::controls
