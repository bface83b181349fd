// The parent is watched through a pidfd, which becomes readable when the process ends, whatever
// ended it. Where the kernel has no pidfds, getppid() is polled instead: an orphan is adopted by
// another process, so its parent's pid changes.
#include "parent_watch.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace orvane::waitwindow {
namespace {

int OpenPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return int(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// How often the fallback looks: well inside the second the window may outlive its caller.
constexpr int kPollMs = 200;

}  // namespace

ParentWatch::ParentWatch(std::function<void()> gone, QObject* parent)
    : QObject(parent), gone_(std::move(gone)) {
  const pid_t watched = getppid();
  pidfd_ = OpenPidfd(watched);
  // The parent may have ended before this ran: we were then adopted by init (pid 1), which is
  // seen here, or by a subreaper, which cannot be told from a parent; that gap is as narrow as
  // Pendrel's start-up.
  if (watched == 1) {
    QTimer::singleShot(0, this, &ParentWatch::report);
  } else if (pidfd_ >= 0) {
    notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ParentWatch::report);
  } else {
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, [this, watched] {
      if (getppid() != watched) report();
    });
    poll_->start(kPollMs);
  }
}

ParentWatch::~ParentWatch() {
  delete notifier_;
  if (pidfd_ >= 0) close(pidfd_);
}

void ParentWatch::report() {
  if (reported_) return;
  reported_ = true;
  if (notifier_) notifier_->setEnabled(false);
  if (poll_) poll_->stop();
  gone_();
}

}  // namespace orvane::waitwindow
