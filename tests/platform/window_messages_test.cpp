// Window messages within one process and across two real processes (message_peer).
#include "platform/window_messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "event_pump.h"
#include "message_peer.h"
#include "platform/message_wire.h"
#include "platform/process.h"
#include "platform/wait_window_protocol.h"
#include "runtime/unique_fd.h"
#include "scoped_state.h"
#include "test_programs.h"

namespace orvane::platform {
namespace {

using runtime::UniqueFd;

using namespace std::chrono_literals;
using orvane::testing::PumpFor;
using orvane::testing::PumpUntil;
using orvane::testing::ScopedEnv;

struct Received {
  std::uint32_t msg;
  std::uintptr_t wparam;
  std::intptr_t lparam;
};

// An endpoint standing for the test's own window, recording what reaches it. A struct: the
// tests read and take over its parts directly.
struct Inbox {
  explicit Inbox(WindowRect rect = {}, QObject* parent = nullptr, WindowHandle wanted = 0)
      : endpoint(std::make_unique<MessageEndpoint>(
            [this](std::uint32_t msg, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
              messages.push_back({msg, w, l});
              return 100 + static_cast<std::intptr_t>(messages.size());
            },
            [rect] { return rect; }, parent, wanted)) {}

  WindowHandle Handle() const { return endpoint->Handle(); }

  // Waits for the peer's WM_WAITWINDOW_HANDLE and returns the handle it carries (0 if none).
  WindowHandle AwaitPeerHandle() {
    WindowHandle peer = 0;
    PumpUntil(
        [&] {
          for (const Received& m : messages)
            if (m.msg == WM_WAITWINDOW_HANDLE) peer = static_cast<WindowHandle>(m.wparam);
          return peer != 0;
        },
        30s);
    return peer;
  }

  std::unique_ptr<MessageEndpoint> endpoint;
  std::vector<Received> messages;
};

ProcessHandle StartPeer(const QString& mode, WindowHandle target, const QString& rest = {}) {
  return LaunchProcess(QString::fromStdString(orvane::testing::TestProgram(
                           "ORVANE_TEST_MESSAGE_PEER", MESSAGE_PEER_RELATIVE)),
                       mode + u' ' + QString::number(target) + u' ' + rest, 5);
}

bool EndpointExists(WindowHandle handle) {
  struct stat st {};
  return ::lstat(EndpointPath(handle).c_str(), &st) == 0;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// A peer that connects to `handle`'s endpoint and then says nothing. Invalid when the connect
// fails (with `blocking` false, also when the endpoint's backlog is full).
UniqueFd SilentPeer(WindowHandle handle, bool blocking) {
  sockaddr_un addr = AddressOf(EndpointPath(handle));
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0));
  if (!fd || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  return fd;
}

// True once the other end has closed `fd` (or it failed), within `timeout`.
bool ClosedByPeerWithin(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST(WindowMessagesTest, PostFromAnotherProcessArrivesOnlyWhenEventsAreProcessed) {
  Inbox inbox;
  ProcessHandle peer =
      StartPeer(QStringLiteral("post"), inbox.Handle(), QStringLiteral("0x401 42 -7"));
  ASSERT_TRUE(peer);
  ASSERT_EQ(WaitForProcess(peer, 30s), 0) << "the post was not accepted";
  EXPECT_TRUE(inbox.messages.empty()) << "handler ran outside event processing";

  ASSERT_TRUE(PumpUntil([&] { return !inbox.messages.empty(); }, 30s));
  ASSERT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0].msg, 0x401u);
  EXPECT_EQ(inbox.messages[0].wparam, 42u);
  EXPECT_EQ(inbox.messages[0].lparam, -7);
}

TEST(WindowMessagesTest, SendAndWindowRectAreAnsweredByThePeerWhichThenGoesAway) {
  Inbox inbox;
  ProcessHandle process = StartPeer(QStringLiteral("serve"), inbox.Handle());
  ASSERT_TRUE(process);
  const WindowHandle peer = inbox.AwaitPeerHandle();
  ASSERT_GT(peer, 0);
  ASSERT_NE(peer, inbox.Handle());

  EXPECT_EQ(SendMessageTimeout(peer, orvane::testing::kDoubleMsg, 21, 0, 5s), 42);
  WindowRect rect;
  ASSERT_TRUE(GetWindowRect(peer, rect));
  EXPECT_EQ(rect, orvane::testing::kPeerRect);

  // The answer comes back only after the peer's handler ran, which ends its event loop.
  EXPECT_EQ(SendMessage(peer, WM_QUIT, 0, 0), orvane::testing::kQuitAnswer);
  EXPECT_EQ(WaitForProcess(process, 30s), 0);

  EXPECT_FALSE(EndpointExists(peer)) << "endpoint outlived its window";
  EXPECT_FALSE(PostMessage(peer, 0x401, 1, 0));
  WindowRect untouched{1, 2, 3, 4};
  EXPECT_FALSE(GetWindowRect(peer, untouched));
  EXPECT_EQ(untouched, (WindowRect{1, 2, 3, 4}));
  EXPECT_EQ(SendMessageTimeout(peer, 0x401, 1, 0, 1s), std::nullopt);
}

TEST(WindowMessagesTest, BusyPeerStillReportsItsRectButSendTimesOut) {
  Inbox inbox;
  ProcessHandle process = StartPeer(QStringLiteral("hang"), inbox.Handle());
  ASSERT_TRUE(process);
  const WindowHandle peer = inbox.AwaitPeerHandle();
  ASSERT_GT(peer, 0);

  WindowRect rect;
  ASSERT_TRUE(GetWindowRect(peer, rect));
  EXPECT_EQ(rect, orvane::testing::kPeerRect);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTimeout(peer, orvane::testing::kDoubleMsg, 1, 0, 300ms), std::nullopt);
  // The whole bounded wait is spent: a send to a busy window cannot be answered sooner.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_TRUE(TerminateProcess(process, 0));
}

TEST(WindowMessagesTest, EndpointLeftByAKilledProcessDoesNotBlockANewOne) {
  WindowHandle dead = 0;
  {
    Inbox inbox;
    ProcessHandle process = StartPeer(QStringLiteral("hang"), inbox.Handle());
    ASSERT_TRUE(process);
    dead = inbox.AwaitPeerHandle();
    ASSERT_GT(dead, 0);
    ASSERT_TRUE(TerminateProcess(process, 0));
  }
  ASSERT_TRUE(EndpointExists(dead)) << "a killed process cannot clean up; the test needs that";
  EXPECT_FALSE(PostMessage(dead, 0x401, 1, 0));

  Inbox reborn({}, nullptr, dead);
  EXPECT_EQ(reborn.Handle(), dead);
  EXPECT_TRUE(PostMessage(dead, 0x402, 5, 6));
  ASSERT_TRUE(PumpUntil([&] { return !reborn.messages.empty(); }, 30s));
  EXPECT_EQ(reborn.messages[0].msg, 0x402u);
}

TEST(WindowMessagesTest, LiveEndpointIsNotTakenOver) {
  Inbox first;
  Inbox second({}, nullptr, first.Handle());
  EXPECT_NE(second.Handle(), first.Handle());
  EXPECT_TRUE(EndpointExists(first.Handle()));
}

TEST(WindowMessagesTest, HandlesAreDistinctInRangeAndVanishWithTheirWindow) {
  auto window = std::make_unique<QObject>();
  std::vector<std::unique_ptr<Inbox>> inboxes;
  std::set<WindowHandle> seen;
  for (int i = 0; i < 20; ++i) {
    inboxes.push_back(std::make_unique<Inbox>(WindowRect{}, window.get()));
    WindowHandle h = inboxes.back()->Handle();
    EXPECT_GE(h, 1);
    EXPECT_LE(h, 2147483647);
    EXPECT_TRUE(EndpointExists(h));
    seen.insert(h);
  }
  EXPECT_EQ(seen.size(), 20u);
  for (auto& inbox : inboxes) static_cast<void>(inbox->endpoint.release());  // owned by `window`
  window.reset();
  for (WindowHandle h : seen) EXPECT_FALSE(EndpointExists(h));
}

TEST(WindowMessagesTest, SendWithinTheOwningThreadCallsTheHandlerDirectly) {
  Inbox inbox;
  EXPECT_EQ(SendMessage(inbox.Handle(), 0x401, 9, 8), 101);
  ASSERT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0].wparam, 9u);
}

TEST(WindowMessagesTest, MalformedPacketsAreIgnored) {
  Inbox inbox;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = EndpointPath(inbox.Handle());
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  std::vector<std::vector<unsigned char>> junk = {
      {1, 2, 3, 4, 5},
      std::vector<unsigned char>(32, 0xAB),  // right size, wrong magic
      std::vector<unsigned char>(33, 0),
      {},
  };
  for (const auto& packet : junk) {
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (!packet.empty()) ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    ::close(fd);
  }
  ASSERT_TRUE(PostMessage(inbox.Handle(), 0x403, 1, 2));
  ASSERT_TRUE(PumpUntil([&] { return !inbox.messages.empty(); }, 30s));
  PumpFor(200ms);
  ASSERT_EQ(inbox.messages.size(), 1u);
  EXPECT_EQ(inbox.messages[0].msg, 0x403u);
}

// A peer that connects and then stays silent used to hold the listener for a second each, so
// ten of them outlasted the rectangle request's whole wait.
TEST(WindowMessagesTest, SilentPeersDoNotDelayOthersAndAreDroppedLater) {
  const WindowRect kRect{5, 6, 70, 80};
  Inbox inbox(kRect);
  std::vector<UniqueFd> silent;
  for (int i = 0; i < 10; ++i) {
    silent.push_back(SilentPeer(inbox.Handle(), true));
    ASSERT_TRUE(silent.back()) << "connection " << i;
  }

  // The request's own bounded wait is shorter than the silent peers' holds added up: queued
  // behind them, it would fail.
  WindowRect rect;
  ASSERT_TRUE(GetWindowRect(inbox.Handle(), rect)) << "waited behind the silent peers";
  EXPECT_EQ(rect, kRect);
  ASSERT_TRUE(PostMessage(inbox.Handle(), 0x404, 3, 4));
  EXPECT_TRUE(PumpUntil([&] { return !inbox.messages.empty(); }, 30s));

  // Each silent peer gets a bounded wait of its own, and then its connection is closed.
  for (const UniqueFd& fd : silent) EXPECT_TRUE(ClosedByPeerWithin(fd.Get(), 30s));
}

// More silent peers than the listen backlog holds: a newcomer must neither be refused nor end
// up queued behind them.
TEST(WindowMessagesTest, FullBacklogOfSilentPeersDoesNotRefuseNewcomers) {
  const WindowRect kRect{1, 1, 2, 2};
  Inbox inbox(kRect);
  std::vector<UniqueFd> silent;
  for (int i = 0; i < 150; ++i) silent.push_back(SilentPeer(inbox.Handle(), false));

  ASSERT_TRUE(PostMessage(inbox.Handle(), 0x405, 7, 8));
  EXPECT_TRUE(PumpUntil([&] { return !inbox.messages.empty(); }, 30s));
  WindowRect rect;
  EXPECT_TRUE(GetWindowRect(inbox.Handle(), rect));
  EXPECT_EQ(rect, kRect);
}

// An endpoint that starts removes exactly the sockets nobody listens on any more: a killed
// peer's goes; a live peer's (busy, but its listener answers), our own and a plain file stay.
TEST(WindowMessagesTest, StartingAnEndpointRemovesSocketsOfDeadProcessesOnly) {
  Inbox inbox;
  ProcessHandle killed = StartPeer(QStringLiteral("hang"), inbox.Handle());
  ProcessHandle busy = StartPeer(QStringLiteral("hang"), inbox.Handle());
  ASSERT_TRUE(killed && busy);
  std::set<WindowHandle> peers;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const Received& m : inbox.messages)
          if (m.msg == WM_WAITWINDOW_HANDLE) peers.insert(static_cast<WindowHandle>(m.wparam));
        return peers.size() == 2;
      },
      30s));
  // Which handle is whose does not matter until one of them dies: ask each for its rectangle
  // after the kill.
  ASSERT_TRUE(TerminateProcess(killed, 0));
  WindowHandle dead = 0, live = 0;
  for (WindowHandle h : peers) {
    WindowRect rect;
    (GetWindowRect(h, rect) ? live : dead) = h;
  }
  ASSERT_TRUE(dead && live);
  ASSERT_TRUE(EndpointExists(dead)) << "a killed process cannot clean up; the test needs that";

  // A plain file among the sockets is none of the reaper's business.
  const std::string folder = MessageFolder();
  const std::string plain = folder + "/12345";
  QFile file(QString::fromStdString(plain));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  Inbox newcomer;
  EXPECT_FALSE(EndpointExists(dead));
  EXPECT_TRUE(EndpointExists(live));
  EXPECT_TRUE(EndpointExists(inbox.Handle()));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(plain)));
  WindowRect rect;
  EXPECT_TRUE(GetWindowRect(live, rect)) << "the live peer was disturbed";
  EXPECT_TRUE(TerminateProcess(busy, 0));
}

// The client's half of the backlog fault: a receiver whose backlog is full for a moment (its
// listener has not run yet) is alive, and a post must wait for room rather than fail.
TEST(WindowMessagesTest, PostWaitsForRoomInAMomentarilyFullBacklog) {
  const WindowHandle handle = 424242;
  sockaddr_un addr = AddressOf(EndpointPath(handle));
  UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(listener);
  ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener.Get(), 0), 0);
  UniqueFd filler = SilentPeer(handle, false);
  ASSERT_TRUE(filler);
  ASSERT_FALSE(SilentPeer(handle, false)) << "the backlog should be full now";

  std::thread late_accept([&] {
    std::this_thread::sleep_for(300ms);
    UniqueFd first(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
  });
  const bool posted = PostMessage(handle, 0x406, 11, 12);
  late_accept.join();
  ASSERT_TRUE(posted);

  UniqueFd conn(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  ASSERT_TRUE(conn);
  Packet packet{};
  EXPECT_EQ(::recv(conn.Get(), packet.data(), packet.size(), MSG_DONTWAIT),
            static_cast<ssize_t>(packet.size()));
  EXPECT_EQ(DecodeRequest(packet), (MessageRequest{RequestKind::Post, 0x406, 11, 12}));
  ::unlink(addr.sun_path);
}

// The listener serves several connections at once now; the credentials check must still come
// first. Acting as another user needs root.
TEST(WindowMessagesTest, PeerOfAnotherUserIsNotServed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can connect as another user";
  Inbox inbox(WindowRect{1, 2, 3, 4});
  const std::string folder = MessageFolder();
  const std::string runtime = folder.substr(0, folder.rfind('/'));
  const sockaddr_un addr = AddressOf(EndpointPath(inbox.Handle()));
  // Let the other user reach the socket through the private folders for the length of the
  // test; the runtime folder is this test process's own.
  ASSERT_EQ(::chmod(runtime.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(::chmod(addr.sun_path, 0777), 0);

  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls here: the parent has threads.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    int answered = 0;
    for (RequestKind kind : {RequestKind::Post, RequestKind::Rect}) {
      int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
      if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        ::_exit(11);
      // The endpoint may have closed the connection before the send: not served either.
      const Packet packet = EncodeRequest({kind, 0x407, 0, 0});
      pollfd p{fd, POLLIN, 0};
      Packet reply;
      if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size()) &&
          ::poll(&p, 1, 3000) > 0 && ::recv(fd, reply.data(), reply.size(), 0) > 0)
        ++answered;
      ::close(fd);
    }
    ::_exit(answered);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::chmod(folder.c_str(), 0700);
  ::chmod(runtime.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10+: the child could not act as the other user";
  PumpFor(200ms);
  EXPECT_TRUE(inbox.messages.empty());
}

struct DecodeCase {
  const char* name;
  std::vector<unsigned char> bytes;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<unsigned char> Bytes(const Packet& packet) { return {packet.begin(), packet.end()}; }

std::vector<unsigned char> Changed(std::vector<unsigned char> bytes, std::size_t at,
                                   unsigned char value) {
  bytes[at] = value;
  return bytes;
}

std::vector<unsigned char> Appended(std::vector<unsigned char> bytes, unsigned char value) {
  bytes.push_back(value);
  return bytes;
}

class MalformedRequestTest : public ::testing::TestWithParam<DecodeCase> {};

// Whatever another process sends is judged by DecodeRequest alone.
TEST_P(MalformedRequestTest, DecodesToNothing) {
  EXPECT_EQ(DecodeRequest(GetParam().bytes), std::nullopt);
}

const Packet kRectRequest = EncodeRequest({RequestKind::Rect, 0, 0, 0});

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequestTest,
    ::testing::Values(DecodeCase{"Empty", {}},
                      DecodeCase{"OneByteShort", {kRectRequest.begin(), kRectRequest.end() - 1}},
                      DecodeCase{"OneByteLong", Appended(Bytes(kRectRequest), 0)},
                      DecodeCase{"WrongMagic", Changed(Bytes(kRectRequest), 3, 0x00)},
                      DecodeCase{"KindZero", Changed(Bytes(kRectRequest), 4, 0)},
                      DecodeCase{"KindAfterTheLast", Changed(Bytes(kRectRequest), 4, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageWireTest, RequestsAndRepliesSurviveTheRoundTrip) {
  for (const MessageRequest& request :
       {MessageRequest{RequestKind::Post, 0x8400, ~std::uint64_t{0}, INT64_MIN},
        MessageRequest{RequestKind::Send, 0x12, 7, -7}, MessageRequest{RequestKind::Rect}}) {
    EXPECT_EQ(DecodeRequest(EncodeRequest(request)), request);
  }
  const MessageReply reply{RequestKind::Rect, 1, {-5, INT32_MIN, INT32_MAX, 9}};
  EXPECT_EQ(DecodeReply(EncodeReply(reply)), reply);
}

class TerminationSignalTest : public ::testing::TestWithParam<int> {};

// The default action still ends the process (exit code 128 + signal), after the endpoint's
// socket is gone; the peer's UI thread is busy, so no event loop helps.
TEST_P(TerminationSignalTest, RemovesTheProcessOwnSocket) {
  const int signal_number = GetParam();
  Inbox inbox;
  ProcessHandle process = StartPeer(QStringLiteral("hang"), inbox.Handle());
  ASSERT_TRUE(process);
  const WindowHandle peer = inbox.AwaitPeerHandle();
  ASSERT_GT(peer, 0);
  ASSERT_TRUE(EndpointExists(peer));

  ASSERT_EQ(::kill(process.Pid(), signal_number), 0);
  EXPECT_EQ(WaitForProcess(process, 30s), 128 + signal_number);
  EXPECT_FALSE(EndpointExists(peer));
  EXPECT_TRUE(EndpointExists(inbox.Handle()));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           return std::string(info.param == SIGTERM ? "Term" : "Int");
                         });

TEST(WindowMessagesTest, EndpointsLiveOnlyInAPrivateFolder) {
  QTemporaryDir open, mine;
  ASSERT_TRUE(open.isValid() && mine.isValid());
  ::chmod(QFile::encodeName(open.path()).constData(), 0777);
  ::chmod(QFile::encodeName(mine.path()).constData(), 0700);

  {
    const ScopedEnv runtime("XDG_RUNTIME_DIR", mine.path().toStdString());
    EXPECT_EQ(MessageFolder(), mine.path().toStdString() + "/orvane");
  }
  const ScopedEnv runtime("XDG_RUNTIME_DIR", open.path().toStdString());
  std::string folder = MessageFolder();
  EXPECT_EQ(folder.rfind(open.path().toStdString(), 0), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

}  // namespace
}  // namespace orvane::platform
