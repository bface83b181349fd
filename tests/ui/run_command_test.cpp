// The run command with a real wait window process: closed politely after a
// long job, terminated after a short one, absent without harm, gone before a
// job's error is shown, and a request during a run ignored.
#include "core/messages.h"
#include "ui/run_command.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "modal_answerer.h"
#include "platform/window_messages.h"
#include "poll_until.h"
#include "test_programs.h"
#include "ui/main_window.h"

namespace orvane::ui {
namespace {

QString PendrelProgram() {
  return QString::fromStdString(
      orvane::testing::TestProgram("ORVANE_TEST_PENDREL", PENDREL_RELATIVE));
}

// Keeps what a job hands on.
struct Sink : core::ResultSink {
  void ShowReport(const core::ResizeReport& r) override { report = r; }
  void ShowResult(const core::Bitmap& b) override { result = b; }
  core::ResizeReport report;
  core::Bitmap result;
};

core::Picture SmallPicture() {
  core::Picture p;
  p.kind = core::GraphicClass::Bitmap;
  p.image = core::Bitmap(40, 30);
  return p;
}

core::ResizeSettings To64x48() {
  core::ResizeSettings s;
  s.dest_width = 64;
  s.dest_height = 48;
  return s;
}

class RunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Program() const { return dir_.filePath("utils/pendrel.dll"); }

  void InstallPendrel() {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("utils"));
    ASSERT_TRUE(QFile::link(PendrelProgram(), Program()));
  }

  QTemporaryDir dir_;
  QWidget window_;
  Sink sink_;
};

// The handles of the endpoints in the private message folder, one per window that receives
// messages.
QStringList Endpoints() {
  return QDir(QString::fromStdString(platform::MessageFolder())).entryList(QDir::System);
}

// Holds a job (without processing events, as a real job does) until the wait window started for
// it has placed itself centred on `caller`. It asks for the caller's rectangle only after posting
// its report, and the caller's endpoint serves connections in the order they came, so by then the
// report is queued and the run's next event-processing point delivers it.
bool AwaitPlacedWaitWindow(const QStringList& before, const QRect& caller) {
  const platform::WindowRect centred{caller.left() + (caller.width() - 296) / 2,
                                     caller.top() + (caller.height() - 64) / 2, 0, 0};
  return orvane::testing::PollUntil([&] {
    for (const QString& name : Endpoints()) {
      platform::WindowRect rect;
      if (!before.contains(name) && platform::GetWindowRect(name.toInt(), rect) &&
          rect.left == centred.left && rect.top == centred.top)
        return true;
    }
    return false;
  });
}

TEST_F(RunCommandTest, LongJobClosesTheWaitWindowByMessage) {
  InstallPendrel();
  window_.setGeometry(100, 50, 800, 600);
  QStringList before;
  bool placed = false;
  RunCommand run(Program(), &window_, [&](const auto& settings, const auto& source, auto& sink) {
    placed = AwaitPlacedWaitWindow(before, window_.frameGeometry());
    core::RunResize(settings, source, sink);
  });
  run.openEndpoint();
  ASSERT_NE(run.windowHandle(), 0);
  before = Endpoints();
  EXPECT_EQ(run.run(To64x48(), SmallPicture(), sink_), std::nullopt);
  ASSERT_TRUE(placed) << "the wait window never placed itself on the caller";
  EXPECT_TRUE(run.lastOutcome().launched);
  EXPECT_NE(run.lastOutcome().wait_window, 0);
  EXPECT_TRUE(run.lastOutcome().closed_by_message);
  EXPECT_FALSE(run.lastOutcome().terminated);
  EXPECT_EQ(run.lastOutcome().exit_code, 0);
  EXPECT_EQ(sink_.result.Width(), 64);
}

// A wait window that reports and then stops answering (hung, or stopped by a debugger) is
// asked to close, and when that times out it is terminated: the run never waits on it for good.
TEST_F(RunCommandTest, WaitWindowThatReportsButIgnoresTheQuitMessageIsTerminated) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("utils"));
  // The peer reports, asks for the caller's rectangle (so the report is queued by the time it
  // writes its line), then never handles another message.
  const QString reported = dir_.filePath("reported");
  QFile fake(Program());
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write(QStringLiteral("#!/bin/sh\nexec '%1' hang \"$2\" >'%2'\n")
                 .arg(QString::fromStdString(orvane::testing::TestProgram(
                          "ORVANE_TEST_MESSAGE_PEER", MESSAGE_PEER_RELATIVE)),
                      reported)
                 .toUtf8());
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  bool seen = false;
  RunCommand run(Program(), &window_, [&](const auto& settings, const auto& source, auto& sink) {
    seen = orvane::testing::PollUntil([&] {
      QFile marker(reported);
      return marker.open(QIODevice::ReadOnly) && marker.readAll() == "reported\n";
    });
    core::RunResize(settings, source, sink);
  });
  run.openEndpoint();
  EXPECT_EQ(run.run(To64x48(), SmallPicture(), sink_), std::nullopt);
  ASSERT_TRUE(seen) << "the stand-in never reported";
  EXPECT_NE(run.lastOutcome().wait_window, 0);
  EXPECT_FALSE(run.lastOutcome().closed_by_message);
  EXPECT_TRUE(run.lastOutcome().terminated);
  platform::WindowRect rect;
  EXPECT_FALSE(platform::GetWindowRect(run.lastOutcome().wait_window, rect))
      << "the wait window outlived the run";
  EXPECT_EQ(sink_.result.Width(), 64);
}

TEST_F(RunCommandTest, WaitWindowThatNeverReportsIsTerminated) {
  // A stand-in that starts but never reports stays silent however long the
  // job takes; a short job with the real program usually ends the same way,
  // but only by timing.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("utils"));
  QFile fake(Program());
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("#!/bin/sh\nexec sleep 60\n");
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  RunCommand run(Program(), &window_);
  run.openEndpoint();
  EXPECT_EQ(run.run(To64x48(), SmallPicture(), sink_), std::nullopt);
  EXPECT_TRUE(run.lastOutcome().launched);
  EXPECT_EQ(run.lastOutcome().wait_window, 0);
  EXPECT_TRUE(run.lastOutcome().terminated);
  EXPECT_EQ(sink_.result.Width(), 64);
}

TEST_F(RunCommandTest, MissingWaitWindowProgramIsNoError) {
  RunCommand run(Program(), &window_);
  EXPECT_EQ(run.run(To64x48(), SmallPicture(), sink_), std::nullopt);
  EXPECT_FALSE(run.lastOutcome().launched);
  EXPECT_EQ(sink_.result.Width(), 64);
}

TEST_F(RunCommandTest, JobsErrorComesBackWithItsText) {
  RunCommand run(Program(), &window_);
  const core::ResizeSettings too_large = [] {
    core::ResizeSettings s;
    s.dest_width = 4096;
    s.dest_height = 4096;
    s.size_mode = core::SizeMode::None;
    return s;
  }();
  core::Picture strip = SmallPicture();
  strip.image = core::Bitmap(40, 1);
  EXPECT_EQ(run.run(too_large, strip, sink_), core::msg::PictureTooLarge(163840, 4096));
  EXPECT_EQ(run.run(To64x48(), core::Picture{}, sink_), "不正な浮動小数点数演算命令");
}

TEST_F(RunCommandTest, RequestDuringARunIsIgnored) {
  int jobs = 0;
  RunCommand* self = nullptr;
  RunCommand run(Program(), &window_, [&](const auto& settings, const auto& source, auto& sink) {
    ++jobs;
    // A click handled at one of the run's event-processing points.
    EXPECT_EQ(self->run(settings, source, sink), std::nullopt);
    EXPECT_TRUE(self->isRunning());
  });
  self = &run;
  run.run(To64x48(), SmallPicture(), sink_);
  EXPECT_EQ(jobs, 1);
  EXPECT_FALSE(run.isRunning());
}

TEST_F(RunCommandTest, WaitWindowIsGoneBeforeTheJobsErrorIsShown) {
  InstallPendrel();
  QFile presets(dir_.filePath("resize.ini"));
  ASSERT_TRUE(presets.open(QIODevice::WriteOnly));
  presets.write("small=64x48\n");
  presets.close();
  MainWindow window(platform::ProgramFiles::InFolder(dir_.path().toStdString()));
  bool ended_before_box = false;
  testing::ModalAnswerer boxes([&] {
    const RunCommand::Outcome& outcome = window.runCommand()->lastOutcome();
    ended_before_box = outcome.terminated || outcome.closed_by_message;
  });
  window.runResize();  // no picture: the job fails
  EXPECT_EQ(boxes.Shown(), "不正な浮動小数点数演算命令");
  EXPECT_TRUE(window.runCommand()->lastOutcome().launched);
  EXPECT_TRUE(ended_before_box);
}

}  // namespace
}  // namespace orvane::ui
