// The limits the loader holds every format to, whatever its reader: a time budget spent before
// the load starts, and the memory a picture is estimated to take before a pixel is decoded. One
// row per format, and a check that every format the loader reads has its row.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/errors.h"
#include "io/messages.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"
#include "scoped_state.h"
#include "test_support.h"
#include "webp_tiff_pictures.h"

namespace orvane::io {
namespace {

using testing::Bytes;

struct FormatCase {
  const char* extension;
  const char* format;  // the name the messages give it
  int width, height;
  Bytes (*make)(int width, int height);
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.extension; }
};

Bytes Jpeg(int w, int h) { return testing::EncodeJpeg(testing::Photo(w, h), {}); }
Bytes Png(int w, int h) { return testing::EncodePng(testing::Photo(w, h), {}); }
Bytes Heic(int w, int h) { return testing::EncodeHeif(testing::Photo(w, h), {}); }
Bytes Avif(int w, int h) {
  testing::HeifOptions options;
  options.avif = true;
  return testing::EncodeHeif(testing::Photo(w, h), options);
}
Bytes Jxl(int w, int h) { return testing::EncodeJxl(testing::Photo(w, h), {}); }
Bytes Webp(int w, int h) { return testing::EncodeWebp(testing::Noise(w, h, 2)); }
Bytes Tiff(int w, int h) {
  testing::TiffOptions options;
  options.width = w;
  options.height = h;
  return testing::EncodeTiff(options, [](int x, int y, int s) { return unsigned(x * 3 + y + s); });
}
// Our own writers, through a file.
Bytes Written(const char* extension, int w, int h) {
  const std::string path = ::testing::TempDir() + "/limits-writer" + extension;
  SaveImageByExtension(testing::Noise(w, h, 3), path);
  return testing::ReadFile(path);
}
Bytes Bmp(int w, int h) { return Written(".bmp", w, h); }
Bytes Gif(int w, int h) { return Written(".gif", w, h); }
// Qt's writer: no library of ours writes icons.
Bytes Icon(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(qRgba(20, 140, 60, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter(&buffer, "ico").write(image)) return {};
  return Bytes(bytes.begin(), bytes.end());
}

const FormatCase kFormats[] = {
    {"bmp", "BMP", 37, 23, Bmp},     {"dib", "BMP", 37, 23, Bmp},    {"ico", "icon", 32, 32, Icon},
    {"jpg", "JPEG", 40, 30, Jpeg},   {"jpeg", "JPEG", 40, 30, Jpeg}, {"jpe", "JPEG", 40, 30, Jpeg},
    {"jfif", "JPEG", 40, 30, Jpeg},  {"gif", "GIF", 40, 30, Gif},    {"png", "PNG", 40, 30, Png},
    {"heic", "HEIF", 64, 64, Heic},  {"heif", "HEIF", 64, 64, Heic}, {"avif", "AVIF", 64, 64, Avif},
    {"jxl", "JPEG XL", 40, 30, Jxl}, {"webp", "WebP", 40, 30, Webp}, {"tif", "TIFF", 40, 30, Tiff},
    {"tiff", "TIFF", 40, 30, Tiff},
};

class LoadLimitsTest : public testing::ScratchDir,
                       public ::testing::WithParamInterface<FormatCase> {
 protected:
  // The case's picture in a file of its extension.
  std::string Made() {
    const FormatCase& c = GetParam();
    const Bytes bytes = c.make(c.width, c.height);
    if (bytes.empty()) return std::string();
    const std::string path = Path(std::string("picture.") + c.extension);
    testing::WriteFile(path, bytes);
    return path;
  }
};

// A load that starts with its time already spent (a folder run whose budget counts from
// earlier) is refused before the reader decodes anything, with the text a reader gives when it
// runs out on the way.
TEST_P(LoadLimitsTest, ASpentTimeBudgetIsRefusedWithTheCataloguesText) {
  const FormatCase& c = GetParam();
  const std::string path = Made();
  if (path.empty()) GTEST_SKIP() << "no encoder here for ." << c.extension;
  LoadOptions options;
  options.time_budget = std::chrono::milliseconds(2500);
  options.started = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  EXPECT_THROW_TEXT(LoadPicture(path, options), core::GraphicError,
                    msg::CannotReadPicture(c.format, path, msg::PictureTakesTooLong(3)));
  options.started.reset();
  EXPECT_EQ(LoadPicture(path, options).image.Width(), c.width);
}

// The estimate is the format's peak times the declared picture; one byte over the limit is
// refused before decoding, the estimate itself loads.
TEST_P(LoadLimitsTest, AnEstimateOverTheMemoryLimitIsRefusedBeforeDecoding) {
  const FormatCase& c = GetParam();
  const std::string path = Made();
  if (path.empty()) GTEST_SKIP() << "no encoder here for ." << c.extension;
  const double peak = PeakPerPicture(std::string(".") + c.extension);
  ASSERT_GE(peak, 1.0) << "a load takes at least its picture";
  const auto estimate =
      static_cast<unsigned long long>(double(c.width) * c.height * 3 * peak + 0.5);
  LoadOptions options;
  options.memory_limit = estimate - 1;
  EXPECT_THROW_TEXT(
      LoadPicture(path, options), core::GraphicError,
      msg::PictureNeedsMoreMemoryThanAllowed(path, c.width, c.height, estimate, estimate - 1));
  options.memory_limit = estimate;
  const core::Picture picture = LoadPicture(path, options);
  EXPECT_EQ(picture.image.Width(), c.width);
  EXPECT_EQ(picture.image.Height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadLimitsTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.extension); });

// libjxl holds a picture with alpha in far more memory than one without, so its estimate is the
// larger: a limit that lets the opaque picture through refuses its twin with alpha.
TEST(LoadLimits, AJpegXlWithAlphaIsEstimatedAtItsOwnPeak) {
  const std::string opaque = ::testing::TempDir() + "/limits-opaque.jxl";
  const std::string translucent = ::testing::TempDir() + "/limits-alpha.jxl";
  testing::JxlOptions with_alpha;
  with_alpha.alpha = true;
  testing::WriteFile(opaque, testing::EncodeJxl(testing::Photo(40, 30), {}));
  testing::WriteFile(translucent, testing::EncodeJxl(testing::Photo(40, 30), with_alpha));
  LoadOptions options;
  options.memory_limit = static_cast<unsigned long long>(40 * 30 * 3 * PeakPerPicture(".jxl"));
  EXPECT_EQ(LoadPicture(opaque, options).image.Width(), 40);
  try {
    LoadPicture(translucent, options);
    ADD_FAILURE() << "the picture with alpha was let through";
  } catch (const core::GraphicError& e) {
    EXPECT_NE(std::string(e.what()).find("ORVANE_MEMORY_LIMIT"), std::string::npos) << e.what();
  }
  options.memory_limit.reset();
  EXPECT_EQ(LoadPicture(translucent, options).image.Width(), 40);
}

// A format added to the loader without a row above would escape both checks.
TEST(LoadLimits, EveryReadableExtensionHasARow) {
  std::set<std::string> rows;
  for (const FormatCase& c : kFormats) rows.insert(c.extension);
  for (const std::string& extension : ReadableExtensions())
    EXPECT_TRUE(rows.count(extension)) << "." << extension << " has no row in kFormats";
}

TEST(LoadLimits, TheMemoryLimitIsReadAsPeopleWriteIt) {
  const struct {
    const char* text;
    std::optional<unsigned long long> bytes;
  } cases[] = {
      {"4G", 4ULL << 30},          {"512M", 512ULL << 20},
      {"512MiB", 512ULL << 20},    {"1.5g", 3ULL << 29},
      {"64k", 64ULL << 10},        {"2TB", 2ULL << 40},
      {"1000000", 1000000},        {"0", 0},
      {"", std::nullopt},          {"G", std::nullopt},
      {"-1G", std::nullopt},       {"4X", std::nullopt},
      {"4 G", std::nullopt},       {"lots", std::nullopt},
      {"99999999T", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMemoryLimit(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(LoadLimits, TheEnvironmentSetsTheDefaultLimitAndAMistypedOneIsSaid) {
  {
    const testing::ScopedEnv unset("ORVANE_MEMORY_LIMIT", std::nullopt);
    EXPECT_GT(MemoryLimitFromEnvironment(), 0ULL) << "half the machine's memory";
  }
  {
    const testing::ScopedEnv set("ORVANE_MEMORY_LIMIT", "3M");
    EXPECT_EQ(MemoryLimitFromEnvironment(), 3ULL << 20);
  }
  const testing::ScopedEnv mistyped("ORVANE_MEMORY_LIMIT", "3 gigs");
  EXPECT_THROW_TEXT(MemoryLimitFromEnvironment(), core::GraphicError,
                    msg::BadMemoryLimit("3 gigs"));
  // A load that sets no limit of its own goes by the environment's, and says it is mistyped.
  const std::string path = ::testing::TempDir() + "/limits-env.png";
  testing::WriteFile(path, Png(4, 4));
  EXPECT_THROW_TEXT(LoadPicture(path), core::GraphicError, msg::BadMemoryLimit("3 gigs"));
}

}  // namespace
}  // namespace orvane::io
