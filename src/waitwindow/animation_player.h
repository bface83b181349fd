// A small player for uncompressed 8-bit palette AVI clips, the kind of busy animations a
// program carries among its own resources.
//
// ParseAvi reads the RIFF structure (hdrl with avih and one strl per stream, movi, and idx1
// when present), takes the first video stream, and decodes its 'db'/'dc' chunks as
// bottom-up (or, with a negative height, top-down) rows of palette indexes. Anything it does
// not understand or that does not fit inside the data is refused. AnimationPlayer shows such a
// clip and plays a range of its frames at the clip's own rate.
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

namespace orvane::waitwindow {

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

// The animation control: shows a clip centred in the widget and plays a range of its frames at
// the clip's own rate. Frames are numbered from 1 to frameCount(). With transparency on (the
// default), the palette colour of the first frame's top-left pixel shows the parent through.
class AnimationPlayer : public QWidget {
  Q_OBJECT

 public:
  explicit AnimationPlayer(QWidget* parent = nullptr);

  // Loads the clip named `name` (compared without regard to case) from the program's
  // resources under ":/AVI". False, leaving no clip open, when there is none or it is malformed.
  // The name is kept either way.
  bool setResourceName(const QString& name);
  QString resourceName() const { return resource_name_; }

  // Loads a clip from memory and shows its first frame; false (no clip open) when it is
  // malformed. Stops any play first.
  bool open(QByteArrayView data);
  bool isOpen() const { return !clip_.frames.empty(); }

  // Plays frames from_frame..to_frame (clamped to the clip) `count` times, or without end when
  // count is 0. Does nothing without a clip.
  void play(int from_frame, int to_frame, int count);
  // Stops on the frame being shown.
  void stop();

  bool isActive() const { return timer_.isActive(); }
  int frameCount() const { return static_cast<int>(clip_.frames.size()); }
  // The frame shown, 1 .. frameCount(); 0 without a clip.
  int currentFrame() const { return current_; }

  void setTransparent(bool transparent);
  bool isTransparent() const { return transparent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // One tick of the clip's clock: the next frame, or back to the first of the range.
  void advance();
  void showFrame(int frame);

  AviClip clip_;
  QString resource_name_;
  bool transparent_ = true;
  QTimer timer_;
  int current_ = 0;
  int from_ = 1;
  int to_ = 1;
  int remaining_ = 0;  // plays still to finish after the current one; -1 for endless
  QImage shown_;
};

}  // namespace orvane::waitwindow
