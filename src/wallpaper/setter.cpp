// Choosing the setter, and what the setters share.
#include "setter.h"

#include <algorithm>
#include <cctype>

#include "messages.h"
#include "setter_internal.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {

// Maps the kind of desktop to the setter that drives it, and holds the checks setters share. An
// unknown desktop gives null, which SetWallpaper reports only after saving the pictures.
std::unique_ptr<Setter> MakeSetter(const Desktop& desktop) {
  switch (desktop.kind) {
    case DesktopKind::Gnome:
    case DesktopKind::Cinnamon:
    case DesktopKind::Mate:
      return MakeGSettingsSetter(desktop);
    case DesktopKind::Xfce:
      return MakeXfceSetter(desktop);
    case DesktopKind::Kde:
      return MakeKdeSetter(desktop);
    case DesktopKind::Sway:
      return MakeSwaySetter(desktop);
    case DesktopKind::X11:
      return MakeX11Setter(desktop);
    case DesktopKind::Unknown:
      break;
  }
  return nullptr;
}

// The order of the checks matters: a program that never started has exit code -1 and one killed at
// the timeout usually 137, so testing the code first would hide the real cause.
void CheckProgramResult(const std::string& desktop, const std::string& program,
                        const ProgramResult& result) {
  if (!result.started) throw WallpaperError(msg::ProgramMissing(desktop, program));
  if (result.timed_out) {
    throw WallpaperError(msg::ProgramTimedOut(desktop, program, int(kDesktopCallTimeout.count())));
  }
  if (result.exit_code != 0) {
    // Some programs report errors on standard output, so that is used when the error stream is
    // empty.
    std::string errors = result.errors.empty() ? result.output : result.errors;
    while (!errors.empty() && std::isspace(static_cast<unsigned char>(errors.back())))
      errors.pop_back();
    throw WallpaperError(msg::ProgramFailed(desktop, program, result.exit_code, errors));
  }
}

bool IsPlainName(const std::string& name) {
  // all_of is true for an empty range, so the empty name is refused separately. "DP-1" passes; "DP
  // 1" does not.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

}  // namespace orvane::wallpaper
