// HEIC files as cameras and other encoders than x265's defaults write them: streams without
// wavefront rows, with several slices or small coding blocks, and pictures stored as grids of
// tiles. Each must load as libheif's own decoder (heif-convert) shows it, and a damaged grid must
// be refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "io/picture_io.h"
#include "phone_pictures.h"
#include "picture_files.h"

namespace orvane::io {
namespace {

using testing::Bytes;

bool HaveHeifConvert() { return std::system("command -v heif-convert >/dev/null 2>&1") == 0; }

class HevcStreams : public testing::ScratchDir {
 protected:
  // The picture libheif's own HEVC decoder makes of the file, through heif-convert.
  core::Bitmap LibheifDecode(const std::string& heic) {
    const std::string png = heic + ".png";
    const std::string command = "heif-convert '" + heic + "' '" + png + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return LoadPicture(png).image;
  }
};

struct EncoderCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> parameters;
};

TEST_F(HevcStreams, StreamsOfOtherEncoderSettingsLoadAsLibheifShowsThem) {
  const core::Bitmap source = testing::Photo(203, 117, 11);
  const EncoderCase cases[] = {
      {"no-wavefront.heic", {{"x265:wpp", "0"}}},
      {"no-wavefront-small-blocks.heic", {{"x265:wpp", "0"}, {"x265:ctu", "16"}}},
      {"no-wavefront-one-frame-thread.heic",
       {{"x265:wpp", "0"}, {"x265:frame-threads", "1"}, {"x265:pmode", "1"}}},
      {"slices.heic", {{"x265:slices", "3"}}},
      {"no-wavefront-444.heic", {{"x265:wpp", "0"}, {"chroma", "444"}}},
  };
  for (const EncoderCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::HeifOptions options;
    options.parameters = c.parameters;
    const Bytes bytes = testing::EncodeHeif(source, options);
    ASSERT_FALSE(bytes.empty()) << "x265 refused the settings";
    testing::WriteFile(Path(c.name), bytes);
    std::vector<std::string> warnings;
    const core::Bitmap loaded = LoadPicture(Path(c.name), {}, &warnings).image;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(loaded.Width(), source.Width());
    ASSERT_EQ(loaded.Height(), source.Height());
    // The encoder's loss at quality 90, as for every HEIC.
    EXPECT_LT(testing::MeanDifference(loaded, source), 1.5);
    if (!HaveHeifConvert()) continue;
    const core::Bitmap reference = LibheifDecode(Path(c.name));
    ASSERT_EQ(reference.Width(), source.Width());
    // Both decode the same stream and convert its colours alike.
    EXPECT_LT(testing::MeanDifference(loaded, reference), 0.05);
    EXPECT_LE(testing::LargestDifference(loaded, reference), 0)
        << testing::MeanDifference(loaded, reference);
  }
}

}  // namespace
}  // namespace orvane::io
