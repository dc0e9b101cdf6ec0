#include "platform/gfx/bitmap32.h"

#include <algorithm>
#include <new>

#include "platform/gfx/picture.h"

namespace veltrane::gfx {

Bitmap32::Bitmap32(int width, int height, Color32 fill) { SetSize(width, height, fill); }

void Bitmap32::SetSize(int width, int height, Color32 fill) {
  CheckPixelCount(width, height);
  if (width == 0 || height == 0) width = height = 0;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (count == pixels_.size()) {
    std::fill(pixels_.begin(), pixels_.end(), fill);
  } else {
    // Exactly the size asked for; on failure this bitmap stays as it was.
    try {
      std::vector<Color32> fresh(count, fill);
      pixels_.swap(fresh);
    } catch (const std::bad_alloc&) {
      ThrowTooLarge(width, height);
    }
  }
  width_ = width;
  height_ = height;
}

void Bitmap32::Fill(Color32 color) { std::fill(pixels_.begin(), pixels_.end(), color); }

}  // namespace veltrane::gfx
