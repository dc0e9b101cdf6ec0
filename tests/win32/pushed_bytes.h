// What a whole-picture Apply & Save pushes, reduced to one checksum per case,
// for a picture whose every pixel differs from its neighbours (so a rounding
// that drifts by one level anywhere shows). The native build computes the
// reference; the Windows programs must push the very same bytes.
//
// To take a deliberate change of the pictures: run the native test
// (veltrane_tests --gtest_filter=PushedBytes.*); its failure gives each
// case's new checksum to write below.
#pragma once

#include <cstdint>

#include "background/crop.h"
#include "platform/gfx/bitmap32.h"

namespace veltrane::pushed_bytes {

struct Case {
  int pictureW, pictureH, screenW, screenH;
  gfx::Sampling sampling;
  std::uint64_t checksum;  // Fnv1a of the pushed pixels, as the native build makes them
};

inline constexpr Case kCases[] = {
    {900, 1200, 1920, 1080, gfx::Sampling::Smooth, 0x0626A0EA79F23A8Dull},
    {900, 1200, 1920, 1080, gfx::Sampling::Nearest, 0x0EEEC945853D95B9ull},
    {3000, 800, 1366, 768, gfx::Sampling::Smooth, 0xAB3571DFD23406AEull},
    {1600, 1200, 1280, 1024, gfx::Sampling::Smooth, 0x1126388A974BED9Bull},
};

// Smooth light and a fine grain of every channel.
inline gfx::Bitmap32 Grain(int w, int h) {
  gfx::Bitmap32 b(w, h);
  std::uint32_t state = 0x9E3779B9u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const auto level = [&](int base, int shift) {
        return static_cast<std::uint8_t>(base + ((state >> shift) & 63));
      };
      b.Set(x, y,
            gfx::Argb(255, level(120 * x / w, 8), level(150 * y / h, 16),
                      level(100 * (x + y) / (w + h), 24)));
    }
  return b;
}

inline std::uint64_t Fnv1a(const gfx::Bitmap32& b) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const gfx::Color32 c = b.At(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (c >> shift) & 0xFF;
        hash *= 0x100000001B3ull;
      }
    }
  return hash;
}

inline std::uint64_t PushedChecksum(const Case& c) {
  return Fnv1a(background::WholePictureToScreen(Grain(c.pictureW, c.pictureH), c.screenW, c.screenH,
                                                c.sampling));
}

}  // namespace veltrane::pushed_bytes
