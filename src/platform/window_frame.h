// Hearing when the window manager gives a window its frame. A window manager
// frames a window only once it is shown, and Qt tells widgets nothing when the
// frame arrives (the client area does not move), so placement that counts the
// frame has to be told.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>

class QWindow;

namespace orvane::platform {

// While it lives, calls `changed` from the event loop, after Qt has taken the
// news in, each time the window system reports new frame extents for `window`
// (X11's _NET_FRAME_EXTENTS). On other window systems it never calls.
// `window` must outlive the watch.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  FrameWatch(QWindow* window, std::function<void()> changed);
  ~FrameWatch() override;

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  QWindow* window_;
  std::function<void()> changed_;
  std::uint32_t frame_extents_atom_ = 0;
};

}  // namespace orvane::platform
