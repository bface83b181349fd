// Message endpoints on Unix-domain sequenced-packet sockets.
//
// Each request is one packet on its own connection (message_wire.h says which packets count).
// Posts are queued for the UI thread and the connection closed; sends keep the connection open
// until the UI thread has run the handler and written the result; rectangle requests are
// answered by the listener thread itself. The listener waits on all its connections at once,
// each with a deadline of its own, so a peer that connects and says nothing delays nobody else
// and is dropped when its time is up.
#include "window_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "endpoint_files.h"
#include "message_wire.h"
#include "runtime/unique_fd.h"

namespace orvane::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kMaxHandle = 2147483647;
constexpr int kListenBacklog = 64;
// How long a connected peer may take to send its request. Our own clients send right after
// connecting, so the packet is usually there by the time the connection is accepted.
constexpr std::chrono::milliseconds kRequestWait{1000};
// Connections accepted whose request has not come yet. Beyond this, the one that has waited
// longest is dropped: it is the likeliest to be silent for good, and the descriptors it holds
// are the process's.
constexpr std::size_t kMaxWaiting = 128;
// Connections accepted in one go before the waiting ones get their turn again.
constexpr int kAcceptBurst = 64;
// When the process runs out of descriptors, accepting pauses this long instead of spinning on
// a listen socket that stays readable.
constexpr std::chrono::milliseconds kAcceptPause{100};
// Between connect attempts while the receiver's backlog is full.
constexpr std::chrono::milliseconds kConnectRetry{5};

// Endpoints living in this process, for sends from their own thread.
std::mutex registry_mutex;
std::map<WindowHandle, MessageEndpoint*> registry;

bool IsPrivateDir(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string EnsurePrivateDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateDir(path) ? path : std::string();
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
    return false;
  return cred.uid == ::geteuid();
}

int RemainingMs(Clock::time_point deadline) {
  // Round up, so that a wait never ends before its deadline.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits for `events` on `fd` until the deadline; EINTR restarts the wait.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return (p.revents & events) != 0;
    if (r == 0 || errno != EINTR) return false;
  }
}

enum class ReadResult { Packet, Nothing, Closed };

// Reads one packet without waiting. `size` becomes its real length, which may exceed `out`
// (the rest is discarded); Closed covers end of stream and errors alike.
ReadResult ReadPacket(int fd, std::span<unsigned char> out, std::size_t& size) {
  ssize_t n;
  do {
    n = ::recv(fd, out.data(), out.size(), MSG_TRUNC | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0)
    return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::Nothing : ReadResult::Closed;
  if (n == 0) return ReadResult::Closed;
  size = static_cast<std::size_t>(n);
  return ReadResult::Packet;
}

bool WritePacket(int fd, const Packet& packet, Clock::time_point deadline) {
  for (;;) {
    ssize_t n = ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(packet.size())) return true;
    if (n >= 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || !WaitFor(fd, POLLOUT, deadline)) return false;
  }
}

// Connects to a live endpoint of the same user; an invalid fd otherwise. A full backlog means
// the receiver has not yet accepted those before us, not that it is gone: retry until the
// deadline (a non-blocking connect cannot be waited for).
UniqueFd Connect(WindowHandle handle, Clock::time_point deadline) {
  sockaddr_un addr;
  if (handle <= 0 || !MakeAddress(EndpointPath(handle), addr)) return {};
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return {};
  for (;;) {
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || Clock::now() >= deadline) return {};
    std::this_thread::sleep_for(std::min<Clock::duration>(kConnectRetry, deadline - Clock::now()));
  }
  if (!PeerIsSameUser(fd.Get())) return {};
  return fd;
}

// Sends `request` and waits for the matching reply.
std::optional<MessageReply> Transact(WindowHandle handle, const MessageRequest& request,
                                     std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  UniqueFd fd = Connect(handle, deadline);
  if (!fd || !WritePacket(fd.Get(), EncodeRequest(request), deadline)) return std::nullopt;
  Packet buffer;
  std::size_t size = 0;
  if (!WaitFor(fd.Get(), POLLIN, deadline) ||
      ReadPacket(fd.Get(), buffer, size) != ReadResult::Packet || size > buffer.size())
    return std::nullopt;
  auto reply = DecodeReply(std::span(buffer).first(size));
  if (!reply || reply->kind != request.kind) return std::nullopt;
  return reply;
}

WindowHandle RandomHandle() {
  static thread_local std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<WindowHandle>(1, kMaxHandle)(gen);
}

}  // namespace

// State the listener thread shares with the endpoint; owned by the endpoint, which joins the
// thread before letting go of it.
struct MessageEndpoint::Shared {
  struct Pending {
    MessageRequest request;
    UniqueFd reply_to;  // invalid for posts
  };
  // An accepted connection whose request has not arrived yet (listener thread only).
  struct Waiting {
    UniqueFd conn;
    Clock::time_point deadline;
  };

  std::string path;
  int signal_ticket = -1;
  UniqueFd listen_socket;
  UniqueFd wake_event;  // eventfd: the UI thread has queued work
  UniqueFd stop_event;  // eventfd: the listener must end
  std::thread listener;

  std::mutex mutex;
  WindowRect window_rect;
  std::deque<Pending> queue;

  // Oldest first; all wait equally long, so this is also deadline order.
  std::deque<Waiting> waiting;
  Clock::time_point accept_paused_until;

  void Serve();
  void AcceptNew();
  bool TryServe(UniqueFd& conn);
  void Handle(const MessageRequest& request, UniqueFd conn);
};

void MessageEndpoint::Shared::Serve() {
  std::vector<pollfd> fds;
  for (;;) {
    const auto now = Clock::now();
    while (!waiting.empty() && waiting.front().deadline <= now) waiting.pop_front();
    const bool accepting = now >= accept_paused_until;

    fds.clear();
    fds.push_back({stop_event.Get(), POLLIN, 0});
    // poll skips entries with a negative descriptor.
    fds.push_back({accepting ? listen_socket.Get() : -1, POLLIN, 0});
    for (const Waiting& w : waiting) fds.push_back({w.conn.Get(), POLLIN, 0});
    auto wake = Clock::time_point::max();
    if (!waiting.empty()) wake = waiting.front().deadline;
    if (!accepting) wake = std::min(wake, accept_paused_until);

    int r =
        ::poll(fds.data(), fds.size(), wake == Clock::time_point::max() ? -1 : RemainingMs(wake));
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;

    // Hang-ups and errors show up as readable too; TryServe then finds the connection closed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      const bool done = fds[i + 2].revents != 0 && TryServe(waiting[i].conn);
      if (!done) {
        if (kept != i) waiting[kept] = std::move(waiting[i]);
        ++kept;
      }
    }
    waiting.resize(kept);

    if (fds[1].revents) AcceptNew();
  }
}

void MessageEndpoint::Shared::AcceptNew() {
  for (int i = 0; i < kAcceptBurst; ++i) {
    UniqueFd conn(::accept4(listen_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!conn) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        if (!waiting.empty()) {
          waiting.pop_front();
          continue;
        }
        accept_paused_until = Clock::now() + kAcceptPause;
      }
      return;  // EAGAIN: nobody else is waiting to be accepted
    }
    if (!PeerIsSameUser(conn.Get()) || TryServe(conn)) continue;
    if (waiting.size() >= kMaxWaiting) waiting.pop_front();
    waiting.push_back({std::move(conn), Clock::now() + kRequestWait});
  }
}

// Reads and handles the connection's request if it has come. True when the connection is
// done with (handled, malformed or closed); false when there is nothing to read yet.
bool MessageEndpoint::Shared::TryServe(UniqueFd& conn) {
  // Room for more than a packet, so that a longer one shows its length and is refused.
  unsigned char buffer[2 * kPacketSize];
  std::size_t size = 0;
  switch (ReadPacket(conn.Get(), buffer, size)) {
    case ReadResult::Nothing:
      return false;
    case ReadResult::Closed:
      return true;
    case ReadResult::Packet:
      break;
  }
  if (size > sizeof buffer) return true;
  if (auto request = DecodeRequest(std::span(buffer, size))) Handle(*request, std::move(conn));
  return true;
}

void MessageEndpoint::Shared::Handle(const MessageRequest& request, UniqueFd conn) {
  switch (request.kind) {
    case RequestKind::Rect: {
      WindowRect rect;
      {
        std::lock_guard lock(mutex);
        rect = window_rect;
      }
      // A reply never blocks the listener: a peer that does not read it loses it.
      WritePacket(conn.Get(), EncodeReply({RequestKind::Rect, 1, rect}), Clock::now());
      return;
    }
    case RequestKind::Post:
    case RequestKind::Send: {
      {
        std::lock_guard lock(mutex);
        queue.push_back(
            {request, request.kind == RequestKind::Send ? std::move(conn) : UniqueFd()});
      }
      std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(wake_event.Get(), &one, sizeof one);
      return;
    }
  }
}

std::string MessageFolder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    std::string runtime = xdg;
    if (IsPrivateDir(runtime)) {
      std::string dir = EnsurePrivateDir(runtime + "/orvane");
      if (!dir.empty()) return dir;
    }
  }
  std::string temp = QDir::tempPath().toStdString();
  return EnsurePrivateDir(temp + "/orvane-" + std::to_string(::geteuid()));
}

std::string EndpointPath(WindowHandle handle) {
  std::string folder = MessageFolder();
  if (folder.empty()) return {};
  return folder + "/" + std::to_string(handle);
}

bool PostMessage(WindowHandle handle, std::uint32_t msg, std::uintptr_t wparam,
                 std::intptr_t lparam) {
  const auto deadline = Clock::now() + kRequestWait;
  UniqueFd fd = Connect(handle, deadline);
  if (!fd) return false;
  return WritePacket(fd.Get(), EncodeRequest({RequestKind::Post, msg, wparam, lparam}), deadline);
}

std::optional<std::intptr_t> SendMessageTimeout(WindowHandle handle, std::uint32_t msg,
                                                std::uintptr_t wparam, std::intptr_t lparam,
                                                std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(registry_mutex);
    auto it = registry.find(handle);
    if (it != registry.end() && it->second->thread() == QThread::currentThread()) {
      MessageEndpoint* endpoint = it->second;
      lock.unlock();
      return endpoint->Dispatch(msg, wparam, lparam);
    }
  }
  auto reply = Transact(handle, {RequestKind::Send, msg, wparam, lparam}, timeout);
  if (!reply) return std::nullopt;
  return static_cast<std::intptr_t>(reply->result);
}

std::intptr_t SendMessage(WindowHandle handle, std::uint32_t msg, std::uintptr_t wparam,
                          std::intptr_t lparam) {
  return SendMessageTimeout(handle, msg, wparam, lparam, kSendTimeout).value_or(0);
}

bool GetWindowRect(WindowHandle handle, WindowRect& rect) {
  auto reply = Transact(handle, {RequestKind::Rect, 0, 0, 0}, kSendTimeout);
  if (!reply || reply->result != 1) return false;
  rect = reply->rect;
  return true;
}

MessageEndpoint::MessageEndpoint(MessageHandler handler, WindowRectSource rect_source,
                                 QObject* parent, WindowHandle wanted)
    : QObject(parent),
      handler_(std::move(handler)),
      rect_source_(std::move(rect_source)),
      shared_(std::make_shared<Shared>()) {
  Shared& s = *shared_;
  s.wake_event = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  s.stop_event = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!s.wake_event || !s.stop_event) throw std::runtime_error("cannot create a message endpoint");
  const std::string folder = MessageFolder();
  if (folder.empty()) throw std::runtime_error("no private folder for message endpoints");
  // Processes killed outright leave their sockets behind; each new endpoint clears them away.
  RemoveStaleEndpoints(folder);

  // A number already in use is a live window (pick another number), or the leftover of a
  // process that died since the clearing above (taken over).
  for (int attempt = 0; attempt < 64 && handle_ == 0; ++attempt) {
    WindowHandle candidate = (attempt == 0 && wanted > 0) ? wanted : RandomHandle();
    s.listen_socket = ListenAsEndpoint(folder, candidate, kListenBacklog);
    if (!s.listen_socket) continue;
    s.path = folder + "/" + std::to_string(candidate);
    handle_ = candidate;
  }
  if (handle_ == 0) throw std::runtime_error("cannot register a message endpoint");
  s.signal_ticket = RemoveOnTerminationSignal(folder, handle_);

  if (parent && parent->isWidgetType()) parent->installEventFilter(this);
  UpdateWindowRect();

  notifier_ = new QSocketNotifier(s.wake_event.Get(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &MessageEndpoint::DeliverQueued);
  s.listener = std::thread([shared = shared_.get()] { shared->Serve(); });

  std::lock_guard lock(registry_mutex);
  registry[handle_] = this;
}

MessageEndpoint::~MessageEndpoint() {
  {
    std::lock_guard lock(registry_mutex);
    registry.erase(handle_);
  }
  Shared& s = *shared_;
  // Once the name is unlinked it may pass to another process, which a late signal must not
  // then remove.
  ForgetOnTerminationSignal(s.signal_ticket);
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(s.stop_event.Get(), &one, sizeof one);
  if (s.listener.joinable()) s.listener.join();
  // Unlink before closing: a name must never refuse connections while its owner lives, or a
  // starting endpoint would take it for a dead one's and could remove it just after it passed
  // to someone else.
  ::unlink(s.path.c_str());
}

void MessageEndpoint::UpdateWindowRect() {
  if (!rect_source_) return;
  WindowRect rect = rect_source_();
  std::lock_guard lock(shared_->mutex);
  shared_->window_rect = rect;
}

std::intptr_t MessageEndpoint::Dispatch(std::uint32_t msg, std::uintptr_t wparam,
                                        std::intptr_t lparam) {
  // The handler may destroy this endpoint (closing its window); keep it alive for the call.
  MessageHandler handler = handler_;
  return handler ? handler(msg, wparam, lparam) : 0;
}

bool MessageEndpoint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent()) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
        UpdateWindowRect();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void MessageEndpoint::DeliverQueued() {
  std::shared_ptr<Shared> shared = shared_;
  std::uint64_t count;
  [[maybe_unused]] auto n = ::read(shared->wake_event.Get(), &count, sizeof count);

  std::deque<Shared::Pending> batch;
  {
    std::lock_guard lock(shared->mutex);
    batch.swap(shared->queue);
  }
  QPointer<MessageEndpoint> self(this);
  for (auto& item : batch) {
    // Once a handler has destroyed the window, the rest of the batch has nowhere to go; the
    // senders see their connections close unanswered.
    if (!self) break;
    std::intptr_t result =
        Dispatch(item.request.msg, static_cast<std::uintptr_t>(item.request.wparam),
                 static_cast<std::intptr_t>(item.request.lparam));
    if (item.reply_to) {
      WritePacket(item.reply_to.Get(),
                  EncodeReply({RequestKind::Send, static_cast<std::int64_t>(result), {}}),
                  Clock::now());
    }
  }
}

}  // namespace orvane::platform
