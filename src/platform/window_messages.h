// Window handles and messages between processes of the same user.
//
// A window handle is a number from 1 to 2147483647 that names a message endpoint: a
// Unix-domain socket called after the number in a private folder of the user
// ($XDG_RUNTIME_DIR/orvane, or a 0700 folder of ours under the temp folder). A window that
// receives messages owns a MessageEndpoint; its handler runs on the endpoint's (UI) thread, and
// only while that thread processes its events, so a posted message waits until the receiver
// pumps its event loop. A listener thread of the owning process accepts connections, checks
// that the peer runs as the same user, and answers window-rectangle questions at once from a
// cached rectangle, so a busy UI thread can still be asked where its window is. It waits on all
// its connections together, each with a short deadline of its own, so a peer that connects and
// stays silent holds up nobody else.
//
// A process killed outright cannot remove its sockets; every endpoint that starts removes
// those nobody listens on any more. SIGTERM and SIGINT remove the process's own sockets on the
// way out, unless the program handles or ignores those signals itself.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform {

// 0 means "no window"; live endpoints use 1 .. 2147483647.
using WindowHandle = std::int32_t;

// A screen rectangle; left/top inclusive, right/bottom exclusive, like the desktop's.
struct WindowRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Receives one message; the result goes back to a SendMessage caller (posts discard it).
using MessageHandler =
    std::function<std::intptr_t(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam)>;
// Gives the window's outer rectangle (frame included) in screen coordinates.
using WindowRectSource = std::function<WindowRect()>;

// How long SendMessage waits for the receiver before treating it as hung.
inline constexpr std::chrono::milliseconds kSendTimeout{5000};

// The folder that holds the user's endpoints, created if needed: $XDG_RUNTIME_DIR/orvane when
// the runtime folder is ours and private, otherwise <temp>/orvane-<uid>. A folder that is not
// a real directory owned by us with mode 0700 is refused; the result is then empty.
std::string MessageFolder();

// The socket path of `handle`'s endpoint (empty when there is no usable folder).
std::string EndpointPath(WindowHandle handle);

// Queues a message for `handle`'s window and returns at once. True when the receiving process
// accepted it; the receiver's result is not reported.
bool PostMessage(WindowHandle handle, std::uint32_t msg, std::uintptr_t wparam,
                 std::intptr_t lparam);

// Delivers a message and waits until the receiver's handler has returned, at most `timeout`.
// Returns the handler's result, or nullopt when there is no such window or it did not answer
// in time (a hung peer). Sending to an endpoint of the calling thread calls its handler directly.
std::optional<std::intptr_t> SendMessageTimeout(WindowHandle handle, std::uint32_t msg,
                                                std::uintptr_t wparam, std::intptr_t lparam,
                                                std::chrono::milliseconds timeout);

// SendMessageTimeout with kSendTimeout; 0 when the message could not be delivered.
std::intptr_t SendMessage(WindowHandle handle, std::uint32_t msg, std::uintptr_t wparam,
                          std::intptr_t lparam);

// The outer rectangle of `handle`'s window in screen coordinates, asked of the process that
// owns it. False (rect untouched) when no live window has that handle.
bool GetWindowRect(WindowHandle handle, WindowRect& rect);

// A window's message endpoint. Create and destroy it on the thread that should run the
// handler (the UI thread). The handle stays valid until destruction, which removes the
// endpoint. Construction throws std::runtime_error when no endpoint can be made (no private
// folder, socket errors).
class MessageEndpoint : public QObject {
 public:
  // When `parent` is a widget, the cached rectangle follows its moves and resizes. `wanted`, if
  // non-zero, is tried first as the handle (taken over when only a dead process left it behind).
  MessageEndpoint(MessageHandler handler, WindowRectSource rect_source, QObject* parent = nullptr,
                  WindowHandle wanted = 0);
  ~MessageEndpoint() override;

  MessageEndpoint(const MessageEndpoint&) = delete;
  MessageEndpoint& operator=(const MessageEndpoint&) = delete;

  WindowHandle Handle() const { return handle_; }

  // Re-reads the rectangle source; call after moving a window that is not the parent widget.
  void UpdateWindowRect();

  // Runs the handler on the calling thread (used for sends within the endpoint's own thread).
  std::intptr_t Dispatch(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shared;

  void DeliverQueued();

  MessageHandler handler_;
  WindowRectSource rect_source_;
  WindowHandle handle_ = 0;
  std::shared_ptr<Shared> shared_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace orvane::platform
