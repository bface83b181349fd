// Reading the orientation tag with libexif. libexif copes with damaged
// blocks itself (offsets beyond the data, loops between directories) and
// says so through its log, but a first directory cut short it reads
// quietly as far as it goes; so that directory, where the orientation
// lives, is checked whole first.
#include <libexif/exif-data.h>
#include <libexif/exif-log.h>
#include <libexif/exif-utils.h>

#include <limits>
#include <memory>

#include "core/messages.h"
#include "exif_orientation_internal.h"
#include "messages.h"

namespace orvane::io::detail {
namespace {

struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct ExifLogDeleter {
  void operator()(ExifLog* log) const { exif_log_unref(log); }
};

void NoteCorruption(ExifLog*, ExifLogCode code, const char*, const char*, va_list, void* damaged) {
  if (code == EXIF_LOG_CODE_CORRUPT_DATA) *static_cast<bool*>(damaged) = true;
}

// True when the TIFF structure after "Exif\0\0" has a known byte order and
// its first directory lies whole inside the block, with no orientation
// entry of no values in it (libexif drops such an entry without a word).
bool FirstDirectoryWhole(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kTiff = 6;
  if (size < kTiff + 8) return false;
  const std::uint8_t* t = data + kTiff;
  const std::size_t n = size - kTiff;
  const bool little = t[0] == 'I' && t[1] == 'I';
  if (!little && !(t[0] == 'M' && t[1] == 'M')) return false;
  auto u16 = [&](std::size_t at) {
    return little ? std::size_t(t[at] | t[at + 1] << 8) : std::size_t(t[at] << 8 | t[at + 1]);
  };
  auto u32 = [&](std::size_t at) {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return false;
  const std::size_t directory = u32(4);
  if (directory > n || n - directory < 2) return false;
  const std::size_t count = u16(directory);
  if (count * 12 > n - directory - 2) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 2 + 12 * i;
    if (u16(entry) == EXIF_TAG_ORIENTATION && u32(entry + 4) == 0) return false;
  }
  return true;
}

}  // namespace

Orientation ReadExifOrientation(const std::uint8_t* data, std::size_t size, std::string& problem) {
  problem.clear();
  if (size > std::numeric_limits<unsigned int>::max() || !FirstDirectoryWhole(data, size)) {
    problem = msg::ExifDamaged();
    return Orientation::Normal;
  }
  std::unique_ptr<ExifData, ExifDataDeleter> exif(exif_data_new());
  std::unique_ptr<ExifLog, ExifLogDeleter> log(exif_log_new());
  if (!exif || !log) return Orientation::Normal;
  bool damaged = false;
  exif_log_set_func(log.get(), NoteCorruption, &damaged);
  exif_data_log(exif.get(), log.get());
  // Read the block as it is: libexif would otherwise add the tags it thinks
  // mandatory, an orientation among them.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif.get(), data, static_cast<unsigned int>(size));

  const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry) {
    if (damaged) problem = msg::ExifDamaged();
    return Orientation::Normal;
  }
  if (entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 ||
      !entry->data) {
    problem = msg::ExifDamaged();
    return Orientation::Normal;
  }
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  if (value < 1 || value > 8) {
    problem = msg::NotAnOrientation(value);
    return Orientation::Normal;
  }
  return static_cast<Orientation>(value);
}

}  // namespace orvane::io::detail
