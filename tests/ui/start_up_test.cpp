// What Orvane does with its surroundings at start-up: the picture named on
// the command line, and a window started from an installed tree that finds
// its wait window, its default presets and the user's own presets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <ostream>

#include "core/messages.h"
#include "modal_answerer.h"
#include "platform/installation.h"
#include "scoped_state.h"
#include "test_programs.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/object_names.h"
#include "ui/picture_pane.h"

namespace orvane::ui {
namespace {

QString PendrelProgram() {
  return QString::fromStdString(
      orvane::testing::TestProgram("ORVANE_TEST_PENDREL", PENDREL_RELATIVE));
}

struct ArgumentsCase {
  const char* name;
  QStringList arguments;
  QString expected;  // relative to the working folder unless absolute
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name where it
  // would otherwise dump the struct's bytes.
  friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }
};

class StartUpPictureTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartUpPictureTest, NamesTheFirstPictureAsAFullPath) {
  // An empty expectation must stay empty, because absoluteFilePath("") would give the working
  // folder itself. With /work as the working folder, "beach.jpg" becomes "/work/beach.jpg", while
  // "/pictures/beach 1.jpg" passes through unchanged.
  const QString expected =
      GetParam().expected.isEmpty() || QDir::isAbsolutePath(GetParam().expected)
          ? GetParam().expected
          : QDir::current().absoluteFilePath(GetParam().expected);
  EXPECT_EQ(StartUpPicture(GetParam().arguments), expected);
}

// Each list starts with the program's name, as argv does. Escapes are decoded in a file URL only:
// "beach%201.jpg" gives "beach 1.jpg", while the "#" of a plain path stays part of the name. The
// case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartUpPictureTest,
    ::testing::Values(
        ArgumentsCase{"NoArgument", {"orvane"}, ""},
        ArgumentsCase{"AbsolutePath", {"orvane", "/pictures/beach 1.jpg"}, "/pictures/beach 1.jpg"},
        ArgumentsCase{"RelativePath", {"orvane", "beach.jpg"}, "beach.jpg"},
        ArgumentsCase{
            "FileUrl", {"orvane", "file:///pictures/beach%201.jpg"}, "/pictures/beach 1.jpg"},
        ArgumentsCase{
            "HashInAPathIsNoFragment", {"orvane", "/pictures/a#1.jpg"}, "/pictures/a#1.jpg"},
        ArgumentsCase{"FurtherFilesAreIgnored", {"orvane", "/p/a.jpg", "/p/b.jpg"}, "/p/a.jpg"},
        ArgumentsCase{"DashDashThenADashedName", {"orvane", "--", "-odd.jpg"}, "-odd.jpg"},
        ArgumentsCase{"DashDashAlone", {"orvane", "--"}, ""},
        ArgumentsCase{"EmptyArgument", {"orvane", ""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetUpApplicationTest, NamesTheDesktopEntryAndGivesEveryWindowTheIconInAllItsSizes) {
  // Setting up chooses the locale's language; the tests after this one keep theirs.
  const orvane::testing::ScopedLanguage language(core::msg::CurrentLanguage(),
                                                 [](core::msg::Language l) { ChooseLanguage(l); });
  SetUpApplication(*qApp);
  EXPECT_EQ(QGuiApplication::desktopFileName(), "example.orvane.Orvane");
  // Looks for each size by membership, so further sizes in the icon do no harm.
  const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

// An installed tree in a private folder: usr/bin/ for the program's folder,
// the real wait window at its installed place, the default presets, and a
// configuration folder.
class InstalledTreeTest : public ::testing::Test {
 protected:
  // Nothing is put into usr/bin, since the folder only serves as the starting point for finding
  // libexec and share beside it. No config folder is made either, so a test has no user presets
  // until it writes them.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("usr/bin"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("usr/libexec/orvane"));
    ASSERT_TRUE(QFile::link(PendrelProgram(), Path("usr/libexec/orvane/pendrel")));
    Write("usr/share/orvane/resize.ini", "installed=64x48\n");
    Write("usr/share/orvane/filterpreset.ini", "[installed]\nUseWarp=1\n");
  }

  QString Path(const QString& relative) const { return dir_.filePath(relative); }

  // Creates missing parent folders and replaces an existing file. A failed ASSERT leaves only this
  // helper: the test is marked as failed, but its caller carries on. The file is closed on return,
  // so a window made afterwards reads the whole text.
  void Write(const QString& relative, const QByteArray& text) {
    ASSERT_TRUE(QFileInfo(Path(relative)).dir().mkpath("."));
    QFile f(Path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  // Call it after writing the files that the window is to find.
  std::unique_ptr<MainWindow> MakeWindow() {
    return std::make_unique<MainWindow>(
        platform::FindProgramFiles(Path("usr/bin").toStdString(), Path("config").toStdString()));
  }

  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  static QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }

  // As a fixture member it outlives the windows local to a test body, so the folder is removed
  // only after they are gone.
  QTemporaryDir dir_;
};

TEST_F(InstalledTreeTest, ReadsTheInstalledDefaultsAndStartsTheInstalledWaitWindow) {
  auto window = MakeWindow();
  auto* sizes = window->findChild<QComboBox*>(names::kSizeList);
  // indexOf gives -1 for a missing entry, and the assertion stops the test before that would clear
  // the selection.
  const int installed = Items(sizes).indexOf("installed [64×48]");
  ASSERT_GE(installed, 0) << Items(sizes).join(", ").toStdString();
  sizes->setCurrentIndex(installed);
  EXPECT_EQ(Items(window->findChild<QListWidget*>(names::kFilterPresets)),
            QStringList{"installed"});

  // 32×24 has the same 4:3 shape as the chosen 64×48, so doubling both sides gives exactly the
  // size expected below.
  QImage picture(32, 24, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(Path("picture.png")));
  window->loadSourceFile(Path("picture.png"));
  // Must exist before the run, because a modal box would otherwise hold up the test.
  testing::ModalAnswerer boxes;
  window->runResize();
  EXPECT_EQ(boxes.Boxes(), 0) << boxes.Shown().toStdString();
  EXPECT_TRUE(window->runCommand()->lastOutcome().launched);
  EXPECT_EQ(window->resultPicture().Width(), 64);
  EXPECT_EQ(window->resultPicture().Height(), 48);
}

TEST_F(InstalledTreeTest, UsersOwnPresetsReplaceTheInstalledOnesFileByFile) {
  // Only the filter file is overridden. Its list must hold "mine" alone, not merged with
  // "installed", while the sizes still come from the installed resize.ini.
  Write("config/orvane/filterpreset.ini", "[mine]\nUseSharp=1\n");
  auto window = MakeWindow();
  EXPECT_EQ(Items(window->findChild<QListWidget*>(names::kFilterPresets)), QStringList{"mine"});
  EXPECT_TRUE(Items(window->findChild<QComboBox*>(names::kSizeList)).contains("installed [64×48]"));
}

TEST_F(InstalledTreeTest, PictureNamedAtStartUpIsLoadedAsADropLoadsIt) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkRed);
  ASSERT_TRUE(picture.save(Path("named.png")));
  auto window = MakeWindow();
  LoadStartUpPicture(*window, {"orvane", Path("named.png")});
  // The wait keeps processing events, so a load that finishes after the call returns is still
  // seen, for up to 60 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->sourcePath() == Path("named.png"); }, 60000))
      << window->sourcePath().toStdString();
  // The path is set for an unreadable file too, as the next test shows, so the width is what
  // proves that the picture was read.
  EXPECT_EQ(window->sourcePane()->picture().image.Width(), 40);
}

TEST_F(InstalledTreeTest, UnreadablePictureNamedAtStartUpShowsTheReadersError) {
  auto window = MakeWindow();
  testing::ModalAnswerer boxes;
  // notes.xyz is never written, so the load is bound to fail.
  LoadStartUpPicture(*window, {"orvane", Path("notes.xyz")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Boxes() > 0; }, 60000));
  EXPECT_EQ(boxes.Boxes(), 1);
  // The reader's own text, whichever language it is shown in, names the extension.
  EXPECT_TRUE(boxes.Shown().contains(".xyz")) << boxes.Shown().toStdString();
  EXPECT_EQ(window->sourcePath(), Path("notes.xyz"));
}

}  // namespace
}  // namespace orvane::ui
