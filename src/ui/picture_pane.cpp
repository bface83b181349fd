// The picture views: layout, panning, colour pick and file drops.
#include "picture_pane.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/image_view.h"
#include "controls/picture_button.h"
#include "error_box.h"
#include "window_parts.h"

namespace orvane::ui {
namespace {

// The first local file of a drag, or an empty string.
QString FirstLocalFile(const QMimeData* mime) {
  // The first URL alone decides: a drag that begins with a web address gives an empty string even
  // if a local file follows. The emptiness test must stay ahead of first(), which needs a
  // non-empty list.
  if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile()) return {};
  return mime->urls().first().toLocalFile();
}

}  // namespace

PicturePane::PicturePane(const QString& title, const QImage& button_picture, const PartNames& names,
                         QWidget* parent)
    : QFrame(parent) {
  setObjectName(names.pane);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);

  title_ = Named(new QLabel(title, this), names.title);
  title_->setFont(TahomaFont(13, true));
  title_->setAlignment(Qt::AlignCenter);
  title_->setFixedHeight(24);
  layout->addWidget(title_);

  scroll_box_ = Named(new QScrollArea(this), names.scroll_box);
  // The view keeps its own size instead of being stretched to the box, which gives the scroll bars
  // a range for pan() to move in.
  scroll_box_->setWidgetResizable(false);
  scroll_box_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_box_->setFrameShape(QFrame::StyledPanel);
  // The picture is panned with the mouse; a Tab stop here would show nothing that has the focus.
  scroll_box_->setFocusPolicy(Qt::NoFocus);
  view_ = Named(new controls::ImageView(), names.view);
  view_->setEmpty(73, 73);
  view_->setAccessibleName(title);
  // The view was created without a parent; setWidget() makes the scroll area its owner.
  scroll_box_->setWidget(view_);
  // The viewport's resizes and drops arrive there rather than at the pane, so eventFilter()
  // handles them.
  scroll_box_->viewport()->installEventFilter(this);
  // The title and the button have fixed heights, so the stretch of 1 gives spare height to the
  // scroll box.
  layout->addWidget(scroll_box_, 1);

  button_ = Named(new controls::PictureButton(this), names.button);
  button_->setFixedHeight(48);
  button_->setPicture(button_picture);
  button_->setButtonStyle(controls::ButtonStyle::Groove);
  button_->setCursor(Qt::PointingHandCursor);
  button_->setTabStop(true);
  layout->addWidget(button_);

  connect(button_, &controls::PictureButton::clicked, this, &PicturePane::buttonClicked);
  // The button argument is dropped: a press of whichever mouse button reaches here starts a pan.
  connect(view_, &controls::ImageView::mousePressed, this,
          [this](Qt::MouseButton, QPoint at) { startPan(at); });
  connect(view_, &controls::ImageView::mouseMoved, this, &PicturePane::pan);
  // Just the dragging ends. anchor_ must survive the release, because a double-click comes after
  // one and pickColor() reads the anchor then.
  connect(view_, &controls::ImageView::mouseReleased, this,
          [this](Qt::MouseButton, QPoint) { dragging_ = false; });
  // The colour pick can fail on pictures that have no bitmap form, so it runs under Guarded().
  connect(view_, &controls::ImageView::doubleClicked, this,
          [this] { Guarded(this, [this] { pickColor(); }); });
}

// The argument is moved from first, so the image has to be read from picture_ afterwards, not from
// `picture`.
void PicturePane::setPicture(core::Picture picture) {
  picture_ = std::move(picture);
  view_->setBitmap(picture_.image);
}

void PicturePane::showEmpty(int width, int height) { view_->setEmpty(width, height); }

QSize PicturePane::viewSize() const { return view_->size(); }

// The label is a child of the viewport, not of the view, so it neither scrolls nor takes the
// view's size. Being transparent for the mouse, it lets presses through to what lies below it.
void PicturePane::setPlaceholder(const QImage& picture, const char* object_name) {
  placeholder_ = Named(new QLabel(scroll_box_->viewport()), object_name);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_->setPixmap(QPixmap::fromImage(picture));
  placeholder_->setGeometry(scroll_box_->viewport()->rect());
}

// Does nothing where no placeholder was set. The label itself stays alive, hidden and without its
// pixmap, so the pointer remains valid for eventFilter().
void PicturePane::hidePlaceholder() {
  if (!placeholder_) return;
  placeholder_->clear();
  placeholder_->hide();
}

void PicturePane::acceptFileDrops() { scroll_box_->viewport()->setAcceptDrops(true); }

bool PicturePane::acceptsFileDrops() const { return scroll_box_->viewport()->acceptDrops(); }

void PicturePane::startPan(QPoint at) {
  dragging_ = true;
  anchor_ = at;
}

void PicturePane::pan(QPoint to) {
  if (!dragging_) return;
  // The anchor stays: as the picture scrolls, the grabbed point follows the
  // pointer. The scroll bars keep the positions within their ranges.
  QScrollBar* h = scroll_box_->horizontalScrollBar();
  QScrollBar* v = scroll_box_->verticalScrollBar();
  // With the anchor at x = 100 and the pointer at 80, a bar at 30 moves to 50 and the picture
  // slides 20 pixels left. The pointer is then over point 100 of the view again, so the next move
  // starts from a difference of zero.
  h->setValue(h->value() + anchor_.x() - to.x());
  v->setValue(v->value() + anchor_.y() - to.y());
}

void PicturePane::pickColor() {
  // Icons and metafiles cannot become bitmaps: the conversion says so.
  const core::Bitmap bitmap = core::PictureToBitmap(picture_);
  // The view has the picture's size, so a point in the view serves directly as a pixel position.
  const core::Color color = bitmap.Pixels(anchor_.x(), anchor_.y());
  if (color == 0xFFFFFFFF) return;  // no picture under the anchor
  emit colorPicked(color);
}

bool PicturePane::eventFilter(QObject* watched, QEvent* event) {
  if (watched != scroll_box_->viewport()) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    // The placeholder is in no layout and has to be refitted by hand. The event is passed on, as
    // the scroll area needs it too.
    case QEvent::Resize:
      if (placeholder_) placeholder_->setGeometry(scroll_box_->viewport()->rect());
      break;
    // Enter and move events both derive from QDropEvent, so one cast serves both. They use the
    // same test as the drop below, so a drag shown as welcome is one that the drop will take.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!FirstLocalFile(drag->mimeData()).isEmpty()) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = FirstLocalFile(drop->mimeData());
      if (!path.isEmpty()) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // A directly connected slot runs before the drop event returns.
        emit fileDropped(path);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace orvane::ui
