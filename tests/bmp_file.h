// A small picture file for tests and fuzz targets that need one on the
// simulated desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::testing {

// A 24-bit bottom-up Windows bitmap of the given size; pixel (x, y) has red x,
// green y and blue 7 (mod 256), so crops can be traced back.
inline std::vector<std::uint8_t> BmpFile(int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride) * h;
  std::vector<std::uint8_t> b(size, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
      b[at] = 7;
      b[at + 1] = static_cast<std::uint8_t>(y);
      b[at + 2] = static_cast<std::uint8_t>(x);
    }
  return b;
}

}  // namespace veltrane::testing
