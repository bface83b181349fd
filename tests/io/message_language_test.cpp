// The errors a user meets when a picture cannot be read or written, in both languages: each
// holds no text of the other one, also where a library's own words would come through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/errors.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "language_checks.h"
#include "picture_files.h"
#include "scoped_state.h"
#include "test_support.h"

namespace orvane::io {
namespace {

namespace fs = std::filesystem;
using core::msg::Language;

// Provokes failures of the picture loader and saver and checks the language of the resulting
// messages. The fixture saves three intact pictures into a scratch folder, and the cases derive
// damaged copies from them through its public helpers. Each case's file is made once and then
// fails twice, first with Japanese and then with English selected, so the two texts describe the
// same failure. Two further tests need no files: they ask directly for the wording of a library's
// message or of an errno value.
class MessageLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder. Ids
    // are reused, so whatever an earlier run left under this name is removed first; removing a
    // folder that does not exist is no error.
    dir_ = fs::temp_directory_path() / ("orvane-language-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SaveImageByExtension(orvane::testing::Gradient(300, 200), P("whole.jpg"));
    SaveImageByExtension(orvane::testing::Gradient(30, 20), P("whole.png"));
    SaveImageByExtension(orvane::testing::Gradient(30, 20), P("whole.gif"));
  }
  // GoogleTest calls this after a failed ASSERT too, so the folder does not outlive the test.
  void TearDown() override { fs::remove_all(dir_); }

 public:
  // For the cases' own functions.
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(P(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a load opens it.
    std::ofstream(P(name), std::ios::binary) << bytes;
  }

 private:
  fs::path dir_;
};

// Each case makes its file and fails in its own way; the text of the error is checked.
struct FailingCase {
  const char* name;
  std::function<void(MessageLanguageTest&)> make;
  // Called once for each language, so it must leave the files such that the second call fails the
  // same way.
  std::function<void(MessageLanguageTest&)> fail;
};

// The text is copied while the caller's language is still selected. An empty result means that
// nothing was thrown, which the caller has to check.
std::string ErrorText(MessageLanguageTest& test, const FailingCase& c) {
  try {
    c.fail(test);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST_F(MessageLanguageTest, EveryReadAndWriteErrorSpeaksOnlyItsLanguage) {
  const auto load = [](const char* name) {
    // The returned function keeps the pointer, not the characters, so `name` must outlive the
    // table; the string literals passed below do.
    return [name](MessageLanguageTest& t) { LoadPicture(t.P(name)); };
  };
  const std::vector<FailingCase> cases = {
      {"a .png that holds text", [](auto& t) { t.Write("text.png", "just some words\n"); },
       load("text.png")},
      {"an empty .jpg", [](auto& t) { t.Write("empty.jpg", ""); }, load("empty.jpg")},
      {"a JPEG cut in its scan",
       [](auto& t) {
         const std::string whole = t.Bytes("whole.jpg");
         t.Write("cut.jpg", whole.substr(0, whole.size() / 3));
       },
       load("cut.jpg")},
      // libjpeg's "JPEG datastream contains no image" and "missing SOS marker".
      {"a JPEG of its start marker only",
       [](auto& t) { t.Write("soi.jpg", t.Bytes("whole.jpg").substr(0, 2)); }, load("soi.jpg")},
      {"a JPEG cut in its header",
       [](auto& t) { t.Write("head.jpg", t.Bytes("whole.jpg").substr(0, 120)); }, load("head.jpg")},
      // libpng's "CRC error".
      {"a PNG whose header is damaged",
       [](auto& t) {
         std::string bytes = t.Bytes("whole.png");
         // Offset 20 follows the signature (8), the chunk's length and type (4 + 4) and the width
         // (4), so it is the top byte of the height: 0 for 20 rows, 0x55 after the change.
         bytes[20] = char(bytes[20] ^ 0x55);  // a byte of the image header, under its checksum
         t.Write("crc.png", bytes);
       },
       load("crc.png")},
      {"a GIF cut short", [](auto& t) { t.Write("cut.gif", t.Bytes("whole.gif").substr(0, 40)); },
       load("cut.gif")},
      // libtiff's "LZWDecode: Corrupted LZW table at scanline 0" and the like.
      {"a TIFF whose compressed strip is garbage",
       [](auto& t) {
         // Each entry is tag, type, count, value. Compression 5 is LZW, and the strip offset is 8
         // + 2 + 9 * 12 + 4 = 122: header, entry count, nine entries and the next directory's
         // offset. Adding an entry means changing the 9. The strip's first nine-bit code is 511,
         // which a fresh LZW table does not hold.
         const orvane::testing::Bytes tiff =
             orvane::testing::TiffBlock({{256, 3, 1, 4},
                                         {257, 3, 1, 4},
                                         {258, 3, 1, 8},
                                         {259, 3, 1, 5},
                                         {262, 3, 1, 1},
                                         {273, 4, 1, 8 + 2 + 9 * 12 + 4},
                                         {277, 3, 1, 1},
                                         {278, 3, 1, 4},
                                         {279, 4, 1, 16}},
                                        0, orvane::testing::Bytes(16, 0xFF));
         t.Write("garbage.tif", std::string(tiff.begin(), tiff.end()));
       },
       load("garbage.tif")},
      {"an unknown extension", [](auto& t) { t.Write("notes.xyz", "text"); }, load("notes.xyz")},
      {"a file that is not there", [](auto&) {}, load("missing.png")},
      {"a save into a folder that is a file", [](auto&) {},
       [](MessageLanguageTest& t) {
         // whole.png is a regular file, so no path below it can be opened.
         SaveImageByExtension(orvane::testing::Gradient(8, 8), t.P("whole.png") + "/x.png");
       }},
      {"a save into a folder that is not there", [](auto&) {},
       [](MessageLanguageTest& t) {
         SaveImageByExtension(orvane::testing::Gradient(8, 8), t.P("none") + "/x.jpg");
       }},
  };
  for (const FailingCase& c : cases) {
    c.make(*this);
    std::string japanese, english;
    {
      // Each selection has its own block, so the Japanese one has ended before the English one
      // starts.
      const orvane::testing::ScopedLanguage language(Language::Japanese);
      japanese = ErrorText(*this, c);
    }
    {
      const orvane::testing::ScopedLanguage language(Language::English);
      english = ErrorText(*this, c);
    }
    // ASSERT ends the whole test, leaving the later cases unrun, while the EXPECT checks let them
    // go on.
    ASSERT_FALSE(japanese.empty()) << c.name << ": no error";
    EXPECT_TRUE(orvane::testing::HasJapanese(japanese)) << c.name << ": " << japanese;
    // Finding Japanese is not enough: a Japanese sentence with a library's English words inside
    // would pass the check above.
    EXPECT_EQ(orvane::testing::EnglishSentence(japanese), "") << c.name << ": " << japanese;
    // Without this an empty text would pass as English, since it holds no Japanese.
    ASSERT_FALSE(english.empty()) << c.name << ": no error";
    EXPECT_FALSE(orvane::testing::HasJapanese(english)) << c.name << ": " << english;
  }
}

// The library's own words: kept in English, where they say most; in Japanese, the common
// ones translated and the rest replaced by a general reason for the task.
TEST(LibraryReason, TranslatesTheCommonOnesAndDropsTheRestInJapanese) {
  using io::msg::LibraryReason;
  using io::msg::LibraryTask;
  {
    const orvane::testing::ScopedLanguage language(Language::English);
    EXPECT_EQ(LibraryReason("JPEG datastream contains no image", LibraryTask::Reading),
              "JPEG datastream contains no image");
    // An empty reason is replaced in English too, so the message still gives a cause.
    EXPECT_EQ(LibraryReason("", LibraryTask::Reading), io::msg::PictureDataDamaged());
  }
  const orvane::testing::ScopedLanguage language(Language::Japanese);
  EXPECT_EQ(LibraryReason("JPEG datastream contains no image", LibraryTask::Reading),
            "画像が入っていません");
  EXPECT_EQ(LibraryReason("Premature end of JPEG file", LibraryTask::Reading),
            io::msg::PictureFileEndsEarly());
  EXPECT_EQ(LibraryReason("Not a PNG file", LibraryTask::Reading), "PNG ファイルではありません");
  // A reason without a translation falls back by task: damaged data when reading, a failed write
  // in the last check below.
  EXPECT_EQ(LibraryReason("Bogus Huffman table definition", LibraryTask::Reading),
            io::msg::PictureDataDamaged());
  EXPECT_EQ(LibraryReason("Output file write error --- out of disk space?", LibraryTask::Writing),
            "ファイルに書き込めません");
  EXPECT_EQ(LibraryReason("Bogus virtual array access", LibraryTask::Writing),
            "書き込みに失敗しました");
}

TEST(SystemReason, JapaneseForTheCommonErrorsAndTheNumberForTheRest) {
  {
    const orvane::testing::ScopedLanguage language(Language::English);
    EXPECT_EQ(core::msg::SystemReason(ENOENT), "No such file or directory");
  }
  const orvane::testing::ScopedLanguage language(Language::Japanese);
  EXPECT_EQ(core::msg::SystemReason(EACCES), "アクセスが拒否されました");
  EXPECT_EQ(core::msg::SystemReason(ENOSPC), "ディスクに空きがありません");
  // EXDEV stands for the errors without a translation. The number comes from the constant because
  // errno values differ between platforms; on Linux it is 18, giving "システムエラー (18)".
  EXPECT_EQ(core::msg::SystemReason(EXDEV), "システムエラー (" + std::to_string(EXDEV) + ")");
}

}  // namespace
}  // namespace orvane::io
