// AVI parsing and playback. Every offset is checked against the end of the chunk that holds
// it before anything is read, and all arithmetic on sizes from the file is done in 64 bits.
#include "animation_player.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <cstring>

namespace orvane::waitwindow {
namespace {

// Decodes an AVI held in memory into indexed images and plays a range of them on a timer. Parser
// finds the chunks through Reader, whose integer reads are tied to a Span, and takes the headers
// before the frames, because frame decoding needs the stream number, size and palette. The player
// owns the decoded clip. Loading, playing, timer ticks and transparency changes go through
// showFrame(), which prepares the picture that painting draws.
constexpr std::uint32_t kMaxSide = 4096;
// At 4096 a side an 8-bit frame takes at most 16 MiB, and this count fits the int that
// frameCount() returns.
constexpr std::uint32_t kMaxFrames = 100000;

// Puts the first letter in the lowest byte, as U32() does with file bytes, so ids compare as plain
// integers.
std::uint32_t Fourcc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// A byte range of the file: [begin, end).
struct Span {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // Unsigned, so begin must not pass end. ChunkAt() keeps to that for lists by reading the type
  // before it moves begin.
  std::uint64_t Size() const { return end - begin; }
};

struct Chunk {
  std::uint32_t id = 0;
  std::uint32_t list_type = 0;  // for RIFF/LIST chunks
  Span body;                    // after the header (and after the list type for lists)
  std::uint64_t next = 0;       // where the following chunk starts (padded to even)
};

class Reader {
 public:
  explicit Reader(QByteArrayView data) : data_(data) {}

  std::uint64_t Size() const { return static_cast<std::uint64_t>(data_.size()); }

  // Assembles the value byte by byte, so host byte order and alignment do not matter. The first
  // two tests keep the subtraction in the third from wrapping, and a refused read leaves `out`
  // untouched.
  bool U32(std::uint64_t at, const Span& within, std::uint32_t& out) const {
    if (at < within.begin || at > within.end || within.end - at < 4) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(data_.data()) + at;
    out = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
          std::uint32_t(p[3]) << 24;
    return true;
  }

  bool I32(std::uint64_t at, const Span& within, std::int32_t& out) const {
    std::uint32_t u;
    if (!U32(at, within, u)) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }

  bool U16(std::uint64_t at, const Span& within, std::uint16_t& out) const {
    if (at < within.begin || at > within.end || within.end - at < 2) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(data_.data()) + at;
    out = std::uint16_t(p[0] | p[1] << 8);
    return true;
  }

  // The chunk starting at `at`, which must lie wholly within `within`.
  bool ChunkAt(std::uint64_t at, const Span& within, Chunk& out) const {
    std::uint32_t size;
    if (!U32(at, within, out.id) || !U32(at + 4, within, size)) return false;
    // In 64 bits a size near 4 GiB cannot wrap round to a small end and pass the next test.
    std::uint64_t end = at + 8 + size;
    if (end > within.end) return false;
    out.body = {at + 8, end};
    out.list_type = 0;
    if (out.id == Fourcc("LIST") || out.id == Fourcc("RIFF")) {
      if (!U32(at + 8, out.body, out.list_type)) return false;
      out.body.begin += 4;
    }
    // A body of 5 bytes in a chunk at 0 ends at 13, and the next chunk starts at 14. The minimum
    // accepts a last odd chunk without its padding byte. The result is at least at + 8, so loops
    // that step by it come to an end.
    out.next = std::min<std::uint64_t>(end + (size & 1), within.end);
    return true;
  }

  const std::uint8_t* Bytes(std::uint64_t at) const {
    return reinterpret_cast<const std::uint8_t*>(data_.data()) + at;
  }

 private:
  QByteArrayView data_;
};

struct VideoFormat {
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored top-down
  QList<QRgb> palette;
};

// State of a single parse. ReadHeaders() sets the video stream, format and clip size that
// IsVideoChunk() and AddFrame() rely on, and a successful Run() moves the clip out, so a parser
// serves for one run.
class Parser {
 public:
  explicit Parser(QByteArrayView data) : reader_(data) {}

  std::optional<AviClip> Run() {
    Chunk riff;
    Span all{0, reader_.Size()};
    if (!reader_.ChunkAt(0, all, riff)) return Reject("not a RIFF file or truncated");
    if (riff.id != Fourcc("RIFF") || riff.list_type != Fourcc("AVI "))
      return Reject("not an AVI file");

    std::optional<Chunk> hdrl, movi, idx1;
    // Gathers the parts before using them, so their order in the file does not matter. The first
    // of each kind counts; repeats and unknown chunks are skipped.
    for (std::uint64_t at = riff.body.begin; at < riff.body.end;) {
      Chunk c;
      if (!reader_.ChunkAt(at, riff.body, c)) return Reject("chunk runs past the end of the file");
      if (c.id == Fourcc("LIST") && c.list_type == Fourcc("hdrl") && !hdrl) hdrl = c;
      if (c.id == Fourcc("LIST") && c.list_type == Fourcc("movi") && !movi) movi = c;
      if (c.id == Fourcc("idx1") && !idx1) idx1 = c;
      at = c.next;
    }
    if (!hdrl) return Reject("no header list");
    if (!movi) return Reject("no movie list");
    if (!ReadHeaders(hdrl->body)) return std::nullopt;
    if (video_stream_ < 0) return Reject("no video stream");

    // An index with no entry for the video stream counts as absent, and the movie list is walked
    // instead. One that has such entries but is faulty refuses the clip, without falling back.
    if (idx1 && HasVideoEntries(idx1->body)) {
      if (!FramesFromIndex(idx1->body, *movi)) return std::nullopt;
    } else if (!FramesFromMovi(movi->body)) {
      return std::nullopt;
    }
    if (clip_.frames.empty()) return Reject("no frames");
    // clip_ is a member, so without the move the caller would get a copy.
    return std::move(clip_);
  }

  // Why Run refused the data: the first failure met, empty after a success.
  const QString& Error() const { return error_; }

 private:
  bool Fail(const char* why) {
    if (error_.isEmpty()) error_ = QString::fromLatin1(why);
    return false;
  }

  std::nullopt_t Reject(const char* why) {
    Fail(why);
    return std::nullopt;
  }

  // Wants avih first, and in a strl list strh directly followed by strf. The minimum sizes of 56
  // and 48 bytes cover the fixed offsets, which is why those reads ignore their results.
  bool ReadHeaders(const Span& hdrl) {
    Chunk avih;
    if (!reader_.ChunkAt(hdrl.begin, hdrl, avih) || avih.id != Fourcc("avih") ||
        avih.body.Size() < 56)
      return Fail("missing or short main header");
    std::uint32_t us_per_frame = 0;
    reader_.U32(avih.body.begin, avih.body, us_per_frame);

    int stream = 0;
    for (std::uint64_t at = avih.next; at < hdrl.end;) {
      Chunk c;
      if (!reader_.ChunkAt(at, hdrl, c)) return Fail("header chunk runs past its list");
      at = c.next;
      if (c.id != Fourcc("LIST") || c.list_type != Fourcc("strl")) continue;
      Chunk strh, strf;
      if (!reader_.ChunkAt(c.body.begin, c.body, strh) || strh.id != Fourcc("strh") ||
          strh.body.Size() < 48 || !reader_.ChunkAt(strh.next, c.body, strf) ||
          strf.id != Fourcc("strf"))
        return Fail("malformed stream header");
      std::uint32_t type = 0, scale = 0, rate = 0;
      reader_.U32(strh.body.begin, strh.body, type);
      reader_.U32(strh.body.begin + 20, strh.body, scale);
      reader_.U32(strh.body.begin + 24, strh.body, rate);
      clip_.stream_types.push_back(
          QByteArray(reinterpret_cast<const char*>(reader_.Bytes(strh.body.begin)), 4));
      if (type == Fourcc("vids") && video_stream_ < 0) {
        if (!ReadVideoFormat(strf.body)) return false;
        video_stream_ = stream;
        // The main header's frame time wins. When it is zero, a scale of 1 and a rate of 15 give
        // 66666 microseconds.
        if (us_per_frame == 0 && rate != 0)
          us_per_frame = static_cast<std::uint32_t>(std::uint64_t(scale) * 1000000 / rate);
      }
      // Counts strl lists of whatever type, because chunk ids carry this number: a video stream
      // listed after one audio stream is 1, and its chunks are 01db or 01dc.
      ++stream;
    }
    if (us_per_frame == 0) return Fail("no frame rate");
    clip_.micro_sec_per_frame = us_per_frame;
    return true;
  }

  bool ReadVideoFormat(const Span& strf) {
    std::uint32_t bi_size = 0, compression = 0, clr_used = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t bit_count = 0;
    // These bounds cover the unchecked reads below and keep palette_at within the chunk, so the
    // subtraction in the palette test cannot wrap.
    if (!reader_.U32(strf.begin, strf, bi_size) || bi_size < 40 || bi_size > strf.Size())
      return Fail("short bitmap header");
    reader_.I32(strf.begin + 4, strf, width);
    reader_.I32(strf.begin + 8, strf, height);
    reader_.U16(strf.begin + 14, strf, bit_count);
    reader_.U32(strf.begin + 16, strf, compression);
    reader_.U32(strf.begin + 32, strf, clr_used);
    if (bit_count != 8 || compression != 0) return Fail("not an uncompressed 8-bit clip");
    // Negated as unsigned because the lowest 32-bit value has no positive counterpart; it becomes
    // 2147483648 and fails the size limit.
    std::uint32_t abs_height = height < 0 ? 0u - std::uint32_t(height) : std::uint32_t(height);
    if (width <= 0 || std::uint32_t(width) > kMaxSide || abs_height == 0 || abs_height > kMaxSide)
      return Fail("unsupported frame size");
    if (clr_used == 0) clr_used = 256;
    if (clr_used > 256) return Fail("too many palette entries");
    std::uint64_t palette_at = strf.begin + bi_size;
    if (strf.end - palette_at < std::uint64_t(clr_used) * 4)
      return Fail("palette runs past its chunk");
    video_.width = width;
    video_.height = height;
    // Has 256 entries even when the file gives fewer, so a pixel byte is a valid index here and in
    // showFrame().
    video_.palette.fill(qRgb(0, 0, 0), 256);
    for (std::uint32_t i = 0; i < clr_used; ++i) {
      // RGBQUAD: blue, green, red, reserved.
      const std::uint8_t* q = reader_.Bytes(palette_at + 4 * i);
      video_.palette[i] = qRgb(q[2], q[1], q[0]);
    }
    clip_.width = width;
    clip_.height = int(abs_height);
    return true;
  }

  bool IsVideoChunk(std::uint32_t id) const {
    char digits[2] = {char('0' + video_stream_ / 10), char('0' + video_stream_ % 10)};
    return (id & 0xFF) == std::uint8_t(digits[0]) &&
           ((id >> 8) & 0xFF) == std::uint8_t(digits[1]) &&
           ((id >> 16) == (Fourcc("00db") >> 16) || (id >> 16) == (Fourcc("00dc") >> 16));
  }

  bool HasVideoEntries(const Span& idx1) {
    for (std::uint64_t at = idx1.begin; idx1.end - at >= 16; at += 16) {
      std::uint32_t id = 0;
      reader_.U32(at, idx1, id);
      if (IsVideoChunk(id)) return true;
    }
    return false;
  }

  // idx1 offsets count either from the 'movi' list type or from the start of the file; the
  // first video entry tells which.
  bool FramesFromIndex(const Span& idx1, const Chunk& movi) {
    // ChunkAt() moved the body past the list type, and this steps back to it. Counted from here,
    // the first chunk has offset 4.
    const std::uint64_t movi_type = movi.body.begin - 4;
    std::optional<std::uint64_t> base;
    for (std::uint64_t at = idx1.begin; idx1.end - at >= 16; at += 16) {
      std::uint32_t id = 0, offset = 0, size = 0;
      reader_.U32(at, idx1, id);
      reader_.U32(at + 8, idx1, offset);
      reader_.U32(at + 12, idx1, size);
      if (!IsVideoChunk(id)) continue;
      if (!base) {
        // A base fits when the id found there equals the entry's own. Reads are bound to the movie
        // body, so a candidate landing outside it fails.
        for (std::uint64_t candidate : {movi_type, std::uint64_t(0)}) {
          std::uint32_t found = 0;
          if (reader_.U32(candidate + offset, movi.body, found) && found == id) {
            base = candidate;
            break;
          }
        }
        if (!base) return Fail("index does not point at the movie data");
      }
      Chunk c;
      if (!reader_.ChunkAt(*base + offset, movi.body, c) || c.id != id || c.body.Size() != size)
        return Fail("index entry does not match its chunk");
      if (!AddFrame(c.body)) return false;
    }
    return true;
  }

  bool FramesFromMovi(const Span& list) {
    for (std::uint64_t at = list.begin; at < list.end;) {
      Chunk c;
      if (!reader_.ChunkAt(at, list, c)) return Fail("movie chunk runs past its list");
      at = c.next;
      // A "rec " list is walked in place, which keeps its frames in file order; other lists are
      // skipped.
      if (c.id == Fourcc("LIST")) {
        if (c.list_type == Fourcc("rec ") && !FramesFromMovi(c.body)) return false;
      } else if (IsVideoChunk(c.id) && !AddFrame(c.body)) {
        return false;
      }
    }
    return true;
  }

  bool AddFrame(const Span& data) {
    if (clip_.frames.size() >= kMaxFrames) return Fail("too many frames");
    // An empty chunk repeats the previous picture.
    if (data.Size() == 0) {
      if (clip_.frames.empty()) return Fail("first frame is empty");
      // QImage shares its pixels between copies, so a repeat costs little memory.
      clip_.frames.push_back(clip_.frames.back());
      return true;
    }
    // Stored rows are padded to four bytes: a width of 5 gives (5 + 3) & ~3 = 8.
    const std::uint64_t stride = (std::uint64_t(video_.width) + 3) & ~std::uint64_t(3);
    const int height = clip_.height;
    if (data.Size() < stride * std::uint64_t(height)) return Fail("frame data too short");
    QImage frame(video_.width, height, QImage::Format_Indexed8);
    if (frame.isNull()) return Fail("out of memory");
    frame.setColorTable(video_.palette);
    for (int y = 0; y < height; ++y) {
      // With a positive height the bottom row is stored first: of 48 rows, y = 0 takes stored row
      // 47.
      int stored = video_.height > 0 ? height - 1 - y : y;
      std::memcpy(frame.scanLine(y), reader_.Bytes(data.begin + stride * std::uint64_t(stored)),
                  std::size_t(video_.width));
    }
    clip_.frames.push_back(std::move(frame));
    return true;
  }

  Reader reader_;
  AviClip clip_;
  VideoFormat video_;
  int video_stream_ = -1;
  QString error_;
};

}  // namespace

std::optional<AviClip> ParseAvi(QByteArrayView data, QString* error) {
  Parser parser(data);
  auto clip = parser.Run();
  if (!clip && error) *error = parser.Error();
  return clip;
}

AnimationPlayer::AnimationPlayer(QWidget* parent) : QWidget(parent) {
  connect(&timer_, &QTimer::timeout, this, &AnimationPlayer::advance);
}

bool AnimationPlayer::setResourceName(const QString& name) {
  resource_name_ = name;
  QDirIterator it(QStringLiteral(":/AVI"), QDir::Files);
  while (it.hasNext()) {
    QString path = it.next();
    if (it.fileName().compare(name, Qt::CaseInsensitive) != 0) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) break;
    // Parsing copies the pixels into its own images, so the view may point into a temporary
    // buffer.
    return open(file.readAll());
  }
  // Empty data fails to parse, which stops the play and drops the previous clip.
  open({});
  return false;
}

bool AnimationPlayer::open(QByteArrayView data) {
  stop();
  auto clip = ParseAvi(data);
  clip_ = clip ? std::move(*clip) : AviClip{};
  current_ = isOpen() ? 1 : 0;
  // Rounds to the nearest millisecond, 66667 microseconds to 67, and keeps at least 1.
  if (isOpen()) timer_.setInterval(std::max(1, int((clip_.micro_sec_per_frame + 500) / 1000)));
  showFrame(current_);
  return isOpen();
}

void AnimationPlayer::play(int from_frame, int to_frame, int count) {
  if (!isOpen()) return;
  // from_ is settled first because it is the lower bound of to_: a range of 5 to 2 plays frame 5
  // alone.
  from_ = std::clamp(from_frame, 1, frameCount());
  to_ = std::clamp(to_frame, from_, frameCount());
  // Three plays leave 2 after the current one; -1 is not counted down in advance().
  remaining_ = count <= 0 ? -1 : count - 1;
  showFrame(from_);
  timer_.start();
}

void AnimationPlayer::stop() { timer_.stop(); }

void AnimationPlayer::setTransparent(bool transparent) {
  transparent_ = transparent;
  showFrame(current_);
}

// The last frame keeps its full tick before the range restarts or the play ends, and it stays on
// show at the end.
void AnimationPlayer::advance() {
  if (current_ < to_) {
    showFrame(current_ + 1);
    return;
  }
  if (remaining_ == 0) {
    stop();
    return;
  }
  if (remaining_ > 0) --remaining_;
  showFrame(from_);
}

void AnimationPlayer::showFrame(int frame) {
  current_ = frame;
  if (frame < 1 || frame > frameCount()) {
    shown_ = QImage();
  } else {
    shown_ = clip_.frames[std::size_t(frame - 1)];
    if (transparent_) {
      // The first frame's corner gives the palette index for the whole clip. Changing the table
      // detaches shown_ from the stored frame, which stays opaque, so transparency can be turned
      // off again.
      const QImage& first = clip_.frames.front();
      QList<QRgb> colors = shown_.colorTable();
      colors[first.pixelIndex(0, 0)] = qRgba(0, 0, 0, 0);
      shown_.setColorTable(colors);
    }
  }
  update();
}

void AnimationPlayer::paintEvent(QPaintEvent*) {
  if (shown_.isNull()) return;
  QPainter painter(this);
  // A clip larger than the widget gets a negative offset and is cropped on both sides.
  painter.drawImage((width() - shown_.width()) / 2, (height() - shown_.height()) / 2, shown_);
}

}  // namespace orvane::waitwindow
