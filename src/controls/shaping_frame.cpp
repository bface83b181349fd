// Building a shaped window's region from its frame picture.
#include "shaping_frame.h"

#include "core/errors.h"
#include "core/messages.h"
#include "system_colors.h"

namespace orvane::controls {

namespace {

// A colour no pixel can have: what a read beyond the right edge gives.
constexpr core::Color kInvalidColor = 0xFFFFFFFF;

}  // namespace

ShapingFrame::ShapingFrame(QWidget* parent) : QLabel(parent) {}

void ShapingFrame::setPicture(const QImage& picture) {
  picture_ = picture.convertToFormat(QImage::Format_RGB32);
  setPixmap(QPixmap::fromImage(picture_));
  setFixedSize(picture_.size());
}

void ShapingFrame::buildRegion() {
  if (picture_.isNull()) throw core::GraphicError(FramePictureMissing());
  const int wd = picture_.width();
  const int ht = picture_.height();
  auto pixel = [&](int x, int y) -> core::Color {
    if (x >= wd) return kInvalidColor;
    return FromQColor(picture_.pixelColor(x, y));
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

  const core::Color t = transparent_color_;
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
  region_ = region;
}

void ShapingFrame::applyRegion() {
  if (!region_) return;
  window()->setMask(QRegion(*region_));
}

std::string FramePictureMissing() {
  return core::msg::InEnglish() ? "The window's frame picture is missing"
                                : "ウィンドウの枠の画像がありません";
}

}  // namespace orvane::controls
