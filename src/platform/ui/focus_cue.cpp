#include "platform/ui/focus_cue.h"

#include <algorithm>

namespace veltrane::ui {

void DrawFocusCue(gfx::Bitmap32& buffer, const Scale& scale, gfx::Color32 dark,
                  gfx::Color32 light) {
  const int w = buffer.Width(), h = buffer.Height();
  if (w == 0 || h == 0) return;
  // Square dots of one logical pixel, alternating along the frame.
  const int n = scale.Length(1);
  auto dot = [&](int x, int y) { buffer.Set(x, y, (x / n + y / n) % 2 ? light : dark); };
  const int band = std::min({n, w, h});
  for (int x = 0; x < w; ++x)
    for (int k = 0; k < band; ++k) {
      dot(x, k);
      dot(x, h - 1 - k);
    }
  for (int y = band; y + band < h; ++y)
    for (int k = 0; k < band; ++k) {
      dot(k, y);
      dot(w - 1 - k, y);
    }
}

}  // namespace veltrane::ui
