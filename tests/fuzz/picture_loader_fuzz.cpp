// Fuzz target: every picture format we read, through LoadPicture exactly as the program loads
// a file (our own JPEG, PNG, GIF and BMP readers, the HEIF, JPEG XL, WebP and TIFF readers over
// libheif, libjxl, libwebp and libtiff, Qt's for icons and for the BMP variants ours hands
// over), and the EXIF orientation and ICC profile readers behind them, fed directly. The
// input's layout is in picture_input.h.
#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "color_profile_internal.h"
#include "core/errors.h"
#include "exif_orientation_internal.h"
#include "fuzz_support.h"
#include "io/picture_io.h"
#include "picture_input.h"

namespace orvane::fuzz {
namespace {

// The loader runs with the product's limits (side, time budget, the readers' own counts), with
// one exception: pictures are allowed 2^24 pixels, 48 MiB at 24 bits, not 2^28. Under the
// sanitizers a legitimate picture costs nearly three times its size (the shadow memory, and the
// freed blocks kept in quarantine), so that the run's memory limits (scripts/fuzz:
// -malloc_limit_mb=256, -rss_limit_mb=512) are met by every honest picture and still catch any
// input that costs far more than its picture: a bomb is a failure. (At 2^26 an RLE8 BMP of
// 23328 x 2835, a 107-byte file, reached 546 MB.)
constexpr long long kMaxPixels = 1LL << 24;
// What the loader may estimate a picture to take: below what the sanitizers' limits allow, above
// what a picture of kMaxPixels is estimated to need in every format but JPEG XL, whose pictures
// the estimate then holds to under half as many pixels.
constexpr unsigned long long kMemoryLimit = 128ULL << 20;

// Qt's readers warn on stderr about much of what they are fed here, which would bury the run's
// own report and slow it down; only Qt's errors are let through.
[[maybe_unused]] const QtMessageHandler kQuietQt =
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
      if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "Qt: %s\n", qPrintable(message));
    });

// LoadPicture takes a path, so each input becomes a file: in memory (/dev/shm) where there is
// such a folder, named for this process so that runs side by side do not meet, and removed
// when the process ends.
class ScratchFiles {
 public:
  ScratchFiles() {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
  }
  ~ScratchFiles() {
    for (const std::string& path : written_) unlink(path.c_str());
  }
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  // The file holding `data`, with the given extension.
  std::string Write(const char* extension, const std::uint8_t* data, std::size_t size) {
    const std::string path = folder_ + "/orvane-fuzz-" + std::to_string(getpid()) + "." + extension;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    written_.insert(path);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(fd, data + done, size - done);
      FUZZ_CHECK(n > 0);
      done += std::size_t(n);
    }
    close(fd);
    return path;
  }

 private:
  std::string folder_;
  std::set<std::string> written_;
};

void LoadFile(const char* extension, bool auto_orient, const std::uint8_t* data, std::size_t size) {
  static ScratchFiles files;
  const std::string path = files.Write(extension, data, size);
  io::LoadOptions options;
  options.auto_orient = auto_orient;
  options.max_pixels = kMaxPixels;
  options.memory_limit = kMemoryLimit;
  std::vector<std::string> warnings;
  core::Picture picture;
  try {
    picture = io::LoadPicture(path, options, &warnings);
  } catch (const core::Error&) {
    // Refusing a file with our own error is the right answer to most inputs. Anything else
    // that escapes (std::bad_alloc, std::length_error, ...) is a fault and ends the run.
    return;
  }
  // A picture that loads is never empty and never beyond the limits the loader promises.
  FUZZ_CHECK(!picture.Empty());
  const long long width = picture.image.Width(), height = picture.image.Height();
  FUZZ_CHECK(width > 0 && height > 0);
  FUZZ_CHECK(width <= io::kMaxSourceSide && height <= io::kMaxSourceSide);
  FUZZ_CHECK(width * height <= kMaxPixels);
  // The memory estimate let it through, so the picture must be within it.
  FUZZ_CHECK(double(width) * double(height) * 3 *
                 io::PeakPerPicture(std::string(".") + extension) <=
             double(kMemoryLimit));
  for (const std::string& warning : warnings) FUZZ_CHECK(!warning.empty());
}

void ReadExif(const std::uint8_t* data, std::size_t size) {
  std::string problem;
  const io::detail::Orientation orientation = io::detail::ReadExifOrientation(data, size, problem);
  FUZZ_CHECK(int(orientation) >= 1 && int(orientation) <= 8);
  // A block that cannot be used leaves the picture as stored.
  FUZZ_CHECK(problem.empty() || orientation == io::detail::Orientation::Normal);
}

void ReadProfile(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const auto model = io::detail::PixelModel(data[0] % 4);
  std::string problem;
  const auto converter = io::detail::ColorConverter::Create(data + 1, size - 1, model, problem);
  FUZZ_CHECK(!converter || problem.empty());
  if (!converter) return;
  // Each channel runs through every level once (odd steps modulo 256), in a different order
  // per channel, so that the conversion reads the whole of every table the profile brings.
  constexpr std::size_t kPixels = 256;
  std::vector<std::uint8_t> bgr(kPixels * 3);
  if (model == io::detail::PixelModel::Cmyk || model == io::detail::PixelModel::InvertedCmyk) {
    std::vector<std::uint8_t> cmyk(kPixels * 4);
    for (std::size_t p = 0; p < kPixels; ++p)
      for (std::size_t c = 0; c < 4; ++c) cmyk[p * 4 + c] = std::uint8_t(p * (2 * c + 1));
    converter->ConvertCmyk(cmyk.data(), bgr.data(), kPixels);
  } else {
    for (std::size_t p = 0; p < kPixels; ++p)
      for (std::size_t c = 0; c < 3; ++c) bgr[p * 3 + c] = std::uint8_t(p * (2 * c + 1));
    converter->ConvertBgr(bgr.data(), kPixels);
  }
}

}  // namespace
}  // namespace orvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::fuzz;
  if (size < 1) return 0;
  const PictureInput input = InputOf(data[0]);
  switch (input) {
    case PictureInput::ExifBlock:
      ReadExif(data + 1, size - 1);
      break;
    case PictureInput::IccProfile:
      ReadProfile(data + 1, size - 1);
      break;
    default:
      LoadFile(InputExtension(input), AutoOrientOf(data[0]), data + 1, size - 1);
      break;
  }
  return 0;
}
