// The accessible interfaces of the custom controls, and the factory that hands them to Qt.
#include "accessible_interfaces.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <mutex>

#include "color_box.h"
#include "crop_frame.h"
#include "image_view.h"
#include "level_gauge.h"
#include "picture_button.h"

namespace orvane::controls {
namespace {

// A caption as it reads: "&x" is x, "&&" is "&".
QString WithoutMnemonicMarks(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// A picture button: its name is the one the window gives it (its picture carries its text), or
// else its caption; pressing it is a click.
class AccessiblePictureButton : public QAccessibleWidget {
 public:
  explicit AccessiblePictureButton(PictureButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked()"));
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return WithoutMnemonicMarks(button()->caption());
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction() && widget()->isEnabled()) {
      button()->performClick();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  PictureButton* button() const { return static_cast<PictureButton*>(widget()); }
};

// The level gauge: a progress bar whose value is its progress; it cannot be set from outside.
class AccessibleLevelGauge : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleLevelGauge(LevelGauge* gauge)
      : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return QString::number(gauge()->progress());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return gauge()->progress(); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return gauge()->maxValue(); }
  QVariant minimumValue() const override { return gauge()->minValue(); }
  QVariant minimumStepSize() const override { return 0; }

 private:
  LevelGauge* gauge() const { return static_cast<LevelGauge*>(widget()); }
};

// An image view: a picture, described by its size.
class AccessibleImageView : public QAccessibleWidget, public QAccessibleImageInterface {
 public:
  explicit AccessibleImageView(ImageView* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return imageDescription();
    return QAccessibleWidget::text(t);
  }

  QString imageDescription() const override {
    const QImage& image = view()->image();
    if (image.isNull()) return ImageView::tr("画像なし");
    return ImageView::tr("%1 × %2 ピクセルの画像").arg(image.width()).arg(image.height());
  }
  QSize imageSize() const override { return view()->image().size(); }
  QPoint imagePosition() const override { return view()->mapToGlobal(QPoint(0, 0)); }

 private:
  ImageView* view() const { return static_cast<ImageView*>(widget()); }
};

// The colour list: a combo box named by what it chooses, its entry being its value. Qt's own
// combo box interface gives on Linux the current entry as the name too, so a reader would
// announce "Black" with nothing to say black what.
class AccessibleColorBox : public QAccessibleWidget {
 public:
  explicit AccessibleColorBox(ColorBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return box()->currentText();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }

  // The drop-down list is its one child, as with Qt's own combo boxes.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == box()->view() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if ((action == showMenuAction() || action == pressAction()) && widget()->isEnabled()) {
      if (box()->view()->isVisible()) {
        box()->hidePopup();
      } else {
        box()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  ColorBox* box() const { return static_cast<ColorBox*>(widget()); }
};

// The crop frame: moved with the arrow keys like a slider, over two axes; its value says where
// it is and how far it is zoomed.
class AccessibleCropFrame : public QAccessibleWidget {
 public:
  explicit AccessibleCropFrame(CropFrame* frame) : QAccessibleWidget(frame, QAccessible::Slider) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<CropFrame*>(widget())->valueText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* MakeInterface(const QString& class_name, QObject* object) {
  // Qt asks by class name, walking up from the object's own class; the exact names answer.
  if (class_name == QLatin1String(PictureButton::staticMetaObject.className()))
    return new AccessiblePictureButton(static_cast<PictureButton*>(object));
  if (class_name == QLatin1String(LevelGauge::staticMetaObject.className()))
    return new AccessibleLevelGauge(static_cast<LevelGauge*>(object));
  if (class_name == QLatin1String(ImageView::staticMetaObject.className()))
    return new AccessibleImageView(static_cast<ImageView*>(object));
  if (class_name == QLatin1String(ColorBox::staticMetaObject.className()))
    return new AccessibleColorBox(static_cast<ColorBox*>(object));
  if (class_name == QLatin1String(CropFrame::staticMetaObject.className()))
    return new AccessibleCropFrame(static_cast<CropFrame*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(MakeInterface); });
}

}  // namespace orvane::controls
