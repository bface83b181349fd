// The other process in the message tests.
//
//   message_peer post TARGET MSG WPARAM LPARAM   post one message to TARGET, exit 0 if accepted
//   message_peer serve TARGET    open a window endpoint, post WM_WAITWINDOW_HANDLE with its
//                                handle to TARGET, answer messages until WM_QUIT arrives
//   message_peer hang TARGET     the same, but then ask for TARGET's rectangle, print
//                                "reported" and never process events again
//
// The endpoint's window rectangle is kPeerRect; message kDoubleMsg answers wparam * 2 and
// WM_QUIT answers kQuitAnswer.
#include "message_peer.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/wait_window_protocol.h"
#include "platform/window_messages.h"

using namespace orvane::platform;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QCoreApplication app(argc, argv);
  const QString mode = QString::fromLatin1(argv[1]);
  const WindowHandle target = std::atoi(argv[2]);

  if (mode == u"post" && argc == 6) {
    return PostMessage(target, std::strtoul(argv[3], nullptr, 0),
                       std::strtoull(argv[4], nullptr, 0), std::strtoll(argv[5], nullptr, 0))
               ? 0
               : 1;
  }
  if (mode != u"serve" && mode != u"hang") return 2;

  MessageEndpoint endpoint(
      [&](std::uint32_t msg, std::uintptr_t wparam, std::intptr_t) -> std::intptr_t {
        if (msg == orvane::testing::kDoubleMsg) return static_cast<std::intptr_t>(wparam * 2);
        if (msg == WM_QUIT) {
          app.quit();
          return orvane::testing::kQuitAnswer;
        }
        return 0;
      },
      [] { return orvane::testing::kPeerRect; });
  if (!PostMessage(target, WM_WAITWINDOW_HANDLE, static_cast<std::uintptr_t>(endpoint.Handle()), 0))
    return 3;
  if (mode == u"hang") {
    // The target serves its connections in order, so once it has answered this the report is
    // queued there; the line tells a watching test so.
    WindowRect ignored;
    GetWindowRect(target, ignored);
    std::puts("reported");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 4;
  }
  return app.exec();
}
