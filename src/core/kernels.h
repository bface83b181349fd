// The seven resampling kernels and FilterTable. Each kernel maps a single to
// a single; the arithmetic between stores is done in extended precision
// (long double, the 80-bit x87 type on x86-64) and rounded to a single where
// a value is stored, so the results are the same bits on every run.
#pragma once

#include <array>
#include <string_view>

namespace orvane::core {

using KernelFunc = float (*)(float);

float KernelBox(float x);
float KernelTriangle(float x);
float KernelHermite(float x);
float KernelBell(float x);
float KernelBSpline(float x);
float KernelLanczos3(float x);
float KernelMitchell(float x);
// sin(pi y) / (pi y), a single like every kernel value.
float KernelSinc(float y);

struct FilterEntry {
  std::string_view name;
  KernelFunc kernel;
  float support;  // half-width beyond which the kernel is zero
};

constexpr int kFilterCount = 7;
// In the order of the filter choice; index 5 (Lanczos3) is the default.
extern const std::array<FilterEntry, kFilterCount> FilterTable;
constexpr int kDefaultFilterIndex = 5;

}  // namespace orvane::core
