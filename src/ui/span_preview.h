// SpanPreview: the parts of a picture spread over every monitor, each scaled down and drawn
// where its monitor lies on the desktop, outlined and labelled as the size list names it, so the
// user sees the spread before any wallpaper changes. SpanPreviewDialog asks, under that
// preview, whether to set it, and lets the user widen the gap between neighbouring monitors for
// their frames (the bezel, in millimetres as the command line's --bezel), making the parts again.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

#include "core/bitmap.h"
#include "wallpaper/setter.h"

class QDoubleSpinBox;
class QPushButton;

namespace orvane::ui {

inline constexpr char kSpanPreviewDialogName[] = "SpanPreviewDialog";
inline constexpr char kSpanPreviewName[] = "SpanPreview";
inline constexpr char kSpanBezelName[] = "SpanBezel";
inline constexpr char kSpanProblemName[] = "SpanProblem";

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
  // The parts for a bezel of that many millimetres; throws what core::SpanPictures throws.
  using MakeParts = std::function<std::vector<core::Bitmap>(double bezel_mm)>;

  // `parts` were made with `bezel_mm`; `remake` makes them again when the bezel box changes.
  SpanPreviewDialog(const std::vector<wallpaper::Screen>& screens, std::vector<core::Bitmap> parts,
                    double bezel_mm, MakeParts remake, QWidget* parent = nullptr);

  // The bezel the parts shown were made with, and those parts: what an accepted dialog sets.
  double bezelMm() const { return bezel_mm_; }
  const std::vector<core::Bitmap>& parts() const { return parts_; }

  static QString titleText();
  static QString setText();
  static QString cancelText();
  static QString bezelText();

 private:
  // Makes the parts for the bezel box's value and shows them; a bezel the layout cannot take
  // is said under the preview, and Set waits for one it can.
  void remakeParts();

  std::vector<wallpaper::Screen> screens_;
  std::vector<core::Bitmap> parts_;
  double bezel_mm_;
  MakeParts remake_;
  SpanPreview* preview_ = nullptr;
  QDoubleSpinBox* bezel_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* set_ = nullptr;
};

}  // namespace orvane::ui
