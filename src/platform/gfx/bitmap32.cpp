#include "platform/gfx/bitmap32.h"

#include <algorithm>

#include "platform/error.h"

namespace veltrane::gfx {

Bitmap32::Bitmap32(int width, int height, Color32 fill) { SetSize(width, height, fill); }

void Bitmap32::SetSize(int width, int height, Color32 fill) {
  if (width < 0 || height < 0 || std::int64_t{width} * height > kMaxPixels)
    throw Error(L"The picture is too large to handle (" + std::to_wstring(width) + L" x " +
                std::to_wstring(height) + L" pixels)");
  if (width == 0 || height == 0) width = height = 0;
  pixels_.assign(static_cast<std::size_t>(width) * height, fill);
  pixels_.shrink_to_fit();
  width_ = width;
  height_ = height;
}

void Bitmap32::Fill(Color32 color) { std::fill(pixels_.begin(), pixels_.end(), color); }

}  // namespace veltrane::gfx
