// The bash completion as bash runs it: the completion function called with the words of a
// command line, its answers read back. The names come from the program, so these cases also
// check what --complete-list prints.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli_process.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The completions bash offers for the last of `words` (the program first).
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  std::string array;
  for (const auto& w : words) array += Quoted(w) + " ";
  const fs::path out =
      fs::temp_directory_path() / ("orvane-completion-" + std::to_string(getpid()));
  const std::string script = "source " + Quoted(ORVANE_BASH_COMPLETION) + "; COMP_WORDS=(" + array +
                             "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                             "; _orvane_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const std::string command = "bash --norc --noprofile -c " + Quoted(script) + " >" + out.string() +
                              " 2>/dev/null </dev/null";
  std::vector<std::string> lines;
  if (std::system(command.c_str()) != 0) return lines;
  std::istringstream in(orvane::testing::SlurpFile(out.string()));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  fs::remove(out);
  std::sort(lines.begin(), lines.end());
  return lines;
}

using Names = std::vector<std::string>;

TEST(BashCompletion, OptionsAndTheNamesTheyTake) {
  const std::string presets = ::testing::TempDir() + "/orvane-completion-presets.ini";
  std::ofstream(presets) << "[Soft]\nUseWarp=1\n[Hard edges]\nUseSharp=1\n";
  // A shipped preset goes by its section name and by its English name.
  const std::string shipped = ::testing::TempDir() + "/orvane-completion-shipped-presets.ini";
  std::ofstream(shipped) << "[ソフト]\nUseWarp=1\n[Mine]\nUseSharp=1\n";
  const std::string cli = orvane::testing::CliPath();
  // A SOURCE whose name has a space stays one name.
  const std::string photo = ::testing::TempDir() + "/orvane-completion my photo.jpg";
  std::ofstream{photo};
  const struct {
    std::vector<std::string> words;
    Names expected;
  } cases[] = {
      {{cli, "--fil"}, {"--fill", "--filter"}},
      {{cli, "-f", "B"}, {"B-Spline", "Bell", "Box"}},
      {{cli, "--filter", ""},
       {"B-Spline", "Bell", "Box", "Hermite", "Lanczos3", "Mitchell", "Triangle"}},
      {{cli, "--mode", "=", "s"}, {"sidecut", "stretch"}},
      {{cli, "--fill", "="}, {"color", "frosted"}},
      {{cli, "--presets", presets, "--preset", ""}, {"Hard edges", "Soft"}},
      {{cli, "--presets", shipped, "--preset", ""}, {"Mine", "Soft", "ソフト"}},
      {{cli, "--presets", shipped, "--preset", "s"}, {"Soft"}},
      {{cli, "-f", "la"}, {"Lanczos3"}},
      {{cli, "--mode", "SI"}, {"sidecut"}},
      {{cli, "--desktop", "x"}, {"x11", "xfce"}},
      {{cli, "--color", "gr"}, {"gray", "green", "grey"}},
      {{cli, "--warp", ""}, {"1", "2", "3", "4", "5", "6", "7"}},
      {{cli, "-s", "o"}, {"original"}},
      {{cli, "-s", "8x8", photo.substr(0, photo.size() - 9)}, {photo}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    EXPECT_EQ(Complete(c.words), c.expected) << line;
  }
  // Monitors: every choice --monitor takes, "all" first among them.
  const Names monitors = Complete({cli, "--monitor", ""});
  EXPECT_NE(std::find(monitors.begin(), monitors.end(), "all"), monitors.end());
  EXPECT_NE(std::find(monitors.begin(), monitors.end(), "1"), monitors.end());
}

// A preset file is the user's, but what it says reaches their terminal: no escape sequence
// through, and a section written twice (in any case) offered once.
TEST(CompletionList, PresetNamesAreEscapedAndOfferedOnce) {
  const std::string presets = ::testing::TempDir() + "/orvane-completion-odd-presets.ini";
  std::ofstream(presets) << "[Soft]\nUseWarp=1\n[Red\x1b[31m]\nUseSharp=1\n[Bell\aRing]\n"
                            "[soft]\nUseWarp=0\n[Soft]\n";
  EXPECT_EQ(orvane::cli::CompletionList("presets", presets),
            (Names{"Soft", "Red\\x1B[31m", "Bell\\x07Ring"}));
  fs::remove(presets);
}

// Every long option the help names is completed, so the two cannot drift apart.
TEST(BashCompletion, OffersEveryOptionTheHelpNames) {
  const Names offered = Complete({orvane::testing::CliPath(), "--"});
  const std::string help = orvane::cli::HelpText();
  std::size_t checked = 0;
  for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < help.size() &&
           (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-'))
      ++end;
    const std::string option = help.substr(at, end - at);
    if (option == "--") continue;
    EXPECT_NE(std::find(offered.begin(), offered.end(), option), offered.end()) << option;
    ++checked;
  }
  EXPECT_GT(checked, 20u);
}

}  // namespace
