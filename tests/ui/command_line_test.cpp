// The window program's own command line: help, version and a mistyped option are answered
// before any window system is reached, and Qt's options and pictures pass through.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <ostream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "ui/application.h"

namespace orvane::ui {
namespace {

using Kind = StartUpRequest::Kind;

// One row of the table below. `name` becomes the suffix of the generated test's name, so it must
// be unique and made of letters, digits or underscores.
struct ArgumentsCase {
  const char* name;
  std::vector<const char*> arguments;  // after the program's name
  Kind kind;
  // Read only when `kind` is UsageError; the other rows leave it empty.
  const char* unknown = "";  // the option named in a usage error
  // Google Test finds this by argument-dependent lookup and shows the row's name in its messages
  // instead of a dump of the struct's bytes.
  friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }
};

class StartUpArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartUpArgumentsTest, AnswersHelpAndVersionAndRefusesUnknownOptions) {
  // The parser gets a program name first, as main() would: {"photo.jpg", "-h"} arrives with a
  // count of 3.
  std::vector<const char*> argv = {"orvane"};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const StartUpRequest request = ParseStartUpArguments(int(argv.size()), argv.data());
  EXPECT_EQ(request.kind, GetParam().kind);
  if (GetParam().kind == Kind::UsageError) {
    // The expected text comes from the same function the program's side offers, so this pins which
    // option is named, not the wording or its language.
    EXPECT_EQ(request.problem, UnknownWindowOption(GetParam().unknown));
  } else {
    EXPECT_EQ(request.problem, "");
  }
}

// The value after "-platform" must not end up as an unknown option, and after "--" even "--help"
// is a picture. A flag given a value is reported whole, "=yes" included.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"Nothing", {}, Kind::Run},
        ArgumentsCase{"APicture", {"photo.jpg"}, Kind::Run},
        ArgumentsCase{"LongHelp", {"--help"}, Kind::Help},
        ArgumentsCase{"ShortHelpAfterAPicture", {"photo.jpg", "-h"}, Kind::Help},
        ArgumentsCase{"LongVersion", {"--version"}, Kind::Version},
        ArgumentsCase{"ShortVersion", {"-v"}, Kind::Version},
        ArgumentsCase{"QtOptionWithItsValue", {"-platform", "offscreen", "photo.jpg"}, Kind::Run},
        ArgumentsCase{"QtOptionWithTwoDashesAndEquals", {"--style=fusion"}, Kind::Run},
        ArgumentsCase{"QtFlag", {"-reverse", "photo.jpg"}, Kind::Run},
        ArgumentsCase{"DashIsAPicture", {"-"}, Kind::Run},
        ArgumentsCase{"DashesEndTheOptions", {"--", "--help", "-odd.png"}, Kind::Run},
        ArgumentsCase{"UnknownLongOption", {"--bogus", "photo.jpg"}, Kind::UsageError, "--bogus"},
        ArgumentsCase{"UnknownShortOption", {"-x"}, Kind::UsageError, "-x"},
        ArgumentsCase{"QtFlagGivenAValue", {"-reverse=yes"}, Kind::UsageError, "-reverse=yes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program beside this test's build: bin/orvane of the same build tree.
QString WindowProgram() {
  // applicationDirPath() needs a living application object, so call this from a test's body, not
  // from a static initialiser.
  return QFileInfo(QCoreApplication::applicationDirPath() + "/../bin/orvane").absoluteFilePath();
}

struct ProgramRun {
  // Stays -1 when the program did not start or finish; -2 means it crashed. Neither can be
  // mistaken for the 0 and 2 the tests expect.
  int exit_code = -1;
  QString out;
  QString err;
};

// Runs the program with no display at all: were it to reach Qt's window system, it would abort.
ProgramRun RunWithoutDisplay(const QStringList& arguments, const QString& locale) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  // The child inherits this process's environment, where the test's main() may have put
  // "offscreen". That platform would start without a display and hide the very mistake looked for;
  // xcb cannot.
  environment.insert("QT_QPA_PLATFORM", "xcb");
  // LC_ALL outranks LANG and the other LC_ variables, so the machine's own locale does not decide
  // the language.
  environment.insert("LC_ALL", locale);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(WindowProgram(), arguments);
  ProgramRun run;
  // False after a minute or when the program could not start; a process still running is killed as
  // `process` is destroyed.
  if (!process.waitForFinished(60000)) return run;
  run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(WindowProgramCommandLine, HelpAndVersionNeedNoDisplay) {
  // Stops here with the path looked for, rather than failing later with a bare -1.
  ASSERT_TRUE(QFileInfo(WindowProgram()).isExecutable()) << WindowProgram().toStdString();
  const ProgramRun version = RunWithoutDisplay({"--version"}, "ja_JP.UTF-8");
  EXPECT_EQ(version.exit_code, 0) << version.err.toStdString();
  EXPECT_EQ(version.out, "orvane " ORVANE_VERSION "\n");

  const ProgramRun help = RunWithoutDisplay({"--help"}, "en_US.UTF-8");
  EXPECT_EQ(help.exit_code, 0) << help.err.toStdString();
  EXPECT_TRUE(help.out.startsWith("Usage: orvane [QT-OPTIONS] [--] [FILE]\n"))
      << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
}

TEST(WindowProgramCommandLine, AnUnknownOptionIsAUsageErrorInTheLocalesLanguage) {
  const ProgramRun japanese = RunWithoutDisplay({"--bogus"}, "ja_JP.UTF-8");
  EXPECT_EQ(japanese.exit_code, 2);
  EXPECT_TRUE(japanese.err.startsWith("orvane: 不明なオプション '--bogus'\n使い方: orvane "))
      << japanese.err.toStdString();
  // The complaint belongs on the error stream alone.
  EXPECT_EQ(japanese.out, "");

  const ProgramRun english = RunWithoutDisplay({"--bogus"}, "en_GB.UTF-8");
  EXPECT_EQ(english.exit_code, 2);
  EXPECT_TRUE(english.err.startsWith("orvane: unknown option '--bogus'\nUsage: orvane "))
      << english.err.toStdString();
}

}  // namespace
}  // namespace orvane::ui
