// What the main window's tests share: a window over a folder of its own with two preset files,
// picture files made in code, and finding and clicking widgets by their design names.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include "controls/image_view.h"
#include "controls/spin_edit.h"
#include "core/job.h"
#include "platform/installation.h"
#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/result_export.h"

namespace orvane::ui {

// The widget of that design name under `root`; a missing one fails the test.
template <class T>
T* Find(const QWidget* root, const char* name) {
  T* widget = root->findChild<T*>(QString::fromLatin1(name));
  if (!widget) throw std::logic_error(std::string("no widget named ") + name);
  return widget;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Write("resize.ini", "Full HD=1920x1080\nsquare=100x100\n");
    Write("filterpreset.ini",
          "[soft]\nUseWarp=0\nUseSharp=1\nWarpX2=1\nWarpValue=2\nSharpValue=6\n"
          "[empty]\n");
  }

  void Write(const QString& name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  // A picture file of the given size: a gradient, with a known pixel at (2, 3).
  QString PictureFile(const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    if (w > 3 && h > 4) image.setPixel(2, 3, qRgb(12, 34, 56));
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  std::unique_ptr<MainWindow> MakeWindow(ResultExport::DragLoop drag_loop = {}) {
    return std::make_unique<MainWindow>(platform::ProgramFiles::InFolder(dir_.path().toStdString()),
                                        core::RunResize, std::move(drag_loop));
  }

  QTemporaryDir dir_;
};

// A main window shown and active before each test, as a user finds it.
class ShownWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window_ = MakeWindow();
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override { window_.reset(); }

  std::unique_ptr<MainWindow> window_;
};

inline controls::SpinEdit* WidthBox(const QWidget* w) {
  return Find<controls::SpinEdit>(w, names::kWidthEdit);
}
inline controls::SpinEdit* HeightBox(const QWidget* w) {
  return Find<controls::SpinEdit>(w, names::kHeightEdit);
}
inline controls::ImageView* SourceView(const QWidget* w) {
  return Find<controls::ImageView>(w, names::kSourceView);
}

inline void Click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

inline int ComboIndexOf(QComboBox* combo, const QString& prefix) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(prefix)) return i;
  return -1;
}

}  // namespace orvane::ui
