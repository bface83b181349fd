// AVI parsing and playback. Every offset is checked against the end of the chunk that holds
// it before anything is read, and all arithmetic on sizes from the file is done in 64 bits.
#include "avi_player.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <cstring>

namespace orvane::platform {
namespace {

// Largest width and height accepted, in pixels; together with the cap on frames this bounds what a
// clip's headers can make the parser allocate.
constexpr std::uint32_t kMaxSide = 4096;
constexpr std::uint32_t kMaxFrames = 100000;

// Packs four characters with the first in the lowest byte, the same order in which Reader::U32
// assembles file bytes, so the two compare directly. The array reference of length 5 makes the
// compiler reject a literal that isn't exactly four characters.
std::uint32_t Fourcc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// A byte range of the file: [Begin, End).
struct Span {
  // Begin must not exceed End: Size() is an unsigned subtraction and would wrap to a huge value.
  std::uint64_t Begin = 0;
  std::uint64_t End = 0;
  std::uint64_t Size() const { return End - Begin; }
};

struct Chunk {
  std::uint32_t Id = 0;
  std::uint32_t ListType = 0;  // for RIFF/LIST chunks
  Span Data;                   // after the header (and after the list type for lists)
  std::uint64_t Next = 0;      // where the following chunk starts (padded to even)
};

// Little-endian access to the file's bytes. The reads that take a Span fail instead of crossing
// its end, so a field can't be read out of a neighbouring chunk. It only views the data, which
// must outlive it.
class Reader {
 public:
  explicit Reader(QByteArrayView data) : FData(data) {}

  std::uint64_t Size() const { return static_cast<std::uint64_t>(FData.size()); }

  bool U32(std::uint64_t at, const Span& within, std::uint32_t& out) const {
    // The test for at > End comes before the subtraction, which would otherwise wrap and let the
    // read through. On failure `out` is left untouched.
    if (at < within.Begin || at > within.End || within.End - at < 4) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(FData.data()) + at;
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
    if (at < within.Begin || at > within.End || within.End - at < 2) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(FData.data()) + at;
    out = std::uint16_t(p[0] | p[1] << 8);
    return true;
  }

  // The chunk starting at `at`, which must lie wholly within `within`.
  bool ChunkAt(std::uint64_t at, const Span& within, Chunk& out) const {
    std::uint32_t size;
    if (!U32(at, within, out.Id) || !U32(at + 4, within, size)) return false;
    // Summed in 64 bits, so a size near 4 GB can't wrap round to a small end that would pass the
    // next test.
    std::uint64_t end = at + 8 + size;
    if (end > within.End) return false;
    out.Data = {at + 8, end};
    out.ListType = 0;
    // A list's first four data bytes are its type; they are read within the chunk's own data, so a
    // list shorter than four bytes is refused, and Begin then moves on to the first child.
    if (out.Id == Fourcc("LIST") || out.Id == Fourcc("RIFF")) {
      if (!U32(at + 8, out.Data, out.ListType)) return false;
      out.Data.Begin += 4;
    }
    // Odd-sized chunks are followed by a pad byte: size 5 at offset 100 has data 108 to 113 and
    // Next 114. The clamp accepts a last chunk whose pad byte is absent. Next is at least 8 past
    // `at`, so loops that step by it end.
    out.Next = std::min<std::uint64_t>(end + (size & 1), within.End);
    return true;
  }

  // Does no bounds check: the caller must already have shown that the bytes it will read lie
  // within the data.
  const std::uint8_t* Bytes(std::uint64_t at) const {
    return reinterpret_cast<const std::uint8_t*>(FData.data()) + at;
  }

 private:
  QByteArrayView FData;
};

struct VideoFormat {
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows stored top-down
  QList<QRgb> palette;
};

// Turns one AVI into a clip. Run locates the top-level chunks, ReadHeaders fixes the video stream,
// size and palette, and then FramesFromIndex or FramesFromMovi passes each picture chunk to
// AddFrame. The frame steps depend on what ReadHeaders stored. Run moves the clip out, so a Parser
// serves for one call.
class Parser {
 public:
  explicit Parser(QByteArrayView data) : R(data) {}

  std::optional<AviClip> Run() {
    Chunk riff;
    Span all{0, R.Size()};
    if (!R.ChunkAt(0, all, riff)) return Reject("not a RIFF file or truncated");
    if (riff.Id != Fourcc("RIFF") || riff.ListType != Fourcc("AVI "))
      return Reject("not an AVI file");

    // The first chunk of each kind wins. They are only noted here and read after the loop, so
    // their order in the file doesn't matter.
    std::optional<Chunk> hdrl, movi, idx1;
    for (std::uint64_t at = riff.Data.Begin; at < riff.Data.End;) {
      Chunk c;
      if (!R.ChunkAt(at, riff.Data, c)) return Reject("chunk runs past the end of the file");
      if (c.Id == Fourcc("LIST") && c.ListType == Fourcc("hdrl") && !hdrl) hdrl = c;
      if (c.Id == Fourcc("LIST") && c.ListType == Fourcc("movi") && !movi) movi = c;
      if (c.Id == Fourcc("idx1") && !idx1) idx1 = c;
      at = c.Next;
    }
    if (!hdrl) return Reject("no header list");
    if (!movi) return Reject("no movie list");
    if (!ReadHeaders(hdrl->Data)) return std::nullopt;
    if (VideoStream < 0) return Reject("no video stream");

    // The index is used only if it lists at least one chunk of the chosen video stream; otherwise
    // the movie list is walked in file order. Once chosen, a bad index rejects the clip and
    // doesn't fall back to the walk.
    if (idx1 && HasVideoEntries(idx1->Data)) {
      if (!FramesFromIndex(idx1->Data, *movi)) return std::nullopt;
    } else if (!FramesFromMovi(movi->Data)) {
      return std::nullopt;
    }
    if (Clip.frames.empty()) return Reject("no frames");
    return std::move(Clip);
  }

  QString Error;

 private:
  bool Fail(const char* why) {
    // Keeps the first reason, so a caller further out can't replace it with a vaguer one.
    if (Error.isEmpty()) Error = QString::fromLatin1(why);
    return false;
  }

  std::nullopt_t Reject(const char* why) {
    Fail(why);
    return std::nullopt;
  }

  // Expects the main header first, then takes each stream list in turn, which must begin with its
  // header followed directly by its format.
  bool ReadHeaders(const Span& hdrl) {
    Chunk avih;
    if (!R.ChunkAt(hdrl.Begin, hdrl, avih) || avih.Id != Fourcc("avih") || avih.Data.Size() < 56)
      return Fail("missing or short main header");
    std::uint32_t usPerFrame = 0;
    // This result and those of the stream header reads below go unchecked because the minimum
    // sizes, 56 and 48 bytes, already cover the fields.
    R.U32(avih.Data.Begin, avih.Data, usPerFrame);

    int stream = 0;
    for (std::uint64_t at = avih.Next; at < hdrl.End;) {
      Chunk c;
      if (!R.ChunkAt(at, hdrl, c)) return Fail("header chunk runs past its list");
      at = c.Next;
      if (c.Id != Fourcc("LIST") || c.ListType != Fourcc("strl")) continue;
      Chunk strh, strf;
      if (!R.ChunkAt(c.Data.Begin, c.Data, strh) || strh.Id != Fourcc("strh") ||
          strh.Data.Size() < 48 || !R.ChunkAt(strh.Next, c.Data, strf) || strf.Id != Fourcc("strf"))
        return Fail("malformed stream header");
      std::uint32_t type = 0, scale = 0, rate = 0;
      R.U32(strh.Data.Begin, strh.Data, type);
      R.U32(strh.Data.Begin + 20, strh.Data, scale);
      R.U32(strh.Data.Begin + 24, strh.Data, rate);
      Clip.stream_types.push_back(
          QByteArray(reinterpret_cast<const char*>(R.Bytes(strh.Data.Begin)), 4));
      // Only the first video stream has its format read and is played; one in an unsupported
      // format rejects the whole clip, even if another video stream follows.
      if (type == Fourcc("vids") && VideoStream < 0) {
        if (!ReadVideoFormat(strf.Data)) return false;
        VideoStream = stream;
        // The main header's frame time takes precedence. Failing that, it is scale / rate seconds:
        // scale 1 and rate 10 give 100000 microseconds.
        if (usPerFrame == 0 && rate != 0)
          usPerFrame = static_cast<std::uint32_t>(std::uint64_t(scale) * 1000000 / rate);
      }
      // Counts stream lists of every type, since the number in a movie chunk's id is the stream's
      // position among all of them.
      ++stream;
    }
    if (usPerFrame == 0) return Fail("no frame rate");
    Clip.micro_sec_per_frame = usPerFrame;
    return true;
  }

  bool ReadVideoFormat(const Span& strf) {
    std::uint32_t biSize = 0, compression = 0, clrUsed = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t bitCount = 0;
    if (!R.U32(strf.Begin, strf, biSize) || biSize < 40 || biSize > strf.Size())
      return Fail("short bitmap header");
    R.I32(strf.Begin + 4, strf, width);
    R.I32(strf.Begin + 8, strf, height);
    R.U16(strf.Begin + 14, strf, bitCount);
    R.U32(strf.Begin + 16, strf, compression);
    R.U32(strf.Begin + 32, strf, clrUsed);
    if (bitCount != 8 || compression != 0) return Fail("not an uncompressed 8-bit clip");
    // Negated as unsigned because the most negative height has no positive signed counterpart; it
    // becomes 2147483648 here and fails the size limit.
    std::uint32_t absHeight = height < 0 ? 0u - std::uint32_t(height) : std::uint32_t(height);
    if (width <= 0 || std::uint32_t(width) > kMaxSide || absHeight == 0 || absHeight > kMaxSide)
      return Fail("unsupported frame size");
    // Zero means the full palette for the bit depth, 256 entries at 8 bits.
    if (clrUsed == 0) clrUsed = 256;
    if (clrUsed > 256) return Fail("too many palette entries");
    std::uint64_t pal = strf.Begin + biSize;
    // The subtraction can't wrap, as biSize was checked against the chunk's size above.
    if (strf.End - pal < std::uint64_t(clrUsed) * 4) return Fail("palette runs past its chunk");
    Video.width = width;
    Video.height = height;
    // All 256 entries exist even when the file supplies fewer, so any pixel byte is a valid index;
    // those the file leaves out show as black.
    Video.palette.fill(qRgb(0, 0, 0), 256);
    for (std::uint32_t i = 0; i < clrUsed; ++i) {
      const std::uint8_t* q = R.Bytes(pal + 4 * i);  // RGBQUAD: blue, green, red, reserved
      Video.palette[i] = qRgb(q[2], q[1], q[0]);
    }
    Clip.width = width;
    Clip.height = int(absHeight);
    return true;
  }

  // Matches two decimal digits of the stream number followed by "db" or "dc"; for stream 1 that is
  // "01db" or "01dc". The first character sits in the low byte, hence the shifts.
  bool IsVideoChunk(std::uint32_t id) const {
    char digits[2] = {char('0' + VideoStream / 10), char('0' + VideoStream % 10)};
    return (id & 0xFF) == std::uint8_t(digits[0]) &&
           ((id >> 8) & 0xFF) == std::uint8_t(digits[1]) &&
           ((id >> 16) == (Fourcc("00db") >> 16) || (id >> 16) == (Fourcc("00dc") >> 16));
  }

  bool HasVideoEntries(const Span& idx1) {
    // Entries are 16 bytes each; a shorter remainder at the end is ignored.
    for (std::uint64_t at = idx1.Begin; idx1.End - at >= 16; at += 16) {
      std::uint32_t id = 0;
      R.U32(at, idx1, id);
      if (IsVideoChunk(id)) return true;
    }
    return false;
  }

  // idx1 offsets count either from the 'movi' list type or from the start of the file; the
  // first video entry tells which.
  bool FramesFromIndex(const Span& idx1, const Chunk& movi) {
    // ChunkAt moved Begin past the list type, so this steps back onto it. An offset of 4 from here
    // lands on the first chunk in the list.
    const std::uint64_t moviType = movi.Data.Begin - 4;
    std::optional<std::uint64_t> base;
    for (std::uint64_t at = idx1.Begin; idx1.End - at >= 16; at += 16) {
      std::uint32_t id = 0, offset = 0, size = 0;
      R.U32(at, idx1, id);
      R.U32(at + 8, idx1, offset);
      R.U32(at + 12, idx1, size);
      if (!IsVideoChunk(id)) continue;
      if (!base) {
        // A candidate is accepted only if the id found at that position, inside the movie data,
        // equals the entry's id. The base then holds for all later entries.
        for (std::uint64_t candidate : {moviType, std::uint64_t(0)}) {
          std::uint32_t found = 0;
          if (R.U32(candidate + offset, movi.Data, found) && found == id) {
            base = candidate;
            break;
          }
        }
        if (!base) return Fail("index does not point at the movie data");
      }
      Chunk c;
      // Id and size must both agree with the index, so a stale or damaged index fails here instead
      // of yielding wrong pictures.
      if (!R.ChunkAt(*base + offset, movi.Data, c) || c.Id != id || c.Data.Size() != size)
        return Fail("index entry does not match its chunk");
      if (!AddFrame(c.Data)) return false;
    }
    return true;
  }

  bool FramesFromMovi(const Span& list) {
    for (std::uint64_t at = list.Begin; at < list.End;) {
      Chunk c;
      if (!R.ChunkAt(at, list, c)) return Fail("movie chunk runs past its list");
      at = c.Next;
      if (c.Id == Fourcc("LIST")) {
        // Video chunks may be grouped in "rec " lists, which are walked recursively in place to
        // keep the frames in file order. Other lists are skipped.
        if (c.ListType == Fourcc("rec ") && !FramesFromMovi(c.Data)) return false;
      } else if (IsVideoChunk(c.Id) && !AddFrame(c.Data)) {
        return false;
      }
    }
    return true;
  }

  bool AddFrame(const Span& data) {
    if (Clip.frames.size() >= kMaxFrames) return Fail("too many frames");
    // An empty chunk repeats the previous picture.
    if (data.Size() == 0) {
      // The repeat is stored as a frame of its own, so it keeps its time slot and counts towards
      // the limit. QImage shares pixel data between copies, so it costs little memory.
      if (Clip.frames.empty()) return Fail("first frame is empty");
      Clip.frames.push_back(Clip.frames.back());
      return true;
    }
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
    const std::uint64_t stride = (std::uint64_t(Video.width) + 3) & ~std::uint64_t(3);
    const int height = Clip.height;
    if (data.Size() < stride * std::uint64_t(height)) return Fail("frame data too short");
    QImage frame(Video.width, height, QImage::Format_Indexed8);
    if (frame.isNull()) return Fail("out of memory");
    frame.setColorTable(Video.palette);
    for (int y = 0; y < height; ++y) {
      // A positive height means the bottom row comes first: with height 3, screen row 0 is read
      // from stored row 2. Only the width is copied, as the file's padding needn't match QImage's.
      int stored = Video.height > 0 ? height - 1 - y : y;
      std::memcpy(frame.scanLine(y), R.Bytes(data.Begin + stride * std::uint64_t(stored)),
                  std::size_t(Video.width));
    }
    Clip.frames.push_back(std::move(frame));
    return true;
  }

  Reader R;
  AviClip Clip;
  VideoFormat Video;
  int VideoStream = -1;
};

}  // namespace

// The clip holds its own copies of pixels and palette, so `data` may go away after the call.
// `error` may be null and is written only on failure.
std::optional<AviClip> ParseAvi(QByteArrayView data, QString* error) {
  Parser parser(data);
  auto clip = parser.Run();
  if (!clip && error) *error = parser.Error;
  return clip;
}

TAnimate::TAnimate(QWidget* parent) : QWidget(parent) {
  connect(&FTimer, &QTimer::timeout, this, &TAnimate::AnimateTimer);
}

bool TAnimate::SetResName(const QString& name) {
  FResName = name;
  // The directory is searched rather than opening a path built from the name, because Qt resource
  // paths are case-sensitive and the name may differ in case.
  QDirIterator it(QStringLiteral(":/AVI"), QDir::Files);
  while (it.hasNext()) {
    QString path = it.next();
    if (it.fileName().compare(name, Qt::CaseInsensitive) != 0) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) break;
    return Open(file.readAll());
  }
  // Reached when the name isn't found or its file can't be opened; empty data fails to parse,
  // which drops the previous clip and blanks the widget.
  Open({});
  return false;
}

bool TAnimate::Open(QByteArrayView data) {
  // Stops the timer first, so no tick from the old clip's playback runs against the new one. A
  // failed parse leaves an empty clip.
  Stop();
  auto clip = ParseAvi(data);
  FClip = clip ? std::move(*clip) : AviClip{};
  // Frame numbers start at 1; 0 stands for no frame.
  FCurrent = IsOpen() ? 1 : 0;
  // Rounds to the nearest millisecond, 66667 microseconds becoming 67. The minimum of 1 keeps very
  // short frame times from giving a zero interval, which would fire continuously.
  if (IsOpen()) FTimer.setInterval(std::max(1, int((FClip.micro_sec_per_frame + 500) / 1000)));
  Show(FCurrent);
  return IsOpen();
}

void TAnimate::Play(int fromFrame, int toFrame, int count) {
  if (!IsOpen()) return;
  // FrameCount() must be at least 1 for this clamp to be valid, hence the check above. An end
  // before the start is raised to the start, giving a single frame.
  FFrom = std::clamp(fromFrame, 1, FrameCount());
  FTo = std::clamp(toFrame, FFrom, FrameCount());
  // Counts the passes left after the current one; -1 means repeat until stopped.
  FRemaining = count <= 0 ? -1 : count - 1;
  Show(FFrom);
  FTimer.start();
}

void TAnimate::Stop() { FTimer.stop(); }

void TAnimate::SetTransparent(bool transparent) {
  FTransparent = transparent;
  Show(FCurrent);
}

// Advances one frame per tick. Play(1, 3, 2) shows 1 2 3 1 2 3: FRemaining starts at 1, drops to 0
// at the first wrap, and the tick after the second 3 stops the timer, leaving frame 3 on view.
void TAnimate::AnimateTimer() {
  if (FCurrent < FTo) {
    Show(FCurrent + 1);
    return;
  }
  if (FRemaining == 0) {
    Stop();
    return;
  }
  if (FRemaining > 0) --FRemaining;
  Show(FFrom);
}

// Rebuilds FShown from the stored clip each time, so SetTransparent can call it with the current
// frame to apply or undo transparency.
void TAnimate::Show(int frame) {
  FCurrent = frame;
  if (frame < 1 || frame > FrameCount()) {
    FShown = QImage();
  } else {
    FShown = FClip.frames[std::size_t(frame - 1)];
    if (FTransparent) {
      // The transparent colour is the palette index of the first frame's top-left pixel, used for
      // every frame. Other indexes stay opaque, even with the same RGB value. Changing the table
      // detaches FShown, so the stored frames keep their colours.
      const QImage& first = FClip.frames.front();
      QList<QRgb> colors = FShown.colorTable();
      colors[first.pixelIndex(0, 0)] = qRgba(0, 0, 0, 0);
      FShown.setColorTable(colors);
    }
  }
  update();
}

void TAnimate::paintEvent(QPaintEvent*) {
  if (FShown.isNull()) return;
  QPainter painter(this);
  // Centres the picture; in a smaller widget the offsets go negative and both sides are cropped,
  // for example -20 for a width of 140 in 100.
  painter.drawImage((width() - FShown.width()) / 2, (height() - FShown.height()) / 2, FShown);
}

}  // namespace orvane::platform
