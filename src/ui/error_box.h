// The one place where errors meet the user: a standard critical message box
// titled with the application's name, showing the error's text.
#pragma once

#include <exception>
#include <functional>

class QWidget;

namespace orvane::ui {

// Shows `error.what()` in the standard error box, owned by `parent`.
void ShowError(QWidget* parent, const std::exception& error);

// Runs `action`; any exception is shown with ShowError and swallowed, so that
// Qt never sees one. Returns false when an error was shown.
bool Guarded(QWidget* parent, const std::function<void()>& action);

}  // namespace orvane::ui
