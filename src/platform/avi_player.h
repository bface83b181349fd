// A small player for uncompressed 8-bit palette AVI clips, the kind of busy animations a
// program carries among its own resources.
//
// ParseAvi reads the RIFF structure (hdrl with avih and one strl per stream, movi, and idx1
// when present), takes the first video stream, and decodes its 'db'/'dc' chunks as
// bottom-up (or, with a negative height, top-down) rows of palette indexes. Anything it does
// not understand or that does not fit inside the data is refused. TAnimate shows such a clip
// and plays a range of its frames at the clip's own rate.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::platform {

struct AviClip {
  int width = 0;
  int height = 0;
  std::uint32_t micro_sec_per_frame = 0;
  // FourCC stream types in stream order, e.g. "vids", "txts".
  std::vector<QByteArray> stream_types;
  // Every frame of the video stream, Format_Indexed8 with the clip's palette.
  std::vector<QImage> frames;
};

// Decodes a clip; nullopt (and a reason in `error`, if given) for malformed or unsupported data.
std::optional<AviClip> ParseAvi(QByteArrayView data, QString* error = nullptr);

// The animation control. Frames are numbered from 1 to FrameCount(). With Transparent on (the
// default), the palette colour of the first frame's top-left pixel shows the parent through.
class TAnimate : public QWidget {
 public:
  explicit TAnimate(QWidget* parent = nullptr);

  // Loads the clip named `name` (compared without regard to case) from the program's
  // resources under ":/AVI". False, leaving no clip open, when there is none or it is malformed.
  bool SetResName(const QString& name);
  QString ResName() const { return FResName; }

  // Loads a clip from memory; false (no clip open) when it is malformed.
  bool Open(QByteArrayView data);
  bool IsOpen() const { return !FClip.frames.empty(); }

  // Plays frames fromFrame..toFrame (clamped to the clip) `count` times, or without end when
  // count is 0. Does nothing without a clip.
  void Play(int fromFrame, int toFrame, int count);
  // Stops on the frame being shown.
  void Stop();

  bool Active() const { return FTimer.isActive(); }
  int FrameCount() const { return static_cast<int>(FClip.frames.size()); }
  int CurrentFrame() const { return FCurrent; }

  void SetTransparent(bool transparent);
  bool Transparent() const { return FTransparent; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void AnimateTimer();
  void Show(int frame);

  AviClip FClip;
  QString FResName;
  bool FTransparent = true;
  QTimer FTimer;
  int FCurrent = 0;
  int FFrom = 1;
  int FTo = 1;
  int FRemaining = 0;  // plays still to finish after the current one; -1 for endless
  QImage FShown;
};

}  // namespace orvane::platform
