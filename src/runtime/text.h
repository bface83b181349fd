// Small text helpers that several layers need, written once.
#pragma once

#include <string>
#include <string_view>

namespace orvane::runtime {

// `text` with the ASCII letters A-Z lowered; every other byte (UTF-8 included)
// is kept, so the result does not depend on the locale.
inline std::string AsciiLower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace orvane::runtime
