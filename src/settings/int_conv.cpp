// Integer conversion for the settings files.
#include "int_conv.h"

#include <string>

#include "core/errors.h"
#include "core/messages.h"

namespace orvane::settings {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The index moves past either sign, but only '-' sets the flag.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return std::nullopt;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    ++i;
    if (i >= text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
      const int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      value = value * 16 + std::uint64_t(d);
      // Checking after each digit keeps the value within 32 bits before the next multiplication,
      // so the 64-bit sum cannot overflow however long the text is.
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t(value);
    // Negating as unsigned wraps without overflow: "-$1" becomes 0xFFFFFFFF, which is -1, the same
    // result as "$FFFFFFFF".
    if (negative) bits = 0u - bits;
    return std::int32_t(bits);
  }
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + std::uint64_t(text[i] - '0');
    // Lets through 2147483648, one more than the largest positive result, because "-2147483648"
    // needs it; without a minus sign the check after the loop refuses it.
    if (value > 2147483648ull) return std::nullopt;
  }
  if (negative) return std::int32_t(-std::int64_t(value));
  if (value > 2147483647ull) return std::nullopt;
  return std::int32_t(value);
}

std::int32_t StrToInt(std::string_view text) {
  if (auto v = TryStrToInt(text)) return *v;
  throw core::ConvertError(core::msg::NotAnInteger(text));
}

std::int32_t ReadIniInteger(std::string_view value, std::int32_t fallback) {
  // "0x1F" is rewritten as "$1F" and gives 31. The prefix must come first: "-0x1F" goes to
  // TryStrToInt as it is, fails at the 'x' and gives the fallback.
  if (value.size() >= 3 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    std::string hex = "$";
    hex += value.substr(2);
    return TryStrToInt(hex).value_or(fallback);
  }
  return TryStrToInt(value).value_or(fallback);
}

}  // namespace orvane::settings
