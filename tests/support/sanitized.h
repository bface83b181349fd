// Whether this program was built with AddressSanitizer: memory figures are
// then the sanitizer's as much as ours, so budgets on them say nothing.
#pragma once

namespace orvane::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace orvane::testing
