// A small picture file for tests and fuzz targets that need one on the
// simulated desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::testing {

// A 24-bit bottom-up Windows bitmap of the given size whose pixel (x, y),
// visited row by row from the top, is `bgr(x, y, out)` writing blue, green
// and red to out[0..2].
template <typename Bgr>
std::vector<std::uint8_t> BmpFileOf(int w, int h, Bgr bgr) {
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
    for (int x = 0; x < w; ++x)
      bgr(x, y, &b[54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3]);
  return b;
}

// Pixel (x, y) has red x, green y and blue 7 (mod 256), so crops can be
// traced back.
inline std::vector<std::uint8_t> BmpFile(int w, int h) {
  return BmpFileOf(w, h, [](int x, int y, std::uint8_t* out) {
    out[0] = 7;
    out[1] = static_cast<std::uint8_t>(y);
    out[2] = static_cast<std::uint8_t>(x);
  });
}

}  // namespace veltrane::testing
