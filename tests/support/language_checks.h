// Telling the two languages of the messages apart in a test: Japanese script in a text meant
// to be English, or an English sentence in a text meant to be Japanese (which may still hold
// names: of files, of formats such as "JPEG XL", of options).
#pragma once

#include <cctype>
#include <sstream>
#include <string>

namespace orvane::testing {

// Whether the UTF-8 text holds hiragana, katakana, CJK ideographs or full-width forms.
inline bool HasJapanese(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // U+3000..U+9FFF start with E3..E9; the full-width forms U+FF00..U+FFEF with EF BC..EF BF.
    if (c >= 0xE3 && c <= 0xE9) return true;
    if (c == 0xEF && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xBC)
      return true;
  }
  return false;
}

// The first English sentence in `text`, or empty: three or more words of Latin letters in a
// row (a word may end in , . : ;), at least two of them in lower case; names, format names and
// option lists do not make one.
inline std::string EnglishSentence(const std::string& text) {
  std::istringstream in(text);
  std::string token, run;
  int words = 0, lower_words = 0;
  const auto end_run = [&]() -> std::string {
    std::string found = (words >= 3 && lower_words >= 2) ? run : std::string();
    run.clear();
    words = lower_words = 0;
    return found;
  };
  while (in >> token) {
    std::string word = token;
    while (!word.empty() && std::string(",.:;").find(word.back()) != std::string::npos)
      word.pop_back();
    bool letters = word.size() >= 2, lower = true;
    for (char c : word) {
      letters = letters && std::isalpha(static_cast<unsigned char>(c));
      lower = lower && std::islower(static_cast<unsigned char>(c));
    }
    if (!letters) {
      if (std::string found = end_run(); !found.empty()) return found;
      continue;
    }
    run += (run.empty() ? "" : " ") + token;
    ++words;
    lower_words += lower;
    if (word.size() != token.size()) {  // punctuation ends the run
      if (std::string found = end_run(); !found.empty()) return found;
    }
  }
  return end_run();
}

}  // namespace orvane::testing
