// The frame watch: X11 property notifications, read before Qt handles them.
#include "window_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if ORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace orvane::platform {

// Looks up the frame-extents atom once, then watches the application's raw xcb events and queues
// the callback when that property changes on the watched window. The atom also records whether the
// filter was installed: it stays 0 on every early return, and the destructor then has nothing to
// remove.
FrameWatch::FrameWatch(QWindow* window, std::function<void()> changed)
    : window_(window), changed_(std::move(changed)) {
#if ORVANE_HAVE_XCB
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const char name[] = "_NET_FRAME_EXTENTS";
  // With only_if_exists 0 the server creates the atom if nobody has named it yet, so a window
  // manager started later shares it.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  if (!reply) return;
  frame_extents_atom_ = reply->atom;
  std::free(reply);
  QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

FrameWatch::~FrameWatch() {
  if (frame_extents_atom_ != 0 && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameWatch::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
#if ORVANE_HAVE_XCB
  if (event_type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client; without the mask, a property notification
  // (28) sent that way would arrive as 156 and be missed.
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
  if (notify->atom != frame_extents_atom_ || notify->window != window_->winId()) return false;
  // Qt reads the new extents when it handles this same event, after the filters.
  QMetaObject::invokeMethod(
      this, [this] { changed_(); }, Qt::QueuedConnection);
#else
  (void)event_type;
  (void)message;
#endif
  // False lets Qt go on to handle the event, which the queued callback counts on.
  return false;
}

}  // namespace orvane::platform
