// What reaches a real X server: the Draft View's fade as the server sees its
// opacity change. Runs on X11 only (tests/support/private-xvfb starts a server
// of the test's own); elsewhere the cases skip.
#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "main_window_fixture.h"
#include "platform/window_messages.h"
#include "poll_until.h"
#include "test_programs.h"
#include "ui/draft_view_popup.h"

namespace orvane::ui {
namespace {

bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

// Runs a plain event loop, as the program's own, until `done()` holds (checked every few
// milliseconds) or a generous deadline passes; QTest's waits sleep between their rounds, which
// would slow down a fade's millisecond timer.
template <class Pred>
bool RunEventLoopUntil(Pred done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(testing::kGenerousWait, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// Watches one window's opacity property from a connection of its own, on a
// thread of its own, so that what it records is what the server holds, not
// what the program believes it sent. Each change comes with the server's own
// time stamp, so a busy test machine delays the record but cannot squeeze or
// stretch it.
class OpacityRecorder {
 public:
  struct Change {
    std::uint32_t server_time_ms;
    std::uint32_t value;  // 0 .. 0xffffffff; the property deleted reads as fully opaque
  };

  explicit OpacityRecorder(std::uint32_t window) : window_(window) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    opacity_atom_ = Atom("_NET_WM_WINDOW_OPACITY");
    end_atom_ = Atom("ORVANE_TEST_RECORD_END");
    if (opacity_atom_ == XCB_ATOM_NONE || end_atom_ == XCB_ATOM_NONE) return;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection_, window_, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
      free(error);
      return;
    }
    ready_ = true;
    thread_ = std::thread([this] { record(); });
  }
  ~OpacityRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(connection_);
  }

  bool ready() const { return ready_; }

  // Marks the end of the record in the server's own order of events, and waits until the
  // recorder has read up to it: every change made before this call is then in changes().
  bool finish() {
    const std::uint8_t mark = 1;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, end_atom_, XCB_ATOM_CARDINAL,
                        8, 1, &mark);
    xcb_flush(connection_);
    return testing::PollUntil([this] { return ended_.load(); });
  }
  std::vector<Change> changes() {
    const std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
  }

  void record() {
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (!stop_) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
          const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
          if (notify->window == window_ && notify->atom == end_atom_) ended_ = true;
          if (notify->window == window_ && notify->atom == opacity_atom_ && !ended_) {
            // The value is asked for at once; a later step may have replaced it by then, which
            // can only make fewer distinct values appear, never more.
            const Change change{notify->time, readValue()};
            const std::lock_guard lock(mutex_);
            changes_.push_back(change);
          }
        }
        free(event);
      }
      if (xcb_connection_has_error(connection_)) return;
      poll(&fd, 1, 10);
    }
  }

  std::uint32_t readValue() {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window_, opacity_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::uint32_t value = 0xffffffffu;
    if (reply && xcb_get_property_value_length(reply) == 4)
      std::memcpy(&value, xcb_get_property_value(reply), 4);
    free(reply);
    return value;
  }

  std::uint32_t window_;
  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t opacity_atom_ = XCB_ATOM_NONE;
  xcb_atom_t end_atom_ = XCB_ATOM_NONE;
  bool ready_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Change> changes_;
};

// Whether a window manager runs on the server (one that sets its check window on the root).
bool WindowManagerRunning() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool running = false;
  if (!xcb_connection_has_error(connection)) {
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
          nullptr);
      running = reply && xcb_get_property_value_length(reply) == 4;
      free(reply);
    }
    free(atom);
  }
  xcb_disconnect(connection);
  return running;
}

// Whether the server was started with a window manager (tests/support/private-xvfb).
bool WindowManagerAsked() { return qEnvironmentVariableIsSet("ORVANE_TEST_WINDOW_MANAGER"); }

class WindowSystem : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (!OnX11()) GTEST_SKIP() << "needs an X server (run under tests/support/private-xvfb)";
    // A window manager that comes up while a window is being shown may take it on half-way.
    if (WindowManagerAsked()) {
      ASSERT_TRUE(testing::PollUntil(WindowManagerRunning)) << "no window manager came";
      ASSERT_TRUE(WindowManagerMapsWindows()) << "the window manager maps no window";
    }
  }

 private:
  // Openbox names itself on the root window before it is ready: a window shown in the first
  // moments after that is, more often than not, never mapped at all (on this machine five
  // runs in six), and a later one may wait while Openbox loads its theme and fonts. A small
  // window of our own is shown, and shown anew, until the manager maps one; after that it
  // maps the tests' windows as they come.
  static bool WindowManagerMapsWindows() {
    for (int attempt = 0; attempt < 30; ++attempt) {
      QWidget probe;
      probe.resize(16, 16);
      probe.show();
      if (QTest::qWaitForWindowExposed(&probe, 2000)) return true;
    }
    return false;
  }
};

TEST_F(WindowSystem, TheServerSeesTheDraftViewFadeStepByStep) {
  DraftViewPopup popup(/*fades=*/true);
  popup.showAt(QPoint(20, 20), QImage());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup, 30000));
  OpacityRecorder recorder(static_cast<std::uint32_t>(popup.winId()));
  ASSERT_TRUE(recorder.ready());

  popup.fadeOut();
  ASSERT_TRUE(RunEventLoopUntil([&] { return !popup.isVisible(); }));
  ASSERT_TRUE(recorder.finish());

  std::set<std::uint32_t> values;
  std::uint32_t first = 0, last = 0;
  for (const auto& change : recorder.changes()) {
    if (change.value == 0xffffffffu) continue;  // fully opaque: before the fade, or after it
    if (values.empty()) first = change.server_time_ms;
    values.insert(change.value);
    last = change.server_time_ms;
  }
  // A fade sent in one burst at its end shows the server a handful of values within a few
  // milliseconds; one that is seen shows it many, spread over the fade's length.
  EXPECT_GE(values.size(), 30u) << "over " << last - first << " ms";
  EXPECT_GE(last - first, 200u) << values.size() << " values";
}

// Where the window manager (if any) has the window now, and whether it is all inside `area`
// with its frame's centre on the area's (within the pixel that an odd leftover leaves).
bool FramedAndCentred(const QWidget& window, const QRect& area) {
  const QRect frame = window.frameGeometry();
  const QPoint offset = frame.center() - area.center();
  return area.contains(frame) && std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
}

std::string Describe(const QWidget& window, const QRect& area) {
  const QRect f = window.frameGeometry();
  const QRect g = window.geometry();
  return QStringLiteral("frame %1,%2 %3x%4, client %5,%6 %7x%8, area %9,%10 %11x%12")
      .arg(f.x())
      .arg(f.y())
      .arg(f.width())
      .arg(f.height())
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height())
      .arg(area.x())
      .arg(area.y())
      .arg(area.width())
      .arg(area.height())
      .toStdString();
}

// The screens these cases run on are smaller than the window's designed 848 x 604 (see
// tests/ui/CMakeLists.txt), with and without a window manager.
TEST_F(WindowSystem, TheMainWindowFitsTheScreenFrameIncludedAndCentresByItsFrame) {
  const bool managed = WindowManagerAsked();
  auto window = MakeWindow();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(area.width() < 848 || area.height() < 604) << "the screen is not small enough";
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
  if (managed) {
    // The frame comes when the window manager takes the window on.
    RunEventLoopUntil([&] { return window->frameGeometry() != window->geometry(); });
    ASSERT_NE(window->frameGeometry(), window->geometry()) << "the window manager drew no frame";
  }
  EXPECT_TRUE(RunEventLoopUntil([&] { return FramedAndCentred(*window, area); }))
      << Describe(*window, area);
  EXPECT_LT(window->width(), 848);
}

// Where the X server has the top-level window of that title (WM_NAME), in root coordinates,
// whatever its program believes; searched under the root through window managers' frames.
std::optional<QRect> ServerRectOfWindowTitled(const std::string& title) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::optional<QRect> found;
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return found;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::vector<xcb_window_t> pending{root};
  while (!pending.empty() && !found) {
    const xcb_window_t window = pending.back();
    pending.pop_back();
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
    if (name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                            xcb_get_property_value_length(name)) == title) {
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
      xcb_translate_coordinates_reply_t* position = xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
      if (geometry && position)
        found = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
      free(geometry);
      free(position);
    }
    free(name);
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      pending.insert(pending.end(), children, children + xcb_query_tree_children_length(tree));
      free(tree);
    }
  }
  xcb_disconnect(connection);
  return found;
}

TEST_F(WindowSystem, TheWaitWindowCentresOnTheMainWindowsFrame) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("utils"));
  ASSERT_TRUE(QFile::link(
      QString::fromStdString(orvane::testing::TestProgram("ORVANE_TEST_PENDREL", PENDREL_RELATIVE)),
      dir_.filePath("utils/pendrel.dll")));
  QRect main_frame;
  std::optional<QRect> wait;
  bool centred = false;
  // The job waits, as a long one would, until the wait window stands where it should on the
  // server (its title is its only name there).
  MainWindow window(platform::ProgramFiles::InFolder(dir_.path().toStdString()),
                    [&](const core::ResizeSettings&, const core::Picture&, core::ResultSink&) {
                      main_frame = window.frameGeometry();
                      centred = testing::PollUntil([&] {
                        wait = ServerRectOfWindowTitled("Now Processing - Orvane");
                        if (!wait) return false;
                        const QPoint offset = wait->center() - main_frame.center();
                        return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
                      });
                    });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
  if (WindowManagerAsked()) {
    // A window manager frames the window after it is shown, and the window is then centred
    // again, frame and all; the user's move comes after that, as it would from a person.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(RunEventLoopUntil([&] {
      return window.frameGeometry() != window.geometry() && FramedAndCentred(window, area);
    })) << Describe(window, area);
  }
  // Moved since it was placed, as a user moves it: the wait window goes where it is now.
  window.resize(window.width() - 100, window.height() - 80);
  const QPoint moved = window.pos() + QPoint(40, 30);
  window.move(moved);
  // Qt takes a move as done at once; the wait is for the server to hold the window there, so
  // that no word of an earlier place is still on its way to the program when the job starts.
  const QSize resized = window.size();
  ASSERT_TRUE(RunEventLoopUntil([&] {
    return window.frameGeometry().topLeft() == moved && window.size() == resized &&
           ServerRectOfWindowTitled(window.windowTitle().toStdString()) == window.geometry();
  })) << "moved to "
      << moved.x() << "," << moved.y() << "; "
      << Describe(window, QGuiApplication::primaryScreen()->availableGeometry());
  window.runResize();
  ASSERT_TRUE(wait.has_value()) << "no wait window on the server";
  EXPECT_TRUE(centred) << "wait window at " << wait->x() << "," << wait->y() << " " << wait->width()
                       << "x" << wait->height() << "; the job saw the main window's frame at "
                       << main_frame.x() << "," << main_frame.y() << " " << main_frame.width()
                       << "x" << main_frame.height() << "; now "
                       << Describe(window, QGuiApplication::primaryScreen()->availableGeometry());
}

}  // namespace
}  // namespace orvane::ui
