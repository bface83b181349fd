// Text-to-integer conversion with the rules users' preset files were written
// against: an optional sign, then decimal digits, or "$", "x" or "X" followed
// by hexadecimal digits (hexadecimal may fill all 32 bits and wraps to a
// negative value). Leading blanks are skipped; anything else is an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::settings {

std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt; throws core::ConvertError("'%s' は整数ではありません").
std::int32_t StrToInt(std::string_view text);

// The preset file's integer reading: a value of at least three characters
// that starts with "0x"/"0X" is hexadecimal; otherwise TryStrToInt. `fallback`
// when the value does not convert.
std::int32_t ReadIniInteger(std::string_view value, std::int32_t fallback);

}  // namespace orvane::settings
