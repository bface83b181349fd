// PictureButton: a focusable push button that shows a picture, a caption or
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

// Bevel look and pointer behaviour. IeLike, SpeedButtonLike and StdButton
// react to the pointer passing over them.
enum class ButtonStyle { None, Lowered, Raised, Frame, Groove, IeLike, SpeedButtonLike, StdButton };

// How the input focus is shown: not at all, as a dotted frame, or by filling
// the face with the in-colour.
enum class FocusStyle { None, StdButton, InColor };

// One of the two panel bevels the button keeps as drawing state.
enum class BevelCut { None, Lowered, Raised };

// What the pointer notifications report as their shift state: the modifier
// keys and the mouse buttons held at that moment.
struct ShiftState {
  Qt::KeyboardModifiers keys;
  Qt::MouseButtons buttons;
  friend bool operator==(const ShiftState&, const ShiftState&) = default;
};

class PictureButton : public QWidget {
  Q_OBJECT

 public:
  // A new button is 36 x 36 pixels, ButtonStyle::StdButton, FocusStyle::StdButton, with an empty
  // caption and picture, Color kSysBtnFace and InColor kSys3DLight.
  explicit PictureButton(QWidget* parent = nullptr);

  // Sets the bevels at rest for the style; nothing happens if it is unchanged.
  ButtonStyle buttonStyle() const { return button_style_; }
  void setButtonStyle(ButtonStyle value);

  // Face in InColor while the pointer is over the button. Default true.
  bool colorChange() const { return color_change_; }
  void setColorChange(bool value);

  FocusStyle focusStyle() const { return focus_style_; }
  void setFocusStyle(FocusStyle value);

  // The button keeps its own copy. A picture without an alpha channel is made
  // transparent the classic way: the colour of its bottom-left pixel becomes
  // transparent everywhere. A null image clears the picture.
  const QImage& picture() const { return picture_; }
  void setPicture(const QImage& value);

  // Face colour while the pointer is over the button and while it is held.
  // A plain value: setting it does not repaint.
  core::Color inColor() const { return in_color_; }
  void setInColor(core::Color value) { in_color_ = value; }

  // Face colour at rest. Setting it also sets the current colour.
  core::Color color() const { return color_; }
  void setColor(core::Color value);

  // The colour the face has at rest right now: Color, or InColor while the
  // pointer is over the button and ColorChange is on.
  core::Color currentColor() const { return current_color_; }

  // Picture and caption position in client pixels; -1 centres on that axis.
  int pictureLeft() const { return picture_left_; }
  void setPictureLeft(int value);
  int pictureTop() const { return picture_top_; }
  void setPictureTop(int value);
  int captionLeft() const { return caption_left_; }
  void setCaptionLeft(int value);
  int captionTop() const { return caption_top_; }
  void setCaptionTop(int value);

  // Stretch the picture over the face inside a two-pixel margin.
  bool stretch() const { return stretch_; }
  void setStretch(bool value);

  // Text drawn over the face: several lines at '\n', "&x" underlines x and
  // makes Alt+x click the button, "&&" is a literal '&'.
  const QString& caption() const { return caption_; }
  void setCaption(const QString& value);

  // Colour of the caption. Default kSysWindowText.
  core::Color fontColor() const { return font_color_; }
  void setFontColor(core::Color value);

  // Whether Tab reaches the button. Default false; a mouse click focuses it
  // either way.
  bool tabStop() const { return tab_stop_; }
  void setTabStop(bool value);

  // A handler run on every click after clicked(). It may throw: the
  // button catches what it throws, puts itself back at rest and reports the
  // text through clickFailed(), so nothing escapes into the event loop.
  void setOnClick(std::function<void()> handler) { on_click_ = std::move(handler); }

  // Drawing state, for the main window and for tests.
  BevelCut bevelOuter() const { return bevel_outer_; }
  BevelCut bevelInner() const { return bevel_inner_; }
  bool pressed() const { return pressed_; }
  int leaveOffset() const { return leave_offset_; }
  // The press offset: 1 while held with the pointer over the button, else 0.
  int pressOffset() const { return (pressed_ ? 1 : 0) + leave_offset_; }

  // True when the pointer lies in the client rectangle right now.
  bool pointerInside() const;

  // Clicks the button as a mouse click, Enter, Space or the accelerator do:
  // back at rest, then clicked(), then the handler given to setOnClick(), whose
  // exception passes through to the caller.
  void performClick();

  // Draws the whole button on `canvas`, which must be the button's size.
  void drawButton(QImage& canvas);

  // What a paint would copy to the screen, as an RGB32 image of the button's size.
  QImage renderToImage();

 signals:
  void clicked();
  // The pointer entered or left: the keys and mouse buttons held and the
  // pointer position in client coordinates at that moment.
  void mouseEntered(controls::ShiftState shift, QPoint pos);
  void mouseLeft(controls::ShiftState shift, QPoint pos);
  // The setOnClick() handler of a click started by the user threw; the message
  // is its what() text.
  void clickFailed(const QString& message);

 protected:
  // The pointer-entered and pointer-left notifications (emit the signal, then
  // update the bevels, the press offset and the current colour).
  virtual void doMouseEnter(ShiftState shift, QPoint pos);
  virtual void doMouseLeave(ShiftState shift, QPoint pos);
  // Changes one bevel to show the button held (down) or released.
  void showPressed(bool down);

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
  void setBevelOuter(BevelCut value);
  void setBevelInner(BevelCut value);
  void holdWithMouse();
  // Runs performClick() and hands back what it threw instead of throwing.
  std::exception_ptr clickCatching();
  void reportClickError(const std::exception_ptr& error);
  void pointerEntered(QPoint pos);
  void pointerLeft(QPoint pos);

  ButtonStyle button_style_ = ButtonStyle::StdButton;
  bool color_change_ = true;
  FocusStyle focus_style_ = FocusStyle::StdButton;
  QImage picture_;
  core::Color in_color_ = core::kSys3DLight;
  core::Color color_ = core::kSysBtnFace;
  core::Color current_color_ = core::kSysBtnFace;
  int picture_left_ = -1;
  int picture_top_ = -1;
  int caption_left_ = -1;
  int caption_top_ = -1;
  bool stretch_ = false;
  QString caption_;
  core::Color font_color_ = core::kSysWindowText;
  bool tab_stop_ = false;
  std::function<void()> on_click_;

  BevelCut bevel_outer_ = BevelCut::None;
  BevelCut bevel_inner_ = BevelCut::None;
  bool pressed_ = false;
  int leave_offset_ = 0;
  // Held from a left press on the button until the release, wherever it is.
  bool mouse_captured_ = false;
  // A left press armed a click that the release inside the button fires.
  bool click_armed_ = false;
  // Whether the enter notification has run without a leave after it; Qt
  // sends no crossing events to a widget that holds the mouse grab, so the
  // moves during a drag stand in for them and this keeps both from doubling.
  bool pointer_over_ = false;
  // Once a caption has been drawn the button's own background brush is
  // hollow, and the background erase of a stretched picture paints nothing.
  bool brush_hollow_ = false;
  int shortcut_id_ = 0;
};

}  // namespace orvane::controls
