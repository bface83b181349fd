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

void BevelFrameFor(QPainter& p, Edges& r, TBevelCut cut) {
  if (cut == bvLowered) BevelFrame(p, r, core::kSysBtnShadow, core::kSysBtnHighlight);
  if (cut == bvRaised) BevelFrame(p, r, core::kSysBtnHighlight, core::kSysBtnShadow);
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

struct RestBevels {
  TBevelCut outer, inner;
};

// The bevels of each style at rest, in TButtonStyle order.
constexpr RestBevels kRestBevels[] = {
    {bvNone, bvNone},       // bsNone
    {bvLowered, bvNone},    // bsLowered
    {bvRaised, bvNone},     // bsRaised
    {bvRaised, bvLowered},  // bsFrame
    {bvLowered, bvRaised},  // bsGroove
    {bvNone, bvNone},       // bsIELike
    {bvNone, bvNone},       // bsSpBtnLike
    {bvNone, bvNone},       // bsStdButton
};

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;

}  // namespace

TPictureButton::TPictureButton(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the off-screen image, so nothing needs erasing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::ClickFocus);
  resize(36, 36);
}

void TPictureButton::SetButtonStyle(TButtonStyle value) {
  if (value == FButtonStyle) return;
  SetBevelInner(kRestBevels[value].inner);
  SetBevelOuter(kRestBevels[value].outer);
  FButtonStyle = value;
}

void TPictureButton::SetColorChange(bool value) {
  if (value == FColorChange) return;
  FColorChange = value;
  update();
}

void TPictureButton::SetFocusStyle(TFocusStyle value) {
  if (value == FFocusStyle) return;
  FFocusStyle = value;
  update();
}

void TPictureButton::SetPicture(const QImage& value) {
  FPicture = MadeTransparent(value);
  update();
}

void TPictureButton::SetColor(core::Color value) {
  if (value == FColor) return;
  FColor = value;
  FCurrentColor = value;
  update();
}

void TPictureButton::SetPictureLeft(int value) {
  if (value == FPictureLeft) return;
  FPictureLeft = value;
  update();
}

void TPictureButton::SetPictureTop(int value) {
  if (value == FPictureTop) return;
  FPictureTop = value;
  update();
}

void TPictureButton::SetCaptionLeft(int value) {
  if (value == FCaptionLeft) return;
  FCaptionLeft = value;
  update();
}

void TPictureButton::SetCaptionTop(int value) {
  if (value == FCaptionTop) return;
  FCaptionTop = value;
  update();
}

void TPictureButton::SetStretch(bool value) {
  if (value == FStretch) return;
  FStretch = value;
  update();
}

void TPictureButton::SetCaption(const QString& value) {
  if (value == FCaption) return;
  FCaption = value;
  if (FShortcutId != 0) releaseShortcut(FShortcutId);
  FShortcutId = 0;
  const QKeySequence accelerator = QKeySequence::mnemonic(FCaption);
  if (!accelerator.isEmpty()) FShortcutId = grabShortcut(accelerator);
  update();
}

void TPictureButton::SetFontColor(core::Color value) {
  if (value == FFontColor) return;
  FFontColor = value;
  update();
}

void TPictureButton::SetTabStop(bool value) {
  FTabStop = value;
  setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TPictureButton::SetBevelOuter(TBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  update();
}

void TPictureButton::SetBevelInner(TBevelCut value) {
  if (value == FBevelInner) return;
  FBevelInner = value;
  update();
}

void TPictureButton::ShowPressed(bool down) {
  switch (FButtonStyle) {
    case bsNone:
      SetBevelOuter(down ? bvLowered : bvNone);
      break;
    case bsLowered:
      SetBevelInner(down ? bvLowered : bvNone);
      break;
    case bsRaised:
      SetBevelOuter(down ? bvLowered : bvRaised);
      break;
    case bsFrame:
      SetBevelOuter(down ? bvNone : bvRaised);
      break;
    case bsGroove:
      SetBevelInner(down ? bvNone : bvRaised);
      break;
    case bsIELike:
      SetBevelOuter(down ? bvLowered : (PointerInside() ? bvRaised : bvNone));
      break;
    case bsSpBtnLike:
      // A toggle: a mouse click runs the release twice (click, then button
      // up), which leaves the bevel where it started.
      SetBevelOuter(down ? bvLowered : (FBevelOuter == bvRaised ? bvNone : bvRaised));
      break;
    case bsStdButton:
      // Its frame follows the press offset when it is drawn.
      break;
  }
}

bool TPictureButton::PointerInside() const {
  return rect().contains(mapFromGlobal(QCursor::pos()));
}

void TPictureButton::PerformClick() {
  FPressed = false;
  FLeaveOffset = 0;
  ShowPressed(false);
  update();
  emit Click();
  if (FOnClick) FOnClick();
}

std::exception_ptr TPictureButton::ClickCatching() {
  try {
    PerformClick();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void TPictureButton::ReportClickError(const std::exception_ptr& error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    emit ClickFailed(QString::fromUtf8(e.what()));
  } catch (...) {
    emit ClickFailed(tr("Unknown error"));
  }
}

void TPictureButton::DoMouseEnter(Qt::KeyboardModifiers shift, QPoint pos) {
  emit MouseEnter(shift, pos);
  if (FButtonStyle == bsIELike || FButtonStyle == bsSpBtnLike) {
    SetBevelOuter(LeftButtonDown() ? bvLowered : bvRaised);
    FLeaveOffset = 0;
    repaint();
  } else if (FButtonStyle == bsStdButton && FMouseCaptured) {
    FLeaveOffset = 0;
    repaint();
  }
  if (FColorChange) {
    FCurrentColor = FInColor;
    update();
  }
}

void TPictureButton::DoMouseLeave(Qt::KeyboardModifiers shift, QPoint pos) {
  emit MouseLeave(shift, pos);
  if (FButtonStyle == bsIELike) SetBevelOuter(bvNone);
  if (FButtonStyle == bsSpBtnLike) SetBevelOuter(LeftButtonDown() ? bvRaised : bvNone);
  if (FButtonStyle == bsIELike || FButtonStyle == bsSpBtnLike || FButtonStyle == bsStdButton) {
    FLeaveOffset = FPressed ? -1 : 0;
    repaint();
  }
  if (FColorChange) {
    FCurrentColor = FColor;
    update();
  }
}

void TPictureButton::PointerEntered(QPoint pos) {
  if (FPointerOver) return;
  FPointerOver = true;
  DoMouseEnter(QGuiApplication::queryKeyboardModifiers(), pos);
}

void TPictureButton::PointerLeft(QPoint pos) {
  if (!FPointerOver) return;
  FPointerOver = false;
  DoMouseLeave(QGuiApplication::queryKeyboardModifiers(), pos);
}

void TPictureButton::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  PointerEntered(e->position().toPoint());
}

void TPictureButton::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  PointerLeft(mapFromGlobal(QCursor::pos()));
}

void TPictureButton::HoldWithMouse() {
  setFocus(Qt::MouseFocusReason);
  ShowPressed(true);
  FPressed = true;
  FMouseCaptured = true;
  repaint();
}

void TPictureButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    HoldWithMouse();
    FClickArmed = true;
  }
  QWidget::mousePressEvent(e);
}

void TPictureButton::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click arrives here instead of as a press.
  // It holds the button but arms no click, so a double click is one click,
  // as on the classic desktop; the base class would treat it as a press.
  if (e->button() == Qt::LeftButton) HoldWithMouse();
}

void TPictureButton::mouseMoveEvent(QMouseEvent* e) {
  if (FMouseCaptured) {
    const QPoint pos = e->position().toPoint();
    if (rect().contains(pos)) {
      PointerEntered(pos);
    } else {
      PointerLeft(pos);
    }
  }
  QWidget::mouseMoveEvent(e);
}

void TPictureButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  const bool armed = FClickArmed;
  FClickArmed = false;
  FMouseCaptured = false;
  std::exception_ptr error;
  // The click comes before the release handling, which therefore runs the
  // released look a second time.
  if (armed && rect().contains(e->position().toPoint())) error = ClickCatching();
  ShowPressed(false);
  FPressed = false;
  FLeaveOffset = 0;
  repaint();
  QWidget::mouseReleaseEvent(e);
  ReportClickError(error);
}

void TPictureButton::keyPressEvent(QKeyEvent* e) {
  if (!isEnabled()) return QWidget::keyPressEvent(e);
  const int key = e->key();
  if (key == Qt::Key_Space) {
    if (!FPressed) {
      FPressed = true;
      ShowPressed(true);
      update();
    }
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ShowPressed(true);
    FPressed = true;
    update();
    const std::exception_ptr error = ClickCatching();
    ShowPressed(false);
    FPressed = false;
    FLeaveOffset = 0;
    update();
    ReportClickError(error);
  } else if (FPressed) {
    // Any other key abandons a press without a click.
    FPressed = false;
    FLeaveOffset = 0;
    ShowPressed(false);
    update();
  } else {
    return QWidget::keyPressEvent(e);
  }
  e->accept();
}

void TPictureButton::keyReleaseEvent(QKeyEvent* e) {
  // Qt repeats releases with a held key; only the real one ends the press.
  if (FPressed && e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    FPressed = false;
    FLeaveOffset = 0;
    ShowPressed(false);
    update();
    const std::exception_ptr error = ClickCatching();
    update();
    ReportClickError(error);
    e->accept();
    return;
  }
  QWidget::keyReleaseEvent(e);
}

void TPictureButton::focusInEvent(QFocusEvent* e) {
  update();
  QWidget::focusInEvent(e);
}

void TPictureButton::focusOutEvent(QFocusEvent* e) {
  // A Space press ends with the focus (Tab, a click elsewhere): its release
  // will arrive at another control, so the button must not stay held.
  if (FPressed && QGuiApplication::mouseButtons() == Qt::NoButton) {
    FPressed = false;
    FLeaveOffset = 0;
    ShowPressed(false);
  }
  update();
  QWidget::focusOutEvent(e);
}

bool TPictureButton::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut && FShortcutId != 0 &&
      static_cast<QShortcutEvent*>(e)->shortcutId() == FShortcutId) {
    const QWidget* parent = parentWidget();
    if (isEnabled() && isVisible() && parent != nullptr && parent->isVisible()) {
      ReportClickError(ClickCatching());
      return true;
    }
  }
  return QWidget::event(e);
}

void TPictureButton::paintEvent(QPaintEvent*) {
  // The image lives for one paint only; the screen gets it in one copy.
  QImage buffer(size(), QImage::Format_RGB32);
  if (buffer.isNull()) return;
  DrawButton(buffer);
  QPainter(this).drawImage(0, 0, buffer);
}

QImage TPictureButton::RenderToImage() {
  QImage buffer(size(), QImage::Format_RGB32);
  if (!buffer.isNull()) DrawButton(buffer);
  return buffer;
}

void TPictureButton::DrawButton(QImage& canvas) {
  const int W = canvas.width();
  const int H = canvas.height();
  const int s = PressOffset();
  QPainter p(&canvas);

  Edges r{0, 0, W, H};
  BevelFrameFor(p, r, FBevelOuter);
  BevelFrameFor(p, r, FBevelInner);

  core::Color fill = FCurrentColor;
  if (FPressed) fill = FLeaveOffset != 0 ? FColor : FInColor;
  if (FFocusStyle == bfsInColor && hasFocus()) fill = FInColor;
  const QColor fillColor = ToQColor(fill);
  FillEdges(p, r, fillColor);

  if (!FPicture.isNull()) {
    const int pw = FPicture.width();
    const int ph = FPicture.height();
    if (FStretch) {
      // New bitmaps start white; only the part that overlaps the button is
      // filled and erased before the picture goes on top.
      QImage temp(pw, ph, QImage::Format_RGB32);
      temp.fill(Qt::white);
      {
        QPainter tp(&temp);
        const QRect overlap = QRect(0, 0, pw, ph).intersected(QRect(0, 0, W, H));
        tp.fillRect(overlap, fillColor);
        if (!FBrushHollow) tp.fillRect(overlap, ToQColor(FCurrentColor));
        tp.drawImage(0, 0, FPicture);
      }
      const int B = 2;
      const QRect target(B + s, B + s, (W - 2 * B) - (B + s), (H - 2 * B) - (B + s));
      if (target.width() > 0 && target.height() > 0) p.drawImage(target, temp);
    } else {
      const int x = FPictureLeft != -1 ? FPictureLeft : HalfRoundedToEven(W - pw);
      const int y = FPictureTop != -1 ? FPictureTop : HalfRoundedToEven(H - ph);
      p.drawImage(x + s, y + s, FPicture);
    }
  }

  if (!FCaption.isEmpty()) {
    p.setFont(font());
    FBrushHollow = true;
    const QSize extent = QFontMetrics(font()).size(kTextFlags, FCaption);
    const int x = FCaptionLeft != -1 ? FCaptionLeft : (W - extent.width()) / 2;
    const int y = FCaptionTop != -1 ? FCaptionTop : (H - extent.height()) / 2;
    const QRect clip(x + s, y + s, W - (x + s), H - (y + s));
    if (clip.width() > 0 && clip.height() > 0) {
      p.save();
      p.setClipRect(clip);
      p.setPen(ToQColor(FFontColor));
      p.drawText(QRect(QPoint(x + s, y + s), extent), kTextFlags, FCaption);
      p.restore();
    }
  }

  if (FButtonStyle == bsStdButton) {
    r = {0, 0, W, H};
    if (s == 1) {
      BevelFrame(p, r, core::kSysBtnShadow, core::kSysBtnShadow);
      BevelFrame(p, r, core::kSysBtnFace, core::kSysBtnFace);
    } else {
      BevelFrame(p, r, core::kSys3DLight, core::kSys3DDkShadow);
      BevelFrame(p, r, core::kSysBtnHighlight, core::kSysBtnShadow);
    }
  } else {
    r = {s, s, W - s, H - s};
  }
  p.end();

  if (FFocusStyle == bfsStdButton && hasFocus()) {
    r.Shrink(2);
    InvertFocusRect(canvas, r);
  }
}

}  // namespace orvane::controls
