// sway sets backgrounds per output with "output NAME bg FILE fill". swaymsg joins its arguments
// into one sway command, and sway splits that again and expands the file name like a shell word
// (without running commands), so the path travels in double quotes and a path with a quote,
// backslash, dollar sign, backtick or control character is refused rather than passed on.
// Outputs are matched by the name Qt reports, else by position (under XWayland Qt sees
// XWAYLAND0 and the like, not sway's names).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>

#include "messages.h"
#include "setter_internal.h"
#include "wallpaper_error.h"

namespace orvane::wallpaper {
namespace {

constexpr const char* kSwaymsg = "swaymsg";

struct Output {
  std::string name;
  int x = 0;
  int y = 0;
};

bool IsSafeForSway(const std::string& path) {
  return std::none_of(path.begin(), path.end(), [](unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '$' || c == '`' || c == '\'';
  });
}

class SwaySetter : public Setter {
 public:
  explicit SwaySetter(Desktop desktop) : desktop_(std::move(desktop)) {}

  void Apply(const std::vector<Assignment>& assignments) override {
    std::vector<Output> outputs;
    if (std::any_of(assignments.begin(), assignments.end(),
                    [](const Assignment& a) { return a.screen.has_value(); }))
      outputs = Outputs();
    // Every command is made, and every name and path checked, before the first is sent.
    std::vector<std::vector<std::string>> commands;
    for (const Assignment& assignment : assignments) {
      if (!IsSafeForSway(assignment.file))
        throw WallpaperError(msg::UnsafePath(desktop_.name, assignment.file));
      std::string output = "*";
      if (assignment.screen) output = OutputFor(*assignment.screen, outputs);
      commands.push_back({kSwaymsg, "output", output, "bg", "\"" + assignment.file + "\"", "fill"});
    }
    for (const auto& command : commands)
      CheckProgramResult(desktop_.name, kSwaymsg, RunProgram(command, kDesktopCallTimeout));
  }

 private:
  std::vector<Output> Outputs() {
    const ProgramResult result =
        RunProgram({kSwaymsg, "-t", "get_outputs", "--raw"}, kDesktopCallTimeout);
    CheckProgramResult(desktop_.name, kSwaymsg, result);
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.output));
    if (!document.isArray()) throw WallpaperError(msg::BadAnswer(desktop_.name, kSwaymsg));
    std::vector<Output> outputs;
    for (const QJsonValue& value : document.array()) {
      const QJsonObject object = value.toObject();
      if (object.contains("active") && !object.value("active").toBool()) continue;
      const QJsonObject rect = object.value("rect").toObject();
      Output output{object.value("name").toString().toStdString(), rect.value("x").toInt(),
                    rect.value("y").toInt()};
      // A name that is not a plain output name never reaches a command.
      if (IsPlainName(output.name)) outputs.push_back(std::move(output));
    }
    return outputs;
  }

  std::string OutputFor(const Screen& screen, const std::vector<Output>& outputs) {
    for (const Output& output : outputs)
      if (output.name == screen.connector) return output.name;
    for (const Output& output : outputs)
      if (output.x == screen.x && output.y == screen.y) return output.name;
    throw WallpaperError(msg::MonitorNotFound(desktop_.name, screen.label));
  }

  Desktop desktop_;
};

}  // namespace

std::unique_ptr<Setter> MakeSwaySetter(const Desktop& desktop) {
  return std::make_unique<SwaySetter>(desktop);
}

}  // namespace orvane::wallpaper
