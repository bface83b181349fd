// SpanPreview: the parts of a picture spread over every monitor, each scaled down and drawn
// where its monitor lies on the desktop, outlined and labelled as the size list names it, so the
// user sees the spread before any wallpaper changes. SpanPreviewDialog asks, under that
// preview, whether to set it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QRect>
#include <QString>
#include <vector>

#include "core/bitmap.h"
#include "wallpaper/setter.h"

namespace orvane::ui {

inline constexpr char kSpanPreviewDialogName[] = "SpanPreviewDialog";
inline constexpr char kSpanPreviewName[] = "SpanPreview";

class SpanPreview : public QLabel {
  Q_OBJECT

 public:
  // The whole desktop is scaled by one factor to fit this size.
  static constexpr int kFitWidth = 640;
  static constexpr int kFitHeight = 360;

  // `parts` holds one picture per screen, in the same order. The picture is drawn once, here.
  SpanPreview(const std::vector<wallpaper::Screen>& screens, const std::vector<core::Bitmap>& parts,
              QWidget* parent = nullptr);

  // Where screen `index` is drawn, in the widget's coordinates.
  QRect placeOf(std::size_t index) const { return places_.at(index); }

  static QString accessibleNameFor(int monitors);

 private:
  std::vector<QRect> places_;
};

class SpanPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  SpanPreviewDialog(const std::vector<wallpaper::Screen>& screens,
                    const std::vector<core::Bitmap>& parts, QWidget* parent = nullptr);

  static QString titleText();
  static QString setText();
  static QString cancelText();
};

}  // namespace orvane::ui
