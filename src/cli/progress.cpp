// The line is drawn only on a terminal, which is also the only place a
// carriage return and an erase-to-end-of-line mean something.
#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "cli_messages.h"

namespace orvane::cli {
namespace {

// The length of the valid UTF-8 sequence at `s`, or 0.
std::size_t Utf8Length(const unsigned char* s, std::size_t left) {
  // Reads s[0] unchecked, so `left` must be at least 1. The lead byte fixes the length, the
  // payload bits and the smallest value that length may encode.
  const unsigned char c = s[0];
  std::size_t n;
  unsigned min;
  unsigned value;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, min = 0x80, value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, min = 0x800, value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, min = 0x10000, value = c & 0x07;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (s[i] & 0x3F);
  }
  // Refuses overlong forms (E0 80 AF would give 0x2F, below 0x800), surrogates and values past the
  // Unicode range.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

// The bytes of `text` that fill at most `columns` terminal cells, counting
// every character outside ASCII as two cells (wide enough for CJK).
std::string FitColumns(const std::string& text, int columns) {
  std::size_t i = 0;
  int used = 0;
  while (i < text.size()) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + i;
    // A malformed byte counts as one, so the loop always moves on.
    const std::size_t n = std::max<std::size_t>(1, Utf8Length(s, text.size() - i));
    const int width = n == 1 ? 1 : 2;
    if (used + width > columns) break;
    used += width;
    i += n;
  }
  return text.substr(0, i);
}

}  // namespace

// Shows malformed bytes and ASCII control characters as text, so a file name holding ESC prints as
// \x1B instead of steering the terminal. Newline and tab pass unchanged.
std::string PrintableText(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + i;
    const std::size_t n = Utf8Length(s, text.size() - i);
    if (n == 0 || (n == 1 && (s[0] < 0x20 || s[0] == 0x7F) && s[0] != '\n' && s[0] != '\t')) {
      out += "\\x";
      out += kHex[s[0] >> 4];
      out += kHex[s[0] & 15];
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

std::string Progress::FormatSeconds(long long seconds) {
  // 3725 seconds give "1:02:05", and 65 give "1:05".
  const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  char text[32];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
  }
  return text;
}

Progress::Progress(std::FILE* stream, bool shown, std::size_t total)
    : stream_(stream), shown_(shown), total_(total), start_(std::chrono::steady_clock::now()) {
  if (!shown_) return;
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!closed_) {
      // The wait releases the mutex, so workers can draw and print meanwhile. A wake-up of any
      // kind costs at most one extra redraw, and the one from Close ends the loop.
      wake_.wait_for(lock, std::chrono::seconds(1));
      if (!closed_) DrawLocked();
    }
  });
}

Progress::~Progress() { Close(); }

void Progress::Started(const std::string& name) {
  std::lock_guard lock(mutex_);
  // With several workers the line names the source started last.
  current_ = name;
  if (shown_ && !closed_) DrawLocked();
}

void Progress::Finished() {
  std::lock_guard lock(mutex_);
  ++done_;
  if (shown_ && !closed_) DrawLocked();
}

void Progress::Print(const std::string& line) {
  std::lock_guard lock(mutex_);
  // The drawn line is wiped first, so the message does not run into it, and is drawn again below.
  // Holding the mutex throughout keeps messages from different threads whole.
  WipeLocked();
  const std::string text = PrintableText(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stream_);
  if (shown_ && !closed_) DrawLocked();
  std::fflush(stream_);
}

void Progress::Close() {
  {
    // The lock ends with this block, before the join: the ticker needs the mutex to leave its
    // wait, so joining while holding it would hang. A second call, as from the destructor, returns
    // early, and Print still works after closing.
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    WipeLocked();
    std::fflush(stream_);
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
}

int Progress::Columns() const {
  winsize size{};
  if (ioctl(fileno(stream_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// The caller must hold `mutex_`.
void Progress::DrawLocked() {
  const long long elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_)
          .count();
  std::string remaining;
  // Scales the time so far by the sources left: 3 of 12 done in 30 seconds gives 30 * 9 / 3 = 90,
  // shown as "1:30". With none done the division would be by zero.
  if (done_ > 0 && done_ < total_) {
    remaining = FormatSeconds(elapsed * (long long)(total_ - done_) / (long long)done_);
  }
  // Built by appending: chains of operator+ trip a false -Wrestrict in GCC 12.
  std::string count = "[";
  count += std::to_string(done_);
  count += '/';
  count += std::to_string(total_);
  count += "] ";
  std::string times = "  ";
  times += msg::ProgressTimes(FormatSeconds(elapsed), remaining);
  // The last column stays empty: writing into it makes some terminals wrap.
  const int room = Columns() - 1 - int(count.size()) - int(times.size() + 4);
  std::string name = PrintableText(current_);
  const std::string fitted = FitColumns(name, std::max(0, room));
  // FitColumns returns a prefix, so a shorter result means the name was cut. It is then fitted
  // again with three columns kept for the dots.
  if (fitted.size() < name.size()) {
    name = FitColumns(name, std::max(0, room - 3));
    name += "...";
  }
  std::string line = "\r";
  line += count;
  line += name;
  line += times;
  // Clears what a longer earlier line left to the right.
  line += "\x1b[K";
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fflush(stream_);
  drawn_ = true;
}

void Progress::WipeLocked() {
  // Keeps escape sequences out of a stream on which no line was drawn.
  if (!drawn_) return;
  std::fputs("\r\x1b[K", stream_);
  drawn_ = false;
}

}  // namespace orvane::cli
