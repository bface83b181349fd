// Endpoint socket files: set up under a private name, published by a hard link, reaped when
// dead, and removed by a signal handler that does nothing but unlink prepared names.
#include "endpoint_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace orvane::platform {
namespace {

// Holds an exclusive flock on the message folder itself while it lives; closing the
// descriptor releases it, and so does the kernel if we die holding it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (!fd_) return;
    int r;
    do {
      r = ::flock(fd_.Get(), LOCK_EX);
    } while (r != 0 && errno == EINTR);
    locked_ = r == 0;
  }

  bool Locked() const { return locked_; }
  int Folder() const { return fd_.Get(); }

 private:
  UniqueFd fd_;
  bool locked_ = false;
};

bool IsOurSocket(const struct stat& st) { return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid(); }

// True when a connect to `path` is refused, which for a socket file means nobody listens on it
// any more. A busy endpoint (full backlog) answers EAGAIN instead and counts as alive. Callers
// check that `path` is a socket: connecting to any other kind of file is refused too.
bool RefusesConnections(const std::string& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return false;
  UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!probe) return false;
  return ::connect(probe.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
         errno == ECONNREFUSED;
}

// Gives the listening socket at `setup` the name `name`; a dead endpoint's leftover under that
// name is replaced, a live one never.
bool Publish(const std::string& folder, const std::string& setup, const std::string& name) {
  if (::link(setup.c_str(), name.c_str()) == 0) return true;
  if (errno != EEXIST) return false;
  FolderLock lock(folder);
  if (!lock.Locked()) return false;
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !IsOurSocket(st) || !RefusesConnections(name))
    return false;
  ::unlink(name.c_str());
  return ::link(setup.c_str(), name.c_str()) == 0;
}

// What the termination handler may remove. A slot holds pid << 40 | folder << 32 | handle, or
// 0: one atomic word, so the handler never sees half of an update; the pid keeps a forked child
// from removing its parent's names. Folder paths are written once, before their count says
// they exist, and never change.
constexpr int kSignalSlots = 64;
constexpr int kSignalFolders = 8;
constexpr std::uint64_t kMaxSlotPid = (std::uint64_t{1} << 24) - 1;
static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

std::atomic<std::uint64_t> signal_slots[kSignalSlots];
char signal_folders[kSignalFolders][sizeof(sockaddr_un::sun_path)];
std::atomic<int> signal_folder_count{0};
std::mutex signal_folders_mutex;  // writers only; the handler takes no lock

std::uint64_t SlotPid(std::uint64_t slot) { return slot >> 40; }

// Async-signal-safe: only atomic loads, getpid, unlink, sigaction and raise.
extern "C" void RemoveOwnEndpointsAndDie(int signal_number) {
  const std::uint64_t self = static_cast<std::uint64_t>(::getpid());
  const int folders = signal_folder_count.load(std::memory_order_acquire);
  for (const auto& slot : signal_slots) {
    const std::uint64_t value = slot.load(std::memory_order_acquire);
    const int folder = static_cast<int>((value >> 32) & 0xFF);
    if (value == 0 || SlotPid(value) != self || folder >= folders) continue;
    char path[sizeof(sockaddr_un::sun_path) + 16];
    std::size_t length = 0;
    for (const char* c = signal_folders[folder]; *c; ++c) path[length++] = *c;
    path[length++] = '/';
    char digits[12];
    int count = 0;
    for (auto handle = static_cast<std::uint32_t>(value); count == 0 || handle != 0; handle /= 10)
      digits[count++] = static_cast<char>('0' + handle % 10);
    while (count > 0) path[length++] = digits[--count];
    path[length] = '\0';
    ::unlink(path);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Blocked while the handler runs; delivered with the default action as it returns.
  ::raise(signal_number);
}

void InstallTerminationHandlers() {
  for (int signal_number : {SIGTERM, SIGINT}) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    // A program that handles or ignores the signal itself keeps it that way.
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
    struct sigaction ours {};
    ours.sa_handler = RemoveOwnEndpointsAndDie;
    sigemptyset(&ours.sa_mask);
    sigaddset(&ours.sa_mask, SIGTERM);
    sigaddset(&ours.sa_mask, SIGINT);
    ::sigaction(signal_number, &ours, nullptr);
  }
}

// The index of `folder` in signal_folders, added if new; -1 when it does not fit.
int SignalFolderIndex(const std::string& folder) {
  if (folder.empty() || folder.size() >= sizeof signal_folders[0]) return -1;
  std::lock_guard lock(signal_folders_mutex);
  const int count = signal_folder_count.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i)
    if (folder == signal_folders[i]) return i;
  if (count == kSignalFolders) return -1;
  std::memcpy(signal_folders[count], folder.c_str(), folder.size() + 1);
  signal_folder_count.store(count + 1, std::memory_order_release);
  return count;
}

}  // namespace

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void RemoveStaleEndpoints(const std::string& folder) {
  FolderLock lock(folder);
  if (!lock.Locked()) return;
  int listing_fd = ::fcntl(lock.Folder(), F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listing_fd), ::closedir);
  if (!listing) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing.get())) {
    if (entry->d_type != DT_SOCK && entry->d_type != DT_UNKNOWN) continue;
    struct stat st {};
    if (::fstatat(lock.Folder(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsOurSocket(st))
      continue;
    if (RefusesConnections(folder + "/" + entry->d_name))
      ::unlinkat(lock.Folder(), entry->d_name, 0);
  }
}

UniqueFd ListenAsEndpoint(const std::string& folder, WindowHandle handle, int backlog) {
  const std::string name = folder + "/" + std::to_string(handle);
  // Not a handle's name, so nobody connects to it while it does not listen yet. Should we die
  // before removing it, it refuses connections like any leftover and is reaped the same way.
  const std::string setup = folder + "/." + std::to_string(handle) + ".new";
  sockaddr_un addr;
  if (!MakeAddress(setup, addr)) throw std::runtime_error("message folder path is too long");
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) throw std::runtime_error("cannot create a message socket");
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  const bool published = ::listen(fd.Get(), backlog) == 0 && Publish(folder, setup, name);
  ::unlink(setup.c_str());
  if (!published) return {};
  return fd;
}

int RemoveOnTerminationSignal(const std::string& folder, WindowHandle handle) {
  static std::once_flag installed;
  std::call_once(installed, InstallTerminationHandlers);
  const pid_t pid = ::getpid();
  const int folder_index = SignalFolderIndex(folder);
  if (handle <= 0 || pid <= 0 || static_cast<std::uint64_t>(pid) > kMaxSlotPid || folder_index < 0)
    return -1;
  const std::uint64_t self = static_cast<std::uint64_t>(pid);
  const std::uint64_t value = self << 40 | static_cast<std::uint64_t>(folder_index) << 32 |
                              static_cast<std::uint32_t>(handle);
  for (int i = 0; i < kSignalSlots; ++i) {
    // Slots a parent process filled before forking us are ours to reuse.
    std::uint64_t seen = signal_slots[i].load(std::memory_order_relaxed);
    if ((seen == 0 || SlotPid(seen) != self) &&
        signal_slots[i].compare_exchange_strong(seen, value, std::memory_order_acq_rel))
      return i;
  }
  return -1;
}

void ForgetOnTerminationSignal(int ticket) {
  if (ticket >= 0 && ticket < kSignalSlots)
    signal_slots[ticket].store(0, std::memory_order_release);
}

}  // namespace orvane::platform
