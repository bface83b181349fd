// The picture button: its state machine for mouse, keys and pointer crossings,
// and the drawing of its face, picture, caption, frame and focus mark.
#include "picture_button.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <cmath>

#include "accessible_interfaces.h"
#include "system_colors.h"

namespace orvane::controls {
namespace {

// A rectangle as the drawing rules speak of it: right and bottom excluded.
struct Edges {
  int left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
  void Shrink(int n) {
    left += n;
    top += n;
    right -= n;
    bottom -= n;
  }
};

void FillEdges(QPainter& p, const Edges& r, const QColor& color) {
  if (!r.Empty()) p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), color);
}

// A one-pixel frame along r, top and left edges in `top_left`, right and
// bottom edges in `bottom_right`; r then shrinks by one pixel. The bottom-left
// and top-right corner pixels belong to the second colour, as with the
// desktop's own 3-D frames.
void BevelFrame(QPainter& p, Edges& r, core::Color top_left, core::Color bottom_right) {
  if (!r.Empty()) {
    const QColor first = ToQColor(top_left);
    const QColor second = ToQColor(bottom_right);
    FillEdges(p, {r.left, r.top, r.right - 1, r.top + 1}, first);
    FillEdges(p, {r.left, r.top, r.left + 1, r.bottom - 1}, first);
    FillEdges(p, {r.right - 1, r.top, r.right, r.bottom}, second);
    FillEdges(p, {r.left, r.bottom - 1, r.right, r.bottom}, second);
  }
  r.Shrink(1);
}

void BevelFrameFor(QPainter& p, Edges& r, BevelCut cut) {
  if (cut == BevelCut::Lowered) BevelFrame(p, r, core::kSysBtnShadow, core::kSysBtnHighlight);
  if (cut == BevelCut::Raised) BevelFrame(p, r, core::kSysBtnHighlight, core::kSysBtnShadow);
}

// Half of an integer, with halves rounded to even: 17 -> 8, 181 -> 90, -7 -> -4.
int HalfRoundedToEven(int n) { return int(std::nearbyint(double(n) / 2.0)); }

// The desktop's focus rectangle: a dotted frame along r drawn by inverting
// every other pixel, so drawing it twice removes it.
void InvertFocusRect(QImage& image, const Edges& r) {
  const Edges clip{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.width()),
                   std::min(r.bottom, image.height())};
  if (r.Empty() || clip.Empty()) return;
  auto invert = [&](int x, int y) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    if ((x + y) % 2 != 0) return;
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    line[x] = line[x] ^ 0x00FFFFFF;
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 != r.top) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 != r.left) invert(r.right - 1, y);
  }
}

// The classic transparency of a picture without an alpha channel: its
// bottom-left pixel names the colour that is not drawn.
QImage MadeTransparent(const QImage& picture) {
  if (picture.isNull() || picture.hasAlphaChannel()) return picture;
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = result.pixel(0, result.height() - 1);
  for (int y = 0; y < result.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      if (line[x] == key) line[x] = 0;
    }
  }
  return result;
}

bool LeftButtonDown() { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }

ShiftState CurrentShiftState() {
  return {QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons()};
}

struct RestBevels {
  BevelCut outer, inner;
};

// The bevels of each style at rest, in ButtonStyle order.
constexpr RestBevels kRestBevels[] = {
    {BevelCut::None, BevelCut::None},       // ButtonStyle::None
    {BevelCut::Lowered, BevelCut::None},    // ButtonStyle::Lowered
    {BevelCut::Raised, BevelCut::None},     // ButtonStyle::Raised
    {BevelCut::Raised, BevelCut::Lowered},  // ButtonStyle::Frame
    {BevelCut::Lowered, BevelCut::Raised},  // ButtonStyle::Groove
    {BevelCut::None, BevelCut::None},       // ButtonStyle::IeLike
    {BevelCut::None, BevelCut::None},       // ButtonStyle::SpeedButtonLike
    {BevelCut::None, BevelCut::None},       // ButtonStyle::StdButton
};

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;

}  // namespace

PictureButton::PictureButton(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the off-screen image, so nothing needs erasing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::ClickFocus);
  resize(36, 36);
  InstallAccessibleInterfaces();
}

void PictureButton::setButtonStyle(ButtonStyle value) {
  if (value == button_style_) return;
  setBevelInner(kRestBevels[int(value)].inner);
  setBevelOuter(kRestBevels[int(value)].outer);
  button_style_ = value;
}

void PictureButton::setColorChange(bool value) {
  if (value == color_change_) return;
  color_change_ = value;
  update();
}

void PictureButton::setFocusStyle(FocusStyle value) {
  if (value == focus_style_) return;
  focus_style_ = value;
  update();
}

void PictureButton::setPicture(const QImage& value) {
  picture_ = MadeTransparent(value);
  update();
}

void PictureButton::setColor(core::Color value) {
  if (value == color_) return;
  color_ = value;
  current_color_ = value;
  update();
}

void PictureButton::setPictureLeft(int value) {
  if (value == picture_left_) return;
  picture_left_ = value;
  update();
}

void PictureButton::setPictureTop(int value) {
  if (value == picture_top_) return;
  picture_top_ = value;
  update();
}

void PictureButton::setCaptionLeft(int value) {
  if (value == caption_left_) return;
  caption_left_ = value;
  update();
}

void PictureButton::setCaptionTop(int value) {
  if (value == caption_top_) return;
  caption_top_ = value;
  update();
}

void PictureButton::setStretch(bool value) {
  if (value == stretch_) return;
  stretch_ = value;
  update();
}

void PictureButton::setCaption(const QString& value) {
  if (value == caption_) return;
  caption_ = value;
  if (shortcut_id_ != 0) releaseShortcut(shortcut_id_);
  shortcut_id_ = 0;
  const QKeySequence accelerator = QKeySequence::mnemonic(caption_);
  if (!accelerator.isEmpty()) shortcut_id_ = grabShortcut(accelerator);
  update();
}

void PictureButton::setFontColor(core::Color value) {
  if (value == font_color_) return;
  font_color_ = value;
  update();
}

void PictureButton::setTabStop(bool value) {
  tab_stop_ = value;
  setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void PictureButton::setBevelOuter(BevelCut value) {
  if (value == bevel_outer_) return;
  bevel_outer_ = value;
  update();
}

void PictureButton::setBevelInner(BevelCut value) {
  if (value == bevel_inner_) return;
  bevel_inner_ = value;
  update();
}

void PictureButton::showPressed(bool down) {
  switch (button_style_) {
    case ButtonStyle::None:
      setBevelOuter(down ? BevelCut::Lowered : BevelCut::None);
      break;
    case ButtonStyle::Lowered:
      setBevelInner(down ? BevelCut::Lowered : BevelCut::None);
      break;
    case ButtonStyle::Raised:
      setBevelOuter(down ? BevelCut::Lowered : BevelCut::Raised);
      break;
    case ButtonStyle::Frame:
      setBevelOuter(down ? BevelCut::None : BevelCut::Raised);
      break;
    case ButtonStyle::Groove:
      setBevelInner(down ? BevelCut::None : BevelCut::Raised);
      break;
    case ButtonStyle::IeLike:
      setBevelOuter(down ? BevelCut::Lowered
                         : (pointerInside() ? BevelCut::Raised : BevelCut::None));
      break;
    case ButtonStyle::SpeedButtonLike:
      // A toggle: a mouse click runs the release twice (click, then button
      // up), which leaves the bevel where it started.
      setBevelOuter(down ? BevelCut::Lowered
                         : (bevel_outer_ == BevelCut::Raised ? BevelCut::None : BevelCut::Raised));
      break;
    case ButtonStyle::StdButton:
      // Its frame follows the press offset when it is drawn.
      break;
  }
}

bool PictureButton::pointerInside() const { return rect().contains(mapFromGlobal(QCursor::pos())); }

void PictureButton::performClick() {
  pressed_ = false;
  leave_offset_ = 0;
  showPressed(false);
  update();
  emit clicked();
  if (on_click_) on_click_();
}

std::exception_ptr PictureButton::clickCatching() {
  try {
    performClick();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void PictureButton::reportClickError(const std::exception_ptr& error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    emit clickFailed(QString::fromUtf8(e.what()));
  } catch (...) {
    emit clickFailed(tr("不明なエラー"));
  }
}

void PictureButton::doMouseEnter(ShiftState shift, QPoint pos) {
  emit mouseEntered(shift, pos);
  if (button_style_ == ButtonStyle::IeLike || button_style_ == ButtonStyle::SpeedButtonLike) {
    setBevelOuter(LeftButtonDown() ? BevelCut::Lowered : BevelCut::Raised);
    leave_offset_ = 0;
    repaint();
  } else if (button_style_ == ButtonStyle::StdButton && mouse_captured_) {
    leave_offset_ = 0;
    repaint();
  }
  if (color_change_) {
    current_color_ = in_color_;
    update();
  }
}

void PictureButton::doMouseLeave(ShiftState shift, QPoint pos) {
  emit mouseLeft(shift, pos);
  if (button_style_ == ButtonStyle::IeLike) setBevelOuter(BevelCut::None);
  if (button_style_ == ButtonStyle::SpeedButtonLike)
    setBevelOuter(LeftButtonDown() ? BevelCut::Raised : BevelCut::None);
  if (button_style_ == ButtonStyle::IeLike || button_style_ == ButtonStyle::SpeedButtonLike ||
      button_style_ == ButtonStyle::StdButton) {
    leave_offset_ = pressed_ ? -1 : 0;
    repaint();
  }
  if (color_change_) {
    current_color_ = color_;
    update();
  }
}

void PictureButton::pointerEntered(QPoint pos) {
  if (pointer_over_) return;
  pointer_over_ = true;
  doMouseEnter(CurrentShiftState(), pos);
}

void PictureButton::pointerLeft(QPoint pos) {
  if (!pointer_over_) return;
  pointer_over_ = false;
  doMouseLeave(CurrentShiftState(), pos);
}

void PictureButton::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  pointerEntered(e->position().toPoint());
}

void PictureButton::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  pointerLeft(mapFromGlobal(QCursor::pos()));
}

void PictureButton::holdWithMouse() {
  setFocus(Qt::MouseFocusReason);
  showPressed(true);
  pressed_ = true;
  mouse_captured_ = true;
  repaint();
}

void PictureButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    holdWithMouse();
    click_armed_ = true;
  }
  QWidget::mousePressEvent(e);
}

void PictureButton::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click arrives here instead of as a press.
  // It holds the button but arms no click, so a double click is one click,
  // as on the classic desktop; the base class would treat it as a press.
  if (e->button() == Qt::LeftButton) holdWithMouse();
}

void PictureButton::mouseMoveEvent(QMouseEvent* e) {
  if (mouse_captured_) {
    const QPoint pos = e->position().toPoint();
    if (rect().contains(pos)) {
      pointerEntered(pos);
    } else {
      pointerLeft(pos);
    }
  }
  QWidget::mouseMoveEvent(e);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  const bool armed = click_armed_;
  click_armed_ = false;
  mouse_captured_ = false;
  std::exception_ptr error;
  // The click comes before the release handling, which therefore runs the
  // released look a second time.
  if (armed && rect().contains(e->position().toPoint())) error = clickCatching();
  showPressed(false);
  pressed_ = false;
  leave_offset_ = 0;
  repaint();
  QWidget::mouseReleaseEvent(e);
  reportClickError(error);
}

void PictureButton::keyPressEvent(QKeyEvent* e) {
  if (!isEnabled()) return QWidget::keyPressEvent(e);
  const int key = e->key();
  if (key == Qt::Key_Space) {
    if (!pressed_) {
      pressed_ = true;
      showPressed(true);
      update();
    }
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    showPressed(true);
    pressed_ = true;
    update();
    const std::exception_ptr error = clickCatching();
    showPressed(false);
    pressed_ = false;
    leave_offset_ = 0;
    update();
    reportClickError(error);
  } else if (pressed_) {
    // Any other key abandons a press without a click.
    pressed_ = false;
    leave_offset_ = 0;
    showPressed(false);
    update();
  } else {
    return QWidget::keyPressEvent(e);
  }
  e->accept();
}

void PictureButton::keyReleaseEvent(QKeyEvent* e) {
  // Qt repeats releases with a held key; only the real one ends the press.
  if (pressed_ && e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    pressed_ = false;
    leave_offset_ = 0;
    showPressed(false);
    update();
    const std::exception_ptr error = clickCatching();
    update();
    reportClickError(error);
    e->accept();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void PictureButton::focusInEvent(QFocusEvent* e) {
  update();
  QWidget::focusInEvent(e);
}

void PictureButton::focusOutEvent(QFocusEvent* e) {
  // A Space press ends with the focus (Tab, a click elsewhere): its release
  // will arrive at another control, so the button must not stay held.
  if (pressed_ && QGuiApplication::mouseButtons() == Qt::NoButton) {
    pressed_ = false;
    leave_offset_ = 0;
    showPressed(false);
  }
  update();
  QWidget::focusOutEvent(e);
}

bool PictureButton::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut && shortcut_id_ != 0 &&
      static_cast<QShortcutEvent*>(e)->shortcutId() == shortcut_id_) {
    const QWidget* parent = parentWidget();
    if (isEnabled() && isVisible() && parent != nullptr && parent->isVisible()) {
      reportClickError(clickCatching());
      return true;
    }
  }
  return QWidget::event(e);
}

void PictureButton::paintEvent(QPaintEvent*) {
  // The image lives for one paint only; the screen gets it in one copy. On a
  // high-density screen it has the screen's pixels, so that text and a
  // picture made for that density stay sharp.
  const qreal ratio = devicePixelRatioF();
  QImage buffer(size() * ratio, QImage::Format_RGB32);
  if (buffer.isNull()) return;
  buffer.setDevicePixelRatio(ratio);
  drawButton(buffer);
  QPainter(this).drawImage(0, 0, buffer);
}

QImage PictureButton::renderToImage() {
  QImage buffer(size(), QImage::Format_RGB32);
  if (!buffer.isNull()) drawButton(buffer);
  return buffer;
}

void PictureButton::drawButton(QImage& canvas) {
  // Everything below is in the button's own (logical) pixels.
  const qreal ratio = canvas.devicePixelRatio();
  const int width = qRound(canvas.width() / ratio);
  const int height = qRound(canvas.height() / ratio);
  const int s = pressOffset();
  QPainter p(&canvas);

  Edges r{0, 0, width, height};
  BevelFrameFor(p, r, bevel_outer_);
  BevelFrameFor(p, r, bevel_inner_);

  core::Color fill = current_color_;
  if (pressed_) fill = leave_offset_ != 0 ? color_ : in_color_;
  if (focus_style_ == FocusStyle::InColor && hasFocus()) fill = in_color_;
  const QColor fill_color = ToQColor(fill);
  FillEdges(p, r, fill_color);

  if (!picture_.isNull()) {
    const int pw = qRound(picture_.deviceIndependentSize().width());
    const int ph = qRound(picture_.deviceIndependentSize().height());
    if (stretch_) {
      // New bitmaps start white; only the part that overlaps the button is
      // filled and erased before the picture goes on top.
      QImage temp(picture_.size(), QImage::Format_RGB32);
      temp.setDevicePixelRatio(picture_.devicePixelRatio());
      temp.fill(Qt::white);
      {
        QPainter tp(&temp);
        const QRect overlap = QRect(0, 0, pw, ph).intersected(QRect(0, 0, width, height));
        tp.fillRect(overlap, fill_color);
        if (!brush_hollow_) tp.fillRect(overlap, ToQColor(current_color_));
        tp.drawImage(0, 0, picture_);
      }
      const int margin = 2;
      const QRect target(margin + s, margin + s, (width - 2 * margin) - (margin + s),
                         (height - 2 * margin) - (margin + s));
      if (target.width() > 0 && target.height() > 0) p.drawImage(target, temp);
    } else {
      const int x = picture_left_ != -1 ? picture_left_ : HalfRoundedToEven(width - pw);
      const int y = picture_top_ != -1 ? picture_top_ : HalfRoundedToEven(height - ph);
      p.drawImage(x + s, y + s, picture_);
    }
  }

  if (!caption_.isEmpty()) {
    p.setFont(font());
    brush_hollow_ = true;
    const QSize extent = QFontMetrics(font()).size(kTextFlags, caption_);
    const int x = caption_left_ != -1 ? caption_left_ : (width - extent.width()) / 2;
    const int y = caption_top_ != -1 ? caption_top_ : (height - extent.height()) / 2;
    const QRect clip(x + s, y + s, width - (x + s), height - (y + s));
    if (clip.width() > 0 && clip.height() > 0) {
      p.save();
      p.setClipRect(clip);
      p.setPen(ToQColor(font_color_));
      p.drawText(QRect(QPoint(x + s, y + s), extent), kTextFlags, caption_);
      p.restore();
    }
  }

  if (button_style_ == ButtonStyle::StdButton) {
    r = {0, 0, width, height};
    if (s == 1) {
      BevelFrame(p, r, core::kSysBtnShadow, core::kSysBtnShadow);
      BevelFrame(p, r, core::kSysBtnFace, core::kSysBtnFace);
    } else {
      BevelFrame(p, r, core::kSys3DLight, core::kSys3DDkShadow);
      BevelFrame(p, r, core::kSysBtnHighlight, core::kSysBtnShadow);
    }
  } else {
    r = {s, s, width - s, height - s};
  }
  p.end();

  if (focus_style_ == FocusStyle::StdButton && hasFocus()) {
    r.Shrink(2);
    const int scale = std::max(1, qRound(ratio));
    InvertFocusRect(canvas, {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale});
  }
}

}  // namespace orvane::controls
