// Error display for every handler that reaches the engine or the files.
#include "error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace orvane::ui {

void ShowError(QWidget* parent, const std::exception& error) {
  QMessageBox::critical(parent, QApplication::applicationName(), QString::fromUtf8(error.what()));
}

bool Guarded(QWidget* parent, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    ShowError(parent, e);
  } catch (...) {
    ShowError(parent, std::runtime_error("Unexpected error"));
  }
  return false;
}

}  // namespace orvane::ui
