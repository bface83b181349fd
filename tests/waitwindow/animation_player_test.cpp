// The AVI reader on the committed busy clip and on broken variants of it, and the animation
// control's playback.
#include "waitwindow/animation_player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>

#include "event_pump.h"

namespace orvane::waitwindow {
namespace {

using namespace std::chrono_literals;
using orvane::testing::PumpFor;
using orvane::testing::PumpUntil;

// Parses the committed clip with ParseAvi, first intact and then damaged in memory, and plays it
// in real time through AnimationPlayer. Each parser test reads the file afresh, so an edit to its
// bytes never reaches another test. The helpers below find a chunk by its four-letter name and
// overwrite fields in place. The player tests sample currentFrame and isActive while the event
// pump runs.
QByteArray LoadingClip() {
  QFile file(QStringLiteral(ORVANE_SOURCE_DIR "/resources/loading.avi"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// Writes the low byte first, the order AVI uses: 1000 (0x3E8) becomes E8 03 00 00. A position
// outside the data fails the test but leaves only this function, with the bytes untouched, and the
// caller carries on.
void PutU32(QByteArray& data, qsizetype at, std::uint32_t value) {
  ASSERT_TRUE(at >= 0 && at + 4 <= data.size());
  for (int i = 0; i < 4; ++i) data[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Offset of the data of the first chunk named `id` (located by its name).
qsizetype ChunkData(const QByteArray& data, const char* id) {
  qsizetype at = data.indexOf(id);
  EXPECT_GE(at, 0) << id;
  return at + 8;
}

TEST(ParseAviTest, BusyClipHasTheRequiredShape) {
  QString error;
  auto clip = ParseAvi(LoadingClip(), &error);
  ASSERT_TRUE(clip) << error.toStdString();
  EXPECT_EQ(clip->width, 48);
  EXPECT_EQ(clip->height, 48);
  EXPECT_EQ(clip->micro_sec_per_frame, 100000u);
  EXPECT_EQ(clip->stream_types, (std::vector<QByteArray>{"vids", "txts"}));
  ASSERT_EQ(clip->frames.size(), 8u);
  // Equal pictures collapse in the set, so its size counts the different ones. Rows of 48 bytes
  // need no padding, so only pixels are compared.
  std::set<QByteArray> distinct;
  for (const QImage& frame : clip->frames) {
    EXPECT_EQ(frame.format(), QImage::Format_Indexed8);
    EXPECT_EQ(frame.size(), QSize(48, 48));
    EXPECT_EQ(frame.colorCount(), 256);
    distinct.insert(
        QByteArray(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes()));
  }
  EXPECT_EQ(distinct.size(), 8u) << "every frame should show a different step";
  // The corners are the window's face colour, so the clip blends in drawn either way.
  EXPECT_EQ(clip->frames[0].pixel(0, 0), qRgb(240, 240, 240));
}

TEST(ParseAviTest, RowsAreStoredBottomUp) {
  QByteArray data = LoadingClip();
  const qsizetype frame = ChunkData(data, "00db");
  data[frame] = char(255);  // first stored row, first pixel
  auto clip = ParseAvi(data);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames[0].pixelIndex(0, 47), 255);
  EXPECT_NE(clip->frames[0].pixelIndex(0, 0), 255);
}

TEST(ParseAviTest, EveryTruncationIsRejectedExceptDroppingTheIndex) {
  const QByteArray full = LoadingClip();
  const qsizetype idx1 = full.indexOf("idx1");
  ASSERT_GT(idx1, 0);
  for (qsizetype length = 0; length < full.size(); ++length) {
    // In a cut of 100 bytes the size at offset 4 becomes 92, as it leaves out the first 8 bytes; a
    // cut shorter than 8 cannot hold the field.
    QByteArray cut = full.left(length);
    // Keep the outer size honest so the parser has to find the damage further in.
    if (length >= 8) PutU32(cut, 4, std::uint32_t(length - 8));
    auto clip = ParseAvi(cut);
    if (length == idx1) {
      // Without an index the frames are found by walking the movie list.
      ASSERT_TRUE(clip);
      EXPECT_EQ(clip->frames.size(), 8u);
    } else {
      ASSERT_FALSE(clip) << "accepted a clip cut at " << length;
    }
  }
}

struct Damage {
  const char* name;
  std::function<void(QByteArray&)> apply;
  friend void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }
};

class BrokenClipTest : public ::testing::TestWithParam<Damage> {};

TEST_P(BrokenClipTest, IsRejectedWithAReason) {
  QByteArray data = LoadingClip();
  GetParam().apply(data);
  QString error;
  EXPECT_FALSE(ParseAvi(data, &error));
  EXPECT_FALSE(error.isEmpty());
}

// BITMAPINFOHEADER fields, counted from the start of the video 'strf' data.
constexpr qsizetype kBiWidth = 4, kBiHeight = 8, kBiBitCount = 14, kBiCompression = 16,
                    kBiClrUsed = 32;

// Each edit keeps the clip's length; only field values change. For WiderThanItsFrameData, 64 x 48
// pixels need 3072 bytes where a stored frame has 48 x 48 = 2304.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenClipTest,
    ::testing::Values(
        Damage{"NotAvi", [](QByteArray& d) { d.replace(8, 4, "WAVE"); }},
        Damage{"TwentyFourBit", [](QByteArray& d) { d[ChunkData(d, "strf") + kBiBitCount] = 24; }},
        Damage{"Compressed",
               [](QByteArray& d) { d.replace(ChunkData(d, "strf") + kBiCompression, 4, "MJPG"); }},
        Damage{"HugeWidth",
               [](QByteArray& d) { PutU32(d, ChunkData(d, "strf") + kBiWidth, 0x7FFFFFFF); }},
        Damage{"ZeroHeight", [](QByteArray& d) { PutU32(d, ChunkData(d, "strf") + kBiHeight, 0); }},
        Damage{"WiderThanItsFrameData",
               [](QByteArray& d) { PutU32(d, ChunkData(d, "strf") + kBiWidth, 64); }},
        Damage{"PaletteTooLong",
               [](QByteArray& d) { PutU32(d, ChunkData(d, "strf") + kBiClrUsed, 1000); }},
        Damage{"HeaderListRunsPastEnd",
               [](QByteArray& d) { PutU32(d, d.indexOf("hdrl") - 4, 0xFFFFFFF0); }},
        Damage{"IndexPointsOutside",
               [](QByteArray& d) {
                 // The frames in the movie list carry the same name, so the search starts at the
                 // index.
                 qsizetype entry = d.indexOf("00db", d.indexOf("idx1"));
                 // An index entry is name, flags, offset and size, four bytes each, so the offset
                 // is at 8.
                 PutU32(d, entry + 8, 0xFFFFFF00);
               }},
        Damage{"NoVideoStream", [](QByteArray& d) { d.replace(d.indexOf("vids"), 4, "auds"); }},
        Damage{"NoFrameRate",
               [](QByteArray& d) {
                 // Frame timing is stored in two places; both go to zero so that neither can
                 // supply a rate.
                 PutU32(d, ChunkData(d, "avih"), 0);    // microseconds per frame
                 PutU32(d, d.indexOf("vids") + 24, 0);  // the stream's own rate
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationPlayerTest, FindsItsClipByNameWithoutRegardToCase) {
  AnimationPlayer player;
  EXPECT_TRUE(player.setResourceName(QStringLiteral("Loading")));
  EXPECT_EQ(player.frameCount(), 8);
  EXPECT_TRUE(player.setResourceName(QStringLiteral("loading")));
  // A failed lookup also drops the clip opened before it, so the play below, with a range that
  // clip had, starts nothing.
  EXPECT_FALSE(player.setResourceName(QStringLiteral("Saving")));
  EXPECT_FALSE(player.isOpen());
  player.play(1, 8, 0);
  EXPECT_FALSE(player.isActive());
}

TEST(AnimationPlayerTest, PlaysTheRangeTheGivenNumberOfTimesAtTheClipRate) {
  AnimationPlayer player;
  ASSERT_TRUE(player.setResourceName(QStringLiteral("LOADING")));
  std::vector<int> shown;
  // Frames count from 1 and both ends are played: 3 to 5 twice shows six frames.
  player.play(3, 5, 2);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Polls see the same frame many times, so only changes are kept. Neighbours differ even at
        // the repeat, where 5 is followed by 3.
        if (shown.empty() || shown.back() != player.currentFrame())
          shown.push_back(player.currentFrame());
        return !player.isActive();
      },
      30s));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 3, 4, 5}));
  EXPECT_GE(took, 500ms);  // five steps of 100 ms
  EXPECT_EQ(player.currentFrame(), 5);
}

TEST(AnimationPlayerTest, EndlessPlayWrapsUntilStopped) {
  AnimationPlayer player;
  ASSERT_TRUE(player.setResourceName(QStringLiteral("Loading")));
  // A repeat count of 0 means no end.
  player.play(1, player.frameCount(), 0);
  bool wrapped = false;
  int last = player.currentFrame();
  ASSERT_TRUE(PumpUntil(
      [&] {
        // The number only falls when playback starts over, so a wrap is noticed even if polling
        // skips frames.
        wrapped = wrapped || player.currentFrame() < last;
        last = player.currentFrame();
        return wrapped;
      },
      30s));
  EXPECT_TRUE(player.isActive());
  player.stop();
  const int stopped_at = player.currentFrame();
  // Three frame periods, long enough for a timer left running to move the picture.
  PumpFor(300ms);
  EXPECT_FALSE(player.isActive());
  EXPECT_EQ(player.currentFrame(), stopped_at);
}

}  // namespace
}  // namespace orvane::waitwindow
