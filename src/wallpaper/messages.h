// Every user-facing text of setting a wallpaper, in Japanese and English, built from its
// parameters in one place so that throw sites never spell texts and tests compare exact strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::wallpaper::msg {

// No setter for this desktop; `files` are the pictures saved for setting by hand.
std::string UnsupportedDesktop(std::string_view desktop, const std::vector<std::string>& files);
// A GSettings schema that is not installed.
std::string SchemaMissing(std::string_view desktop, std::string_view schema);
// A GSettings key that cannot be written (locked down) or did not take the value.
std::string KeyNotWritable(std::string_view desktop, std::string_view schema, std::string_view key);
// No session bus to reach the desktop through.
std::string NoSessionBus(std::string_view desktop, std::string_view reason);
// The desktop's D-Bus service is not there.
std::string ServiceMissing(std::string_view desktop, std::string_view service);
// A D-Bus call that the service refused or that failed on the way.
std::string CallFailed(std::string_view desktop, std::string_view call, std::string_view reason);
// No X display to paint on.
std::string NoXDisplay(std::string_view desktop, std::string_view display);
// A program the desktop is reached through is not installed.
std::string ProgramMissing(std::string_view desktop, std::string_view program);
// A program that ran but failed; `output` is what it printed on its error stream, if anything.
std::string ProgramFailed(std::string_view desktop, std::string_view program, int exit_code,
                          std::string_view output);
// A program that did not finish in time.
std::string ProgramTimedOut(std::string_view desktop, std::string_view program, int seconds);
// A program's answer that could not be understood.
std::string BadAnswer(std::string_view desktop, std::string_view program);
// The desktop does not know the monitor the picture was made for.
std::string MonitorNotFound(std::string_view desktop, std::string_view monitor);
// A path with characters that cannot be handed safely to the desktop's command language.
std::string UnsafePath(std::string_view desktop, std::string_view path);
// --monitor named a monitor that is not there.
std::string NoSuchMonitor(int number, int count);
// Nothing to size the picture by: no monitors known and no size given.
std::string NoMonitorSize();
// The wallpaper folder could not be made.
std::string CannotMakeFolder(std::string_view folder, std::string_view reason);

}  // namespace orvane::wallpaper::msg
