// Guards for process-wide state a test changes: an environment variable, a signal's disposition,
// a resource limit, the language of the messages. Each puts the old state back when it goes out
// of scope, so a failed assertion that leaves the test early cannot leak the change into the
// tests that run after it in the same process.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "core/messages.h"

namespace orvane::testing {

// Sets (or with nullopt unsets) one environment variable until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Gives `signal_number` the handler `handler` (SIG_IGN, SIG_DFL or a function) until destroyed.
class ScopedSignal {
 public:
  ScopedSignal(int signal_number, void (*handler)(int)) : signal_number_(signal_number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &old_);
  }
  ~ScopedSignal() { sigaction(signal_number_, &old_, nullptr); }
  ScopedSignal(const ScopedSignal&) = delete;
  ScopedSignal& operator=(const ScopedSignal&) = delete;

 private:
  int signal_number_;
  struct sigaction old_ {};
};

// Lowers the soft limit `resource` (RLIMIT_FSIZE, ...) to `soft` until destroyed.
class ScopedLimit {
 public:
  ScopedLimit(int resource, rlim_t soft) : resource_(resource) {
    getrlimit(resource, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = soft;
    setrlimit(resource, &lowered);
  }
  ~ScopedLimit() { setrlimit(resource_, &old_); }
  ScopedLimit(const ScopedLimit&) = delete;
  ScopedLimit& operator=(const ScopedLimit&) = delete;

 private:
  int resource_;
  rlimit old_{};
};

// Switches the language of the messages until destroyed. `apply` does the switch (the engine's
// own by default; a window's tests pass one that also swaps the window's translations); the
// language in force before is applied again the same way.
class ScopedLanguage {
 public:
  using Apply = std::function<void(core::msg::Language)>;
  explicit ScopedLanguage(
      core::msg::Language language,
      Apply apply = [](core::msg::Language l) { core::msg::SetLanguage(l); })
      : old_(core::msg::CurrentLanguage()), apply_(std::move(apply)) {
    apply_(language);
  }
  ~ScopedLanguage() { apply_(old_); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  core::msg::Language old_;
  Apply apply_;
};

}  // namespace orvane::testing
