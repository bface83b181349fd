// The run command with a real wait window process: closed politely after a
// long job, terminated after a short one, absent without harm, and gone
// before a job's error is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "message_box_closer.h"
#include "platform/window_messages.h"
#include "ui/form1.h"
#include "ui/spin_edit.h"

namespace orvane::ui {
namespace {

class RunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile ini(dir_.filePath("resize.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("small=64x48\n");
    ini.close();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    ASSERT_TRUE(image.save(dir_.filePath("source.png")));
  }

  void InstallPendrel() {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("utils"));
    ASSERT_TRUE(QFile::link(ORVANE_PENDREL_PATH, dir_.filePath("utils/pendrel.dll")));
  }

  std::unique_ptr<TForm1> MakeForm(bool with_picture = true) {
    auto form = std::make_unique<TForm1>(dir_.path() + "/");
    if (with_picture) form->LoadSourceFile(dir_.filePath("source.png"));
    form->SpinWidth->SetValue(64);
    form->SpinHeight->SetValue(48);
    return form;
  }

  QTemporaryDir dir_;
};

// Endpoints in the private message folder: a new one appears when the wait
// window has registered, just before it reports.
int EndpointCount() {
  return int(
      QDir(QString::fromStdString(platform::MessageFolder())).entryList(QDir::System).size());
}

TEST_F(RunCommandTest, LongJobClosesTheWaitWindowByMessage) {
  InstallPendrel();
  auto form = MakeForm();
  ASSERT_NE(form->Handle(), 0);
  const int before = EndpointCount();
  form->SetJobHook([before] {
    // Hold the job (without processing events, as a real job does) until the
    // wait window has started and reported.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (EndpointCount() <= before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  });
  form->PictureButtonGoClick();
  EXPECT_TRUE(form->LastRun.Launched);
  EXPECT_NE(form->WaitWindowHandle, 0);
  EXPECT_TRUE(form->LastRun.ClosedByMessage);
  EXPECT_FALSE(form->LastRun.Terminated);
  EXPECT_EQ(form->LastRun.ExitCode, 0);
  EXPECT_EQ(form->ResultPicture().Width(), 64);
}

TEST_F(RunCommandTest, WaitWindowThatNeverReportsIsTerminated) {
  // A stand-in that starts but never reports stays silent however long the
  // job takes; a short job with the real program usually ends the same way,
  // but only by timing.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("utils"));
  QFile fake(dir_.filePath("utils/pendrel.dll"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("#!/bin/sh\nexec sleep 60\n");
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  auto form = MakeForm();
  form->PictureButtonGoClick();
  EXPECT_TRUE(form->LastRun.Launched);
  EXPECT_EQ(form->WaitWindowHandle, 0);
  EXPECT_TRUE(form->LastRun.Terminated);
  EXPECT_EQ(form->ResultPicture().Width(), 64);
}

TEST_F(RunCommandTest, MissingWaitWindowProgramIsNoError) {
  auto form = MakeForm();
  form->PictureButtonGoClick();
  EXPECT_FALSE(form->LastRun.Launched);
  EXPECT_EQ(form->ResultPicture().Width(), 64);
}

TEST_F(RunCommandTest, WaitWindowIsGoneBeforeTheJobsErrorIsShown) {
  InstallPendrel();
  auto form = MakeForm(/*with_picture=*/false);
  bool ended_before_box = false;
  TForm1* f = form.get();
  testing::MessageBoxCloser boxes(
      [&] { ended_before_box = f->LastRun.Terminated || f->LastRun.ClosedByMessage; });
  form->PictureButtonGoClick();
  EXPECT_EQ(boxes.Shown(), "不正な浮動小数点数演算命令");
  EXPECT_TRUE(form->LastRun.Launched);
  EXPECT_TRUE(ended_before_box);
}

}  // namespace
}  // namespace orvane::ui
