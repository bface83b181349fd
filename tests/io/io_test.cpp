// Picture files: every format written and read back, the writers' settings
// as independent decoders see them, bad files, and saves that must not lose
// an existing file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "core/errors.h"
#include "core/messages.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "picture_files.h"
#include "scoped_state.h"
#include "scratch_dir.h"
#include "test_support.h"

namespace orvane::io {
namespace {

namespace fs = std::filesystem;
using orvane::testing::Gradient;
using orvane::testing::Noise;

class IoTest : public orvane::testing::ScratchDir {
 protected:
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(IoTest, LosslessFormatsRoundTripExactly) {
  const core::Bitmap pic = Noise(37, 23, 11);
  struct Case {
    const char* name;
    core::GraphicClass kind;
  } cases[] = {{"a.bmp", core::GraphicClass::Bitmap},
               {"b.png", core::GraphicClass::Png},
               {"c.PNG", core::GraphicClass::Png},
               {"d.Bmp", core::GraphicClass::Bitmap}};
  for (const auto& c : cases) {
    SaveImageByExtension(pic, Path(c.name));
    const core::Picture back = LoadPicture(Path(c.name));
    EXPECT_EQ(back.kind, c.kind) << c.name;
    EXPECT_EQ(back.image, pic) << c.name;
  }
}

TEST_F(IoTest, JpegIsBaselineColourAtQualityTwenty) {
  const core::Bitmap pic = Gradient(64, 48);
  SaveImageByExtension(pic, Path("q.JPEG"));
  SaveImageByExtension(pic, Path("q.jpg"));
  EXPECT_EQ(Slurp(Path("q.JPEG")), Slurp(Path("q.jpg")));

  // Decode with libjpeg directly: the luminance table must be the standard
  // one scaled for quality 20 (scale factor 5000 / 20 = 250 %).
  std::FILE* f = std::fopen(Path("q.jpg").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  EXPECT_FALSE(jpeg_has_multiple_scans(&cinfo));
  EXPECT_FALSE(cinfo.progressive_mode);
  EXPECT_EQ(cinfo.num_components, 3);
  ASSERT_NE(cinfo.quant_tbl_ptrs[0], nullptr);
  // First standard luminance entry 16 -> (16 * 250 + 50) / 100 = 40; the
  // last, 99 -> 248.
  EXPECT_EQ(cinfo.quant_tbl_ptrs[0]->quantval[0], 40);
  EXPECT_EQ(cinfo.quant_tbl_ptrs[0]->quantval[63], 248);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);

  const core::Picture back = LoadPicture(Path("q.jpg"));
  EXPECT_EQ(back.kind, core::GraphicClass::Jpeg);
  EXPECT_EQ(back.image.Width(), 64);
  EXPECT_EQ(back.image.Height(), 48);
}

TEST_F(IoTest, GifHasAtMost256ColoursAndDithers) {
  const core::Bitmap pic = Noise(50, 40, 3);  // ~2000 distinct colours
  SaveImageByExtension(pic, Path("n.gif"));
  const core::Picture back = LoadPicture(Path("n.gif"));
  EXPECT_EQ(back.kind, core::GraphicClass::Gif);
  std::set<core::Color> colours;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) colours.insert(back.image.Pixels(x, y));
  EXPECT_LE(colours.size(), 256u);
  EXPECT_GT(colours.size(), 16u);

  // A smooth ramp reduced to few colours by dithering mixes neighbouring
  // palette entries instead of showing flat bands.
  const core::Bitmap ramp = Gradient(256, 8);
  SaveImageByExtension(ramp, Path("r.gif"));
  const core::Picture r = LoadPicture(Path("r.gif"));
  EXPECT_EQ(r.image.Width(), 256);
  long long error = 0;
  for (int x = 0; x < 256; ++x)
    error += std::abs(int(core::GetBValue(r.image.Pixels(x, 4))) -
                      int(core::GetBValue(ramp.Pixels(x, 4))));
  EXPECT_LT(error / 256, 8);
}

TEST_F(IoTest, OtherExtensionsWriteNothing) {
  const core::Bitmap pic = Noise(4, 4, 1);
  for (const char* name : {"out.tif", "out", "out.png.txt", "dir.png/out"}) {
    SaveImageByExtension(pic, Path(name));
    EXPECT_FALSE(fs::exists(Path(name))) << name;
  }
  EXPECT_FALSE(IsWritableExtension("a.webp"));
  EXPECT_TRUE(IsWritableExtension("A.JpEg"));
}

TEST_F(IoTest, FailedSaveKeepsTheExistingFileAndLeavesNoTemporary) {
  const std::string target = Path("keep.png");
  WriteAll(target, "precious");
  // Nothing to save: refused before anything is written.
  core::Bitmap empty;
  EXPECT_THROW(SaveImageByExtension(empty, target), core::Error);
  EXPECT_EQ(Slurp(target), "precious");
  // A write that fails half-way (the file size limit stands in for a full
  // disk): the old file survives.
  {
    const orvane::testing::ScopedSignal no_signal(SIGXFSZ, SIG_IGN);
    const orvane::testing::ScopedLimit small(RLIMIT_FSIZE, 4096);
    for (const char* ext : {".png", ".bmp", ".jpg", ".gif"}) {
      const std::string name = Path(std::string("keep") + ext);
      if (std::string(ext) != ".png") WriteAll(name, "precious");
      EXPECT_THROW(SaveImageByExtension(Noise(300, 200, 9), name), core::FileError) << ext;
      EXPECT_EQ(Slurp(name), "precious") << ext;
    }
  }
  // A folder we cannot write into: nothing created, clear error.
  fs::create_directories(Path("ro"));
  fs::permissions(Path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  if (access(Path("ro").c_str(), W_OK) != 0) {  // root ignores permissions
    EXPECT_THROW(SaveImageByExtension(Noise(2, 2, 1), Path("ro/x.png")), core::FileError);
  }
  fs::permissions(Path("ro"), fs::perms::owner_all);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 4);  // the four keep.* files, no temporaries
  // A successful save replaces the file whole.
  SaveImageByExtension(Noise(3, 3, 2), target);
  EXPECT_EQ(LoadPicture(target).image, Noise(3, 3, 2));
}

TEST_F(IoTest, SavedFilesGetTheModeOfAPlainFileOrOfTheFileTheyReplace) {
  const mode_t mask = umask(022);
  SaveImageByExtension(Noise(4, 4, 1), Path("fresh.png"));
  struct stat st {};
  ASSERT_EQ(stat(Path("fresh.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(chmod(Path("fresh.png").c_str(), 0640), 0);
  SaveImageByExtension(Noise(5, 5, 2), Path("fresh.png"));
  ASSERT_EQ(stat(Path("fresh.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  umask(mask);
}

TEST_F(IoTest, LoadErrors) {
  WriteAll(Path("x.xyz"), "hello");
  EXPECT_THROW_TEXT(LoadPicture(Path("x.xyz")), core::GraphicError,
                    "拡張子 .xyz の画像形式は処理できません");
  WriteAll(Path("noext"), "hello");
  EXPECT_THROW_TEXT(LoadPicture(Path("noext")), core::GraphicError,
                    "拡張子 . の画像形式は処理できません");
  WriteAll(Path("pic.WMF"), "hello");
  EXPECT_THROW(LoadPicture(Path("pic.WMF")), core::GraphicError);
  EXPECT_THROW(LoadPicture(Path("missing.png")), core::FileError);

  // Format follows the extension: a PNG named .jpg is refused, naming both.
  SaveImageByExtension(Noise(8, 8, 1), Path("real.png"));
  fs::copy_file(Path("real.png"), Path("fake.jpg"));
  EXPECT_THROW_TEXT(LoadPicture(Path("fake.jpg")), core::GraphicError,
                    io::msg::PictureContentMismatch(Path("fake.jpg"), "JPEG", "PNG"));
  // Garbage and truncation fail cleanly.
  WriteAll(Path("junk.png"), std::string(100, '\x42'));
  EXPECT_THROW_TEXT(LoadPicture(Path("junk.png")), core::GraphicError,
                    io::msg::PictureContentMismatch(Path("junk.png"), "PNG", ""));
  const std::string png = Slurp(Path("real.png"));
  WriteAll(Path("cut.png"), png.substr(0, 40));
  EXPECT_THROW(LoadPicture(Path("cut.png")), core::GraphicError);
}

// Content of another format than the name says is refused before any reader
// sees it; a reader that takes whatever it is given made a 2.5 GB picture of
// 59 such bytes named .gif.
TEST_F(IoTest, ContentMustBeOfTheExtensionsFormat) {
  SaveImageByExtension(Noise(8, 8, 1), Path("real.bmp"));
  const std::string bmp = Slurp(Path("real.bmp"));
  std::mt19937 rng(3);
  std::string junk(59, '\0');
  for (char& c : junk) c = char(rng());
  junk[0] = 'x';
  // File-type boxes: an MP4 video's, and a HEIF file's whose HEIF brand is
  // only among the compatible ones.
  const std::string mp4(
      "\0\0\0\x18"
      "ftypisom\0\0\0\0isomiso2",
      24);
  const std::string heif(
      "\0\0\0\x18"
      "ftypMiHE\0\0\0\0MiHEmif1",
      24);
  const std::string jxl("\xff\x0a\xfa\x7f\x01\x90\x08", 7);
  const struct {
    const char* name;
    std::string bytes;
    const char* named;
    const char* found;
  } cases[] = {
      {"junk.gif", junk, "GIF", ""},         {"empty.png", "", "PNG", ""},
      {"bitmap.gif", bmp, "GIF", "BMP"},     {"bitmap.jpeg", bmp, "JPEG", "BMP"},
      {"bitmap.tif", bmp, "TIFF", "BMP"},    {"video.heic", mp4, "HEIF", ""},
      {"bitmap.avif", bmp, "AVIF", "BMP"},   {"codestream.heic", jxl, "HEIF", "JPEG XL"},
      {"heif.jxl", heif, "JPEG XL", "HEIF"},
  };
  for (const auto& c : cases) {
    WriteAll(Path(c.name), c.bytes);
    EXPECT_THROW_TEXT(LoadPicture(Path(c.name)), core::GraphicError,
                      io::msg::PictureContentMismatch(Path(c.name), c.named, c.found));
  }
  // The extension's case does not matter, nor does .dib for a BMP.
  for (const char* name : {"upper.BMP", "device.dib"}) {
    WriteAll(Path(name), bmp);
    EXPECT_EQ(LoadPicture(Path(name)).image.Width(), 8) << name;
  }
}

// A load's own pixel limit, as the open dialog's preview uses it.
TEST_F(IoTest, MaxPixelsRefusesLargerPicturesByTheirSize) {
  for (const char* ext : {"png", "jpg", "gif", "bmp"}) {
    const std::string name = Path(std::string("p.") + ext);
    SaveImageByExtension(Noise(100, 50, 1), name);
    LoadOptions options;
    options.max_pixels = 5000;
    EXPECT_EQ(LoadPicture(name, options).image.Width(), 100) << ext;
    options.max_pixels = 4999;
    EXPECT_THROW_TEXT(LoadPicture(name, options), core::GraphicError,
                      io::msg::PictureFileTooLarge(name, 100, 50));
  }
}

// An icon's directory says 256 x 256 at most; the pictures inside say their
// own size, and that is what gets decoded. A huge one is refused by it.
TEST_F(IoTest, PicturesInsideIconsAreRefusedByTheirOwnSize) {
  if (!QImageReader::supportedImageFormats().contains("ico")) GTEST_SKIP();
  const auto icon_holding = [](const std::string& picture) {
    std::string ico = {0, 0, 1, 0, 1, 0};  // one picture
    // 256 x 256 (stored as 0), 32 bits, its size, and where it starts.
    std::string entry = {0, 0, 0, 0, 1, 0, 32, 0};
    for (const std::uint32_t v : {std::uint32_t(picture.size()), std::uint32_t(22)})
      for (int i = 0; i < 4; ++i) entry.push_back(char(v >> (8 * i)));
    return ico + entry + picture;
  };
  const orvane::testing::Bytes png = orvane::testing::PngHeaderOnly(20000, 20000);
  WriteAll(Path("png_inside.ico"), icon_holding(std::string(png.begin(), png.end())));
  EXPECT_THROW_TEXT(LoadPicture(Path("png_inside.ico")), core::GraphicError,
                    io::msg::PictureFileTooLarge(Path("png_inside.ico"), 20000, 20000));
  // A BMP header's height counts the picture and its mask.
  std::string header(40, '\0');
  const auto le32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[std::size_t(at + i)] = char(v >> (8 * i));
  };
  le32(0, 40);
  le32(4, 30000);
  le32(8, 2 * 30000);
  header[12] = 1;
  header[14] = 32;
  WriteAll(Path("bmp_inside.ico"), icon_holding(header));
  EXPECT_THROW_TEXT(LoadPicture(Path("bmp_inside.ico")), core::GraphicError,
                    io::msg::PictureFileTooLarge(Path("bmp_inside.ico"), 30000, 30000));
}

// WebP, TIFF and the BMP variants Qt decodes are refused by the size their
// header declares before any decoder allocates it, and refused outright when
// that header cannot be read; the pictures Qt itself writes still load.
TEST_F(IoTest, FormatsAreCheckedByTheirHeaderFirst) {
  using Bytes = std::string;
  const auto le = [](Bytes& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(char(v >> (8 * i)));
  };
  const auto be = [](Bytes& b, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(char(v >> (8 * i)));
  };
  const auto webp = [&](const char* chunk, const Bytes& payload) {
    Bytes b = "RIFF";
    le(b, 4 + 8 + payload.size(), 4);
    b += "WEBP";
    b += chunk;
    le(b, payload.size(), 4);
    b += payload;
    b.resize(std::max<std::size_t>(b.size(), 40), '\0');
    return b;
  };
  Bytes lossless = "\x2F";
  le(lossless, (5000 - 1) | (3000 - 1) << 14, 4);  // at most 16384 x 16384
  Bytes lossy("\x10\x02\x00\x9D\x01\x2A", 6);      // a key frame's tag and start code
  le(lossy, 16383, 2);
  le(lossy, 16385 & 0x3FFF, 2);  // 1 tall: scaling bits are not size
  Bytes extended(4, '\0');
  le(extended, 30000 - 1, 3);
  le(extended, 10000 - 1, 3);
  // A classic TIFF's first directory: width and height, in either byte order.
  const auto tiff = [&](bool little, std::uint32_t w, std::uint32_t h, bool with_height) {
    const auto put = [&](Bytes& b, std::uint64_t v, int n) { little ? le(b, v, n) : be(b, v, n); };
    Bytes b = little ? "II" : "MM";
    put(b, 42, 2);
    put(b, 8, 4);
    put(b, with_height ? 2 : 1, 2);
    put(b, 256, 2), put(b, 4, 2), put(b, 1, 4), put(b, w, 4);  // LONG width
    if (with_height) put(b, 257, 2), put(b, 3, 2), put(b, 1, 4), put(b, h, 2), put(b, 0, 2);
    put(b, 0, 4);
    return b;
  };
  Bytes big_tiff = "II";
  le(big_tiff, 43, 2), le(big_tiff, 8, 2), le(big_tiff, 0, 2), le(big_tiff, 16, 8);
  le(big_tiff, 2, 8);
  le(big_tiff, 256, 2), le(big_tiff, 16, 2), le(big_tiff, 1, 8), le(big_tiff, 1u << 20, 8);
  le(big_tiff, 257, 2), le(big_tiff, 3, 2), le(big_tiff, 1, 8), le(big_tiff, 4, 8);
  le(big_tiff, 0, 8);
  // An RLE8 BMP and an OS/2 one (16-bit sizes), headers only.
  Bytes rle = "BM";
  le(rle, 54, 4), le(rle, 0, 4), le(rle, 54, 4), le(rle, 40, 4);
  le(rle, 30000, 4), le(rle, 30000, 4), le(rle, 1, 2), le(rle, 8, 2), le(rle, 1, 4);
  rle.resize(54 + 1024, '\0');
  Bytes os2 = "BM";
  le(os2, 26, 4), le(os2, 0, 4), le(os2, 26, 4), le(os2, 12, 4);
  le(os2, 60000, 2), le(os2, 5000, 2), le(os2, 1, 2), le(os2, 24, 2);
  const std::string unknown = io::msg::PictureSizeUnknown();
  const struct {
    const char* name;
    Bytes bytes;
    long long w, h;      // the size refused; 0: the header is
    const char* format;  // refused as unreadable
  } cases[] = {
      {"lossless.webp", webp("VP8L", lossless), 5000, 3000, nullptr},
      {"lossy.webp", webp("VP8 ", lossy), 16383, 1, nullptr},  // not refused by size
      {"extended.webp", webp("VP8X", extended), 30000, 10000, nullptr},
      {"other.webp", webp("VP9 ", lossless), 0, 0, "WebP"},
      {"little.tif", tiff(true, 20000, 20000, true), 20000, 20000, nullptr},
      {"big_endian.tif", tiff(false, 70000, 2, true), 70000, 2, nullptr},
      {"no_height.tif", tiff(true, 10, 10, false), 0, 0, "TIFF"},
      {"big.tif", big_tiff, 1 << 20, 4, nullptr},
      {"rle8.bmp", rle, 30000, 30000, nullptr},
      {"os2.bmp", os2, 60000, 5000, nullptr},
  };
  for (const auto& c : cases) {
    WriteAll(Path(c.name), c.bytes);
    if (c.format) {
      EXPECT_THROW_TEXT(LoadPicture(Path(c.name)), core::GraphicError,
                        io::msg::CannotReadPicture(c.format, Path(c.name), unknown));
    } else if (c.w * c.h <= kMaxSourcePixels && c.w <= kMaxSourceSide) {
      // Within the limits: refused by a load's own.
      LoadOptions small;
      small.max_pixels = c.w * c.h - 1;
      EXPECT_THROW_TEXT(LoadPicture(Path(c.name), small), core::GraphicError,
                        io::msg::PictureFileTooLarge(Path(c.name), c.w, c.h));
    } else {
      EXPECT_THROW_TEXT(LoadPicture(Path(c.name)), core::GraphicError,
                        io::msg::PictureFileTooLarge(Path(c.name), c.w, c.h));
    }
  }
  for (const char* format : {"webp", "tiff"}) {
    if (!QImageWriter::supportedImageFormats().contains(format)) continue;
    const std::string name = Path(std::string("qt.") + format);
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(name), format));
    EXPECT_EQ(LoadPicture(name).image.Width(), 30) << format;
  }
}

// A damaged TIFF: the error is ours, with libtiff's reason in it, and
// nothing else reaches stderr.
TEST_F(IoTest, DamagedTiffSaysOnlyOurError) {
  // 10 x 10 grey, one strip said to lie far past the end of the file.
  std::string tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
  const auto entry = [&](int tag, int type, std::uint32_t value) {
    for (const int v : {tag & 0xFF, tag >> 8, type, 0, 1, 0, 0, 0}) tiff.push_back(char(v));
    for (int i = 0; i < 4; ++i) tiff.push_back(char(value >> (8 * i)));
  };
  entry(256, 4, 10), entry(257, 4, 10), entry(258, 3, 8), entry(259, 3, 1);
  entry(262, 3, 1), entry(273, 4, 5000), entry(277, 3, 1), entry(279, 4, 100);
  tiff.append(4, '\0');
  WriteAll(Path("bad.tif"), tiff);
  std::fflush(stderr);
  const int saved = dup(2);
  const std::string captured = Path("stderr.txt");
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  std::string error;
  try {
    LoadPicture(Path("bad.tif"));
  } catch (const core::GraphicError& e) {
    error = e.what();
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(file);
  EXPECT_EQ(error.rfind(io::msg::CannotReadPicture("TIFF", Path("bad.tif"), ""), 0), 0u) << error;
  EXPECT_EQ(Slurp(captured), "");
}

// libimagequant loses a buffer per read of a picture over 4 M pixels; the
// sanitizer pass's leak check is what sees it come back.
TEST_F(IoTest, LargeGifsSaveWithoutLeaking) {
  const core::Bitmap flat = orvane::testing::Solid(2100, 2100, 40, 120, 200);
  SaveImageByExtension(flat, Path("flat.gif"));
  EXPECT_EQ(LoadPicture(Path("flat.gif")).image, flat);
}

TEST_F(IoTest, IconsLoadButCannotBecomeBitmaps) {
  if (!QImageReader::supportedImageFormats().contains("ico")) GTEST_SKIP();
  // A 1 x 1 32-bit icon, red and opaque.
  const unsigned char ico[] = {
      0,  0, 1,   0,   1, 0, 1, 1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 22, 0, 0, 0,  // directory
      40, 0, 0,   0,   1, 0, 0, 0, 2, 0, 0, 0, 1,  0, 32, 0, 0, 0, 0,  0, 8, 0,
      0,  0, 0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0,  // header
      0,  0, 255, 255,                                              // BGRA pixel
      0,  0, 0,   0,                                                // AND mask row
  };
  WriteAll(Path("i.ico"), std::string(reinterpret_cast<const char*>(ico), sizeof ico));
  const core::Picture icon = LoadPicture(Path("i.ico"));
  EXPECT_EQ(icon.kind, core::GraphicClass::Icon);
  EXPECT_EQ(icon.image.Pixels(0, 0), core::kRed);
  EXPECT_THROW_TEXT(core::PictureToBitmap(icon), core::GraphicError,
                    "TIcon を TBitmap に代入することはできません");
}

TEST(SuggestedFileName, LastExtensionReplaced) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {{"/home/u/beach.jpg", "beach_HD.png"},
               {"a.b.c.png", "a.b.c_HD.png"},
               {"/tmp/scan", "scan_HD.png"},
               {"LabelSrcPath", "LabelSrcPath_HD.png"},
               {"/x.y/noext", "noext_HD.png"}};
  for (const auto& c : cases) EXPECT_EQ(SuggestedFileName(c.source), c.expected) << c.source;
}

}  // namespace
}  // namespace orvane::io
