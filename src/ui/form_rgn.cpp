#include "form_rgn.h"

#include "controls/system_colors.h"
#include "core/errors.h"

namespace orvane::ui {

namespace {

// A colour no pixel can have: what a read beyond the right edge gives.
constexpr core::Color kInvalidColor = 0xFFFFFFFF;

}  // namespace

TFormRgn::TFormRgn(QWidget* parent) : QLabel(parent) {}

void TFormRgn::SetPicture(const QImage& picture) {
  FPicture = picture.convertToFormat(QImage::Format_RGB32);
  setPixmap(QPixmap::fromImage(FPicture));
  setFixedSize(FPicture.size());
}

void TFormRgn::BuildRegion() {
  if (FPicture.isNull()) throw core::GraphicError("The window's frame picture is missing");
  const int wd = FPicture.width();
  const int ht = FPicture.height();
  auto pixel = [&](int x, int y) -> core::Color {
    if (x >= wd) return kInvalidColor;
    return controls::FromQColor(FPicture.pixelColor(x, y));
  };

  // Where the holder has a frame, the region is in window coordinates; the
  // program's shaped windows have none, so these offsets are 0 there.
  const QWidget* holder = window();
  const QRect frame = holder->frameGeometry();
  const QRect client = holder->geometry();
  const int b = (frame.width() - client.width()) / 2;
  const QPoint at = mapTo(holder, QPoint(0, 0));
  const int dx = at.x() + b;
  const int dy = at.y() + (frame.height() - client.height()) - b;

  const core::Color t = FTransparentColor;
  QRegion region;
  int start = 1;
  for (int y = 1; y <= ht - 1; ++y) {
    for (int x = 1; x <= wd; ++x) {
      const core::Color l = pixel(x - 1, y);
      const core::Color c = pixel(x, y);
      if ((l == t || x == 1) && c != t) {
        start = x;
      } else if (l != t && x != 1 && (c == t || x == wd)) {
        region += QRect(dx + start, dy + y, x - start, 1);
      }
    }
  }
  FRegion = region;
}

void TFormRgn::ApplyRegion() {
  if (!FRegion) return;
  window()->setMask(QRegion(*FRegion));
}

}  // namespace orvane::ui
