/*
 * Reads a whole settings file into a string or throws core::FileError, so a caller never gets part
 * of a file. The path is opened first and the type and size are then asked of the open descriptor,
 * so the checks concern the very file that is read. Each failure ends in Fail, which does not
 * return, so the steps after a check can rely on it.
 */
#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.h"
#include "core/messages.h"
#include "runtime/unique_fd.h"

namespace orvane::settings {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw core::FileError(core::msg::CannotOpenFile(path, reason));
}

}  // namespace

std::string ReadSettingsFile(const std::string& path) {
  // Non-blocking, so that opening a pipe returns at once and is refused below.
  const runtime::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) Fail(path, core::msg::SystemReason(errno));
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) Fail(path, core::msg::SystemReason(errno));
  if (!S_ISREG(info.st_mode)) Fail(path, core::msg::NotARegularFile());
  const std::string too_long = core::msg::FileLongerThan((long long)(kMaxSettingsFileBytes >> 10));
  // A file of exactly the limit is accepted.
  if (info.st_size > off_t(kMaxSettingsFileBytes)) Fail(path, too_long);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before it read anything, so trying again loses no bytes.
      if (errno == EINTR) continue;
      Fail(path, core::msg::SystemReason(errno));
    }
    if (n == 0) break;
    text.append(buffer, std::size_t(n));
    // A file that grows while it is read.
    if (text.size() > kMaxSettingsFileBytes) Fail(path, too_long);
  }
  return text;
}

}  // namespace orvane::settings
