// orvane-cli over many pictures: the progress line on a terminal and never elsewhere, the
// summary, folders as sources, and the bad input a large batch meets, each run as a real
// process in a language of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_messages.h"
#include "cli_process.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "scratch_dir.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
namespace msg = orvane::cli::msg;
using orvane::core::msg::Language;
using orvane::testing::CliResult;
using orvane::testing::Gradient;
using orvane::testing::kEnglishLocale;
using orvane::testing::RunCli;
using orvane::testing::RunCliOnTerminal;
using orvane::testing::ScopedLanguage;

class BatchTest : public orvane::testing::ScratchDir {
 protected:
  void Picture(const std::string& name, int w = 40, int h = 30) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    orvane::io::SaveImageByExtension(Gradient(w, h), Path(name));
  }
  void Junk(const std::string& name) const { std::ofstream(Path(name)) << "not a picture"; }
  void FreshFolder(const std::string& name) const {
    fs::remove_all(Path(name));
    fs::create_directories(Path(name));
  }
  std::size_t FilesIn(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Path(name)))
      n += entry.is_regular_file() ? 1 : 0;
    return n;
  }
  CliResult Run(const std::vector<std::string>& args) const {
    return RunCli(args, kEnglishLocale, dir_.string());
  }
  CliResult RunOnTerminal(const std::vector<std::string>& args,
                          const std::function<void(const std::string&)>& on_output = {}) const {
    return RunCliOnTerminal(args, kEnglishLocale, dir_.string(), on_output);
  }

  ScopedLanguage english_{Language::English};
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(BatchTest, ProgressOnATerminalOnlyAndASummaryOfEveryBatch) {
  for (const char* name : {"in/a.png", "in/b.png", "in/c.png"}) Picture(name);
  Junk("in/broken.png");
  const std::vector<std::string> args = {"-j", "1", "-s", "16x16", "-o", Path("out"), Path("in")};
  const std::string summary = "orvane-cli: " + msg::Summary(3, 1, {"broken.png"}, 0);
  const std::string error = "orvane-cli: " + Path("in/broken.png") + ": ";

  FreshFolder("out");
  CliResult r = RunOnTerminal(args);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\r[0/4] a.png  "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\r[4/4] c.png  "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" elapsed, about "), std::string::npos) << r.err;
  // The error wipes the progress line, stands on a line of its own, and the progress is drawn
  // again below it; the summary comes last, with no progress left after it.
  const auto at = r.err.find(error);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.substr(at - 4, 4), "\r\x1b[K");
  const auto end = r.err.find("\r\n", at);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(r.err.substr(end + 2, 2), "\r[");
  EXPECT_EQ(r.err.size() - r.err.rfind("\r\x1b[K" + summary + "\r\n"), summary.size() + 6) << r.err;
  // Every drawing of the line ends by erasing what an older, longer one left.
  EXPECT_EQ(Count(r.err, "\r["), Count(r.err, "\x1b[K\r"));
  EXPECT_EQ(FilesIn("out"), 3u);

  FreshFolder("out");
  r = Run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(error), 0u) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - summary.size() - 1), summary + "\n");

  // Quiet: the error alone.
  FreshFolder("out");
  std::vector<std::string> quiet = args;
  quiet.insert(quiet.begin(), "-q");
  r = RunOnTerminal(quiet);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("\r["), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(summary), std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind(error, 0), 0u) << r.err;

  // All written: status 0; one source: neither progress nor summary.
  fs::remove(Path("in/broken.png"));
  FreshFolder("out");
  r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "orvane-cli: " + msg::Summary(3, 0, {}, 0) + "\n");
  r = RunOnTerminal({"-s", "16x16", "-o", Path("one.png"), Path("in/a.png")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(BatchTest, FoldersGiveTheirPicturesInNameOrderAndRecursionMirrorsTheTree) {
  Picture("in/b.png");
  Picture("in/a.jpg");
  Junk("in/notes.txt");
  Picture("in/sub/c.png");
  Picture("in/sub/deeper/d.bmp");
  fs::create_directory_symlink("..", Path("in/sub/loop"));
  fs::create_directories(Path("empty/nothing"));

  FreshFolder("out");
  CliResult r = Run({"-s", "8x8", "--report", "-o", Path("out"), Path("in")});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto a = r.out.find("[" + Path("in/a.jpg") + "]"),
             b = r.out.find("[" + Path("in/b.png") + "]");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && a < b) << r.out;
  EXPECT_EQ(FilesIn("out"), 2u);

  FreshFolder("out");
  // The loop is told but fails nothing: every picture was written.
  r = Run({"-s", "8x8", "-r", "-o", Path("out"), Path("in")});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* made :
       {"out/a_HD.png", "out/b_HD.png", "out/sub/c_HD.png", "out/sub/deeper/d_HD.png"})
    EXPECT_TRUE(fs::exists(Path(made))) << made;
  EXPECT_EQ(FilesIn("out"), 4u);
  EXPECT_NE(r.err.find(msg::FolderLoop(Path("in/sub/loop"))), std::string::npos) << r.err;

  // Without -o each result lands beside its source, in the source's own folder.
  r = Run({"-s", "8x8", "-r", Path("in/sub")});
  EXPECT_TRUE(fs::exists(Path("in/sub/deeper/d_HD.png"))) << r.err;

  r = Run({"-s", "8x8", "-r", "-o", Path("out"), Path("empty")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(msg::NoPicturesInFolder(Path("empty"))), std::string::npos) << r.err;

  // A folder that cannot be listed (a user's, not root's, permissions) is passed by.
  if (geteuid() != 0) {
    Picture("locked/x.png");
    fs::permissions(Path("locked"), fs::perms::none);
    r = Run({"-s", "8x8", "-o", Path("out"), Path("locked"), Path("in/b.png")});
    fs::permissions(Path("locked"), fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("orvane-cli: " + msg::FolderUnreadable(Path("locked"), "")),
              std::string::npos)
        << r.err;
  }
}

// A folder run reads and writes only inside the folders it was sent to: a link out of the
// source tree is passed by with a note, however the run names its outputs.
TEST_F(BatchTest, LinksOutOfTheSourceTreeAreNotFollowed) {
  Picture("in/a.png");
  Picture("in/sub/c.png");
  Picture("outside/o.png");
  Picture("outside/deep/p.png");
  fs::create_directory_symlink(Path("outside"), Path("in/ext"));
  fs::create_symlink(Path("outside/o.png"), Path("in/o.png"));
  // A link to a file inside the tree is taken.
  Picture("in/data/k.png");
  fs::rename(Path("in/data/k.png"), Path("in/data/k.bin"));
  fs::create_symlink("data/k.bin", Path("in/k.png"));
  FreshFolder("out");

  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> made;
  } cases[] = {
      {"into -o", {"-o", Path("out")}, {"out/a_HD.png", "out/sub/c_HD.png", "out/k_HD.png"}},
      {"beside the sources", {}, {"in/a_HD.png", "in/sub/c_HD.png", "in/k_HD.png"}},
      {"-o the source folder", {"-o", Path("in")}, {"in/a_HD-2.png", "in/sub/c_HD-2.png"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-s", "8x8", "-r"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(Path("in"));
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    for (const char* made : c.made) EXPECT_TRUE(fs::exists(Path(made))) << c.name << ": " << made;
    for (const char* link : {"in/ext", "in/o.png"})
      EXPECT_NE(r.err.find(msg::LinkLeavesFolder(Path(link))), std::string::npos)
          << c.name << ": " << r.err;
    EXPECT_EQ(FilesIn("outside"), 2u) << c.name;
  }
  EXPECT_EQ(FilesIn("out"), 3u);
}

// Under -o, a folder on a result's way that is a link fails that result, whether the link leads
// out (the result would land there) or back inside; the rest of the run is written.
TEST_F(BatchTest, NothingIsWrittenThroughALinkUnderTheOutputFolder) {
  Picture("in/top.png");
  Picture("in/sub/c.png");
  Picture("in/b/d.png");
  FreshFolder("out");
  fs::create_directories(Path("elsewhere"));
  fs::create_directories(Path("out/real"));
  fs::create_directory_symlink(Path("elsewhere"), Path("out/sub"));
  fs::create_directory_symlink("real", Path("out/b"));
  CliResult r = Run({"-s", "8x8", "-r", "-o", Path("out"), Path("in")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::exists(Path("out/top_HD.png")));
  for (const char* link : {"out/sub", "out/b"})
    EXPECT_NE(r.err.find(msg::OutputThroughLink(Path(link))), std::string::npos) << r.err;
  EXPECT_EQ(FilesIn("out"), 1u);
  EXPECT_EQ(FilesIn("elsewhere"), 0u);

  // -o SRC SRC: the source folder's own link out is not read, and a second source's folder of
  // the same name is not written through it.
  Picture("other/sub/x.png");
  fs::create_directory_symlink(Path("elsewhere"), Path("in/sub2"));
  fs::rename(Path("in/sub"), Path("in/sub1"));
  fs::rename(Path("in/sub2"), Path("in/sub"));
  r = Run({"-s", "8x8", "-r", "-o", Path("in"), Path("in"), Path("other")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(msg::LinkLeavesFolder(Path("in/sub"))), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(msg::OutputThroughLink(Path("in/sub"))), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(Path("in/sub1/c_HD.png")));
  EXPECT_EQ(FilesIn("elsewhere"), 0u);
}

TEST_F(BatchTest, TenThousandFilesEndInOneLineEachAndTheSummary) {
  fs::create_directories(Path("many"));
  for (int i = 0; i < 9999; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "many/f%05d.png", i);
    std::ofstream{Path(name)};
  }
  Picture("many/zz.png", 8, 8);
  FreshFolder("out");
  const CliResult r = Run({"-j", "2", "-s", "8x8", "-o", Path("out"), Path("many")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(FilesIn("out"), 1u);
  EXPECT_TRUE(fs::exists(Path("out/zz_HD.png")));
  EXPECT_EQ(Count(r.err, "\n"), 10000u);
  EXPECT_EQ(Count(r.err, "orvane-cli: " + Path("many/f")), 9999u);
  // Too many to name: only their number.
  EXPECT_EQ(r.err.substr(r.err.rfind("orvane-cli: ")),
            "orvane-cli: " + msg::Summary(1, 9999, {}, 0) + "\n");
}

TEST_F(BatchTest, AFileThatVanishesMidRunFailsAloneAndTheRunGoesOn) {
  Picture("v/a.png", 1600, 1200);
  Picture("v/b.png");
  Picture("v/c.png");
  FreshFolder("out");
  bool removed = false;
  const CliResult r = RunOnTerminal({"-j", "1", "-s", "1920x1080", "-o", Path("out"), Path("v")},
                                    [&](const std::string& so_far) {
                                      if (!removed && so_far.find("a.png") != std::string::npos) {
                                        fs::remove(Path("v/b.png"));
                                        removed = true;
                                      }
                                    });
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("orvane-cli: " + Path("v/b.png") + ": " +
                       orvane::core::msg::CannotOpenFile(Path("v/b.png"),
                                                         orvane::core::msg::SystemReason(ENOENT))),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(Path("out/a_HD.png")));
  EXPECT_TRUE(fs::exists(Path("out/c_HD.png")));
  EXPECT_NE(r.err.find(msg::Summary(2, 1, {"b.png"}, 0)), std::string::npos) << r.err;
}

TEST_F(BatchTest, OddNamesAndRepeatsAreToldAndNothingIsOverwritten) {
  Picture("a.png");
  fs::create_directories(Path("sub"));
  // A name that is not UTF-8 is made like any other and shown escaped.
  Picture("odd\xFF.png");
  Junk("bad\xFE.png");
  FreshFolder("out");
  CliResult r = Run({"-s", "8x8", "-o", Path("out"), Path("a.png"), Path("sub/../a.png"),
                     Path("odd\xFF.png"), Path("bad\xFE.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(msg::GivenTwice(Path("sub/../a.png"))), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(Path("out/odd\xFF_HD.png")));
  EXPECT_EQ(FilesIn("out"), 2u);
  EXPECT_NE(r.err.find(Path("bad\\xFE.png")), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\xFE'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << r.err;

  // A folder beside its earlier results: a source named like a result keeps its bytes.
  Picture("w/a.png");
  Picture("w/a_HD.png", 20, 20);
  const std::string before = orvane::testing::SlurpFile(Path("w/a_HD.png"));
  r = Run({"-s", "8x8", Path("w")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(orvane::testing::SlurpFile(Path("w/a_HD.png")), before);
  EXPECT_TRUE(fs::exists(Path("w/a_HD-2.png")));
  EXPECT_TRUE(fs::exists(Path("w/a_HD_HD.png")));
  EXPECT_NE(r.err.find(msg::Summary(2, 0, {}, 1)), std::string::npos) << r.err;
}

TEST_F(BatchTest, QualityChangesJpegResultsOnly) {
  Picture("src.png", 64, 48);
  const auto make = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"-s", "64x48", "-o", Path(out), Path("src.png")};
    args.insert(args.begin(), extra.begin(), extra.end());
    return Run(args).status;
  };
  ASSERT_EQ(make("designed.jpg", {}), 0);
  ASSERT_EQ(make("q20.jpg", {"--quality", "20"}), 0);
  ASSERT_EQ(make("q95.jpg", {"--quality", "95"}), 0);
  ASSERT_EQ(make("plain.png", {}), 0);
  ASSERT_EQ(make("q95.png", {"--quality", "95"}), 0);
  const auto bytes = [&](const std::string& name) {
    return orvane::testing::SlurpFile(Path(name));
  };
  EXPECT_EQ(bytes("designed.jpg"), bytes("q20.jpg"));
  EXPECT_GT(bytes("q95.jpg").size(), bytes("q20.jpg").size() + 100);
  EXPECT_EQ(bytes("plain.png"), bytes("q95.png"));
  for (const char* bad : {"0", "101", "high"}) EXPECT_EQ(make("x.jpg", {"--quality", bad}), 2);
}

// The first value of a JPEG's first quantisation table (the luminance DC step), which
// libjpeg-turbo's quality scaling sets: 40 at quality 20, 5 at 85.
int FirstQuantizer(const std::string& jpeg) {
  const auto at = jpeg.find("\xFF\xDB");
  return at == std::string::npos || at + 5 >= jpeg.size() ? -1 : std::uint8_t(jpeg[at + 5]);
}

TEST_F(BatchTest, AFolderRunWritesTheFormatAskedAtTheQualityAskedOrSaysItIsNotUsed) {
  Picture("in/a.png", 64, 48);
  Picture("in/b.png", 48, 64);
  const std::string unused = "orvane-cli: " + msg::WarningPrefix() + msg::QualityUnused() + "\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* extension;  // of every result
    const char* magic;      // the results' first bytes
    int quantizer;          // FirstQuantizer of a JPEG result
    bool warned;            // the unused --quality is said once
  } cases[] = {
      {"png by default", {}, ".png", "\x89PNG", 0, false},
      {"jpeg at the quality asked",
       {"--format", "jpg", "--quality", "85"},
       ".jpg",
       "\xFF\xD8",
       5,
       false},
      {"jpeg at the designed quality", {"--format", "JPG"}, ".jpg", "\xFF\xD8", 40, false},
      {"bmp", {"--format", "bmp"}, ".bmp", "BM", 0, false},
      {"gif, the quality not used",
       {"--format", "gif", "--quality", "85"},
       ".gif",
       "GIF8",
       0,
       true},
      {"png, the quality not used", {"--quality", "85"}, ".png", "\x89PNG", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder("out");
    std::vector<std::string> args = {"-j", "1", "-s", "32x32", "-o", Path("out"), Path("in")};
    args.insert(args.begin(), c.options.begin(), c.options.end());
    const CliResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesIn("out"), 2u);
    for (const char* stem : {"out/a_HD", "out/b_HD"}) {
      const std::string bytes = orvane::testing::SlurpFile(Path(stem + std::string(c.extension)));
      EXPECT_EQ(bytes.rfind(c.magic, 0), 0u) << stem;
      if (c.quantizer != 0) {
        EXPECT_EQ(FirstQuantizer(bytes), c.quantizer) << stem;
      }
    }
    EXPECT_EQ(Count(r.err, unused), c.warned ? 1u : 0u) << r.err;
  }
}

// One result named by -o FILE: its extension says the format, and the quality is used or said
// not to be.
TEST_F(BatchTest, OneNamedResultTakesItsFormatFromItsName) {
  Picture("a.png", 64, 48);
  const std::string unused = "orvane-cli: " + msg::WarningPrefix() + msg::QualityUnused() + "\n";
  CliResult r = Run({"-s", "32x32", "--quality", "85", "-o", Path("q.jpg"), Path("a.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FirstQuantizer(orvane::testing::SlurpFile(Path("q.jpg"))), 5);
  r = Run({"-s", "32x32", "--quality", "85", "-o", Path("q.png"), Path("a.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, unused);
  // A folder for one source names the result, so --format applies.
  fs::create_directories(Path("one"));
  r = Run({"-s", "32x32", "--format", "bmp", "-o", Path("one"), Path("a.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(Path("one/a_HD.bmp")));

  struct Refused {
    std::vector<std::string> args;
    std::string problem;
  } refused[] = {
      {{"--format", "tiff", Path("a.png")}, msg::BadFormat("tiff")},
      {{"--format", "jpg", "-o", Path("x.png"), Path("a.png")}, msg::FormatWithoutNamedResults()},
  };
  for (const Refused& c : refused) {
    std::vector<std::string> args = {"-s", "32x32"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = Run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("orvane-cli: " + c.problem + "\n", 0), 0u) << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("x.png")));
}

}  // namespace
