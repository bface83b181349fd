// Small helpers the windows share.
#pragma once

#include <QString>

namespace orvane::ui {

// Gives a widget its object name (the control's name in the layout, which
// tests and scripts look it up by) and returns it.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Sets a re-entrancy flag for its lifetime, however the scope ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~FlagScope() { FFlag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace orvane::ui
