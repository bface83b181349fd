// Small helpers shared by the tests: exact-text exception checks and tiny
// pictures made in code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "core/bitmap.h"
#include "sanitized.h"

// Checks that `statement` throws `type` whose what() is exactly `text`.
#define EXPECT_THROW_TEXT(statement, type, text)                                  \
  do {                                                                            \
    try {                                                                         \
      statement;                                                                  \
      ADD_FAILURE() << "expected " #type " \"" << (text) << "\", nothing thrown"; \
    } catch (const type& e) {                                                     \
      EXPECT_EQ(std::string(e.what()), std::string(text));                        \
    } catch (const std::exception& e) {                                           \
      ADD_FAILURE() << "expected " #type ", got another error: " << e.what();     \
    }                                                                             \
  } while (0)

namespace orvane::testing {

inline core::Bitmap Solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  core::Bitmap bmp(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      p[x * 3] = b;
      p[x * 3 + 1] = g;
      p[x * 3 + 2] = r;
    }
  }
  return bmp;
}

inline core::Bitmap Noise(int w, int h, std::uint32_t seed) {
  core::Bitmap bmp(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < w * 3; ++x) p[x] = std::uint8_t(rng());
  }
  return bmp;
}

// Black and white squares of `cell` pixels: hard edges that make the
// Lanczos and Mitchell kernels overshoot.
inline core::Bitmap Checker(int w, int h, int cell) {
  core::Bitmap bmp(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t v = ((x / cell + y / cell) % 2) ? 255 : 0;
      p[x * 3] = p[x * 3 + 1] = p[x * 3 + 2] = v;
    }
  }
  return bmp;
}

// A smooth diagonal gradient in every channel.
inline core::Bitmap Gradient(int w, int h) {
  core::Bitmap bmp(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      p[x * 3] = std::uint8_t((x * 255) / std::max(w - 1, 1));
      p[x * 3 + 1] = std::uint8_t((y * 255) / std::max(h - 1, 1));
      p[x * 3 + 2] = std::uint8_t(((x + y) * 255) / std::max(w + h - 2, 1));
    }
  }
  return bmp;
}

}  // namespace orvane::testing
