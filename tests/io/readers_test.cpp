// Files we write, opened by independent readers: pngcheck, libjpeg-turbo's
// djpeg, giflib's giftext and ImageMagick's identify and convert. A reader
// that is not installed skips its check (scripts/install-deps installs them
// all).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "io/picture_io.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The shell's own lookup decides: `command -v` exits with 0 for a name found on the PATH and also
// for an absolute path to an executable, so both forms can be passed.
bool Have(const char* tool) {
  const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Runs a command; returns its exit status and what it printed.
int Capture(const std::string& cmd, std::string& out) {
  // Bytes are appended by count, not as a C string, so raw pixel output with zero bytes in it
  // arrives whole.
  out.clear();
  // Error output is merged in so that a tool's complaint shows up in the failure message.
  FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // A tool killed by a signal gives -1, as does a failed popen, so neither can pass for the 0 the
  // tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class IndependentReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("orvane-readers-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Noise has far more than 256 colours, and odd sizes exercise row padding.
    const orvane::core::Bitmap picture = orvane::testing::Noise(67, 45, 3);
    for (const char* ext : {"png", "jpg", "gif", "bmp"})
      orvane::io::SaveImageByExtension(picture, Path(ext));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& ext) const { return (dir_ / ("out." + ext)).string(); }

  fs::path dir_;
};

TEST_F(IndependentReaders, PngPassesPngcheck) {
  if (!Have("pngcheck")) GTEST_SKIP() << "pngcheck not installed";
  std::string out;
  EXPECT_EQ(Capture("pngcheck -v " + Path("png"), out), 0) << out;
  EXPECT_NE(out.find("67 x 45 image, 24-bit RGB, non-interlaced"), std::string::npos) << out;
}

// A picture tall enough for the writer to deflate it in several bands.
TEST_F(IndependentReaders, PngInSeveralBandsIsWholeForPngcheckAndImageMagick) {
  // A row is 700 * 3 = 2100 bytes, a multiple of four, so aligning rows to four bytes adds no
  // padding and the pixels can be compared as one flat run of 3,150,000 bytes.
  const orvane::core::Bitmap picture = orvane::testing::Noise(700, 1500, 8);
  const std::string path = (dir_ / "bands.png").string();
  orvane::io::SaveImageByExtension(picture, path);
  if (Have("pngcheck")) {
    std::string out;
    EXPECT_EQ(Capture("pngcheck -v " + path, out), 0) << out;
    // The first and last matches differ only if there are at least two IDAT chunks.
    EXPECT_NE(out.find("chunk IDAT"), out.rfind("chunk IDAT"))
        << out;  // a stream in several chunks
  }
  if (!Have("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick not installed";
  std::string rgb;
  ASSERT_EQ(Capture("/usr/bin/convert " + path + " -depth 8 rgb:- 2>/dev/null", rgb), 0);
  // Must hold before the loop, which indexes both buffers by the same offset.
  ASSERT_EQ(rgb.size(), picture.ByteSize());
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const std::uint8_t* bgr = picture.Data() + i;
    // ImageMagick writes red first, the bitmap blue first. The casts matter where char is signed:
    // 0xFF would otherwise compare as -1 against 255.
    mismatches += std::uint8_t(rgb[i]) != bgr[2] || std::uint8_t(rgb[i + 1]) != bgr[1] ||
                  std::uint8_t(rgb[i + 2]) != bgr[0];
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(IndependentReaders, JpegDecodesWithDjpegAndReportsQualityTwenty) {
  if (Have("djpeg")) {
    std::string out;
    EXPECT_EQ(Capture("djpeg -outfile /dev/null " + Path("jpg"), out), 0) << out;
    EXPECT_EQ(out, "");
  }
  if (!Have("identify")) GTEST_SKIP() << "ImageMagick not installed";
  std::string out;
  ASSERT_EQ(Capture("identify -verbose " + Path("jpg"), out), 0) << out;
  // A JPEG stores no quality number; ImageMagick estimates it from the quantisation tables.
  EXPECT_NE(out.find("Quality: 20"), std::string::npos) << out;
  EXPECT_NE(out.find("Interlace: None"), std::string::npos) << out;
  EXPECT_NE(out.find("Colorspace: sRGB"), std::string::npos) << out;
}

TEST_F(IndependentReaders, GifReadsWithGiflibAndImageMagick) {
  if (Have("giftext")) {
    std::string out;
    EXPECT_EQ(Capture("giftext " + Path("gif"), out), 0) << out;
    EXPECT_NE(out.find("Width = 67, Height = 45"), std::string::npos) << out;
  }
  if (!Have("identify")) GTEST_SKIP() << "ImageMagick not installed";
  std::string out;
  ASSERT_EQ(Capture("identify -format '%m %w %h %k' " + Path("gif"), out), 0) << out;
  int w = 0, h = 0, colours = 0;
  char format[16] = {};
  // The width of 15 leaves room for the terminating zero in the 16-byte buffer.
  ASSERT_EQ(std::sscanf(out.c_str(), "%15s %d %d %d", format, &w, &h, &colours), 4) << out;
  EXPECT_STREQ(format, "GIF");
  EXPECT_EQ(w, 67);
  EXPECT_EQ(h, 45);
  EXPECT_LE(colours, 256);
  // More than 16 colours shows the noise was not squeezed into a tiny palette.
  EXPECT_GT(colours, 16);
}

TEST_F(IndependentReaders, BmpIs24BitForImageMagick) {
  if (!Have("identify")) GTEST_SKIP() << "ImageMagick not installed";
  std::string out;
  ASSERT_EQ(Capture("identify -format '%m %w %h %z' " + Path("bmp"), out), 0) << out;
  EXPECT_EQ(out.substr(0, 3), "BMP");
  // The 8 is bits per channel, so three channels make the 24 bits.
  EXPECT_NE(out.find(" 67 45 8"), std::string::npos) << out;
}

}  // namespace
