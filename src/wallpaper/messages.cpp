// The wallpaper texts. They carry the names the user would search for (the desktop, the schema,
// the service, the program) so that a failure can be followed up without reading our code.
#include "messages.h"

namespace orvane::wallpaper::msg {
namespace {

std::string Str(std::string_view s) { return std::string(s); }

}  // namespace

std::string UnsupportedDesktop(std::string_view desktop, const std::vector<std::string>& files) {
  std::string text = "Orvane cannot set the wallpaper on the desktop \"" + Str(desktop) +
                     "\"; set it by hand from ";
  text += files.size() == 1 ? "this file:" : "these files:";
  for (const std::string& file : files) text += "\n" + file;
  return text;
}

std::string SchemaMissing(std::string_view desktop, std::string_view schema) {
  return Str(desktop) + ": the settings schema " + Str(schema) +
         " is not installed, so the wallpaper cannot be set";
}

std::string KeyNotWritable(std::string_view desktop, std::string_view schema,
                           std::string_view key) {
  return Str(desktop) + ": the setting " + Str(schema) + " " + Str(key) + " cannot be written";
}

std::string NoSessionBus(std::string_view desktop, std::string_view reason) {
  return Str(desktop) + ": no D-Bus session bus to reach the desktop through (" + Str(reason) + ")";
}

std::string ServiceMissing(std::string_view desktop, std::string_view service) {
  return Str(desktop) + ": the D-Bus service " + Str(service) + " is not running";
}

std::string CallFailed(std::string_view desktop, std::string_view call, std::string_view reason) {
  return Str(desktop) + ": " + Str(call) + " failed: " + Str(reason);
}

std::string NoXDisplay(std::string_view desktop, std::string_view display) {
  return Str(desktop) + ": cannot open the X display \"" + Str(display) + "\"";
}

std::string ProgramMissing(std::string_view desktop, std::string_view program) {
  return Str(desktop) + ": the program " + Str(program) + " is not installed";
}

std::string ProgramFailed(std::string_view desktop, std::string_view program, int exit_code,
                          std::string_view output) {
  std::string text =
      Str(desktop) + ": " + Str(program) + " failed with exit code " + std::to_string(exit_code);
  if (!output.empty()) text += ": " + Str(output);
  return text;
}

std::string ProgramTimedOut(std::string_view desktop, std::string_view program, int seconds) {
  return Str(desktop) + ": " + Str(program) + " did not finish within " + std::to_string(seconds) +
         " seconds";
}

std::string BadAnswer(std::string_view desktop, std::string_view program) {
  return Str(desktop) + ": the answer of " + Str(program) + " could not be read";
}

std::string MonitorNotFound(std::string_view desktop, std::string_view monitor) {
  return Str(desktop) + ": the desktop has no monitor \"" + Str(monitor) + "\"";
}

std::string UnsafePath(std::string_view desktop, std::string_view path) {
  return Str(desktop) + ": the path " + Str(path) +
         " has characters that cannot be passed to the desktop safely";
}

std::string NoSuchMonitor(int number, int count) {
  return "there is no monitor " + std::to_string(number) + " (" + std::to_string(count) +
         (count == 1 ? " monitor)" : " monitors)");
}

std::string NoMonitorSize() {
  return "no monitors were found to size the wallpaper by; give --size";
}

std::string CannotMakeFolder(std::string_view folder, std::string_view reason) {
  return "the wallpaper folder " + Str(folder) + " cannot be made: " + Str(reason);
}

}  // namespace orvane::wallpaper::msg
