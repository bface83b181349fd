// What the setters share, and the pieces of them that tests look at directly.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"
#include "setter.h"

namespace orvane::wallpaper {

// Throws WallpaperError naming `desktop` when `program` could not be started, ran out of time or
// exited non-zero; its error stream (trimmed) goes into the message.
void CheckProgramResult(const std::string& desktop, const std::string& program,
                        const ProgramResult& result);

// Whether a monitor's output name is plain (letters, digits, '-', '_', '.'): only such a name
// may go into a settings path or another program's command, where anything else could reach
// another property or another command.
bool IsPlainName(const std::string& name);

// The script the Plasma shell runs to point each assignment's desktop at its file.
std::string PlasmaWallpaperScript(const std::vector<Assignment>& assignments);

}  // namespace orvane::wallpaper
