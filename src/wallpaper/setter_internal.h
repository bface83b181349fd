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

// The script the Plasma shell runs to point each assignment's desktop at its file.
std::string PlasmaWallpaperScript(const std::vector<Assignment>& assignments);

}  // namespace orvane::wallpaper
