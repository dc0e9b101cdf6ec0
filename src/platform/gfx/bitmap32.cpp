/*
 * Keeps each bitmap's pixel block, from the C heap or adopted from another owner, in step with its
 * width and height. Constructors and copies that need a new block go through SetSize, which checks
 * the size and allocates. A block stays in use while the pixel count is unchanged, and the deleter
 * stored with it decides how it is given back.
 */
#include "platform/gfx/bitmap32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gfx/picture.h"

namespace veltrane::gfx {

void Bitmap32::Free::operator()(Color32* p) const {
  if (release)
    release(owner);
  else
    std::free(p);
}

Bitmap32 Bitmap32::Adopt(int width, int height, Color32* pixels, void (*release)(void*),
                         void* owner) {
  Bitmap32 b;
  b.pixels_ = std::unique_ptr<Color32[], Free>(pixels, Free{release, owner});
  b.width_ = width;
  b.height_ = height;
  return b;
}

Bitmap32::Bitmap32(int width, int height, Color32 fill) { SetSize(width, height, fill); }

Bitmap32::Bitmap32(const Bitmap32& other) { *this = other; }

Bitmap32& Bitmap32::operator=(const Bitmap32& other) {
  if (this == &other) return *this;
  // Copying 4 x 6 into a 6 x 4 bitmap reuses its 24-pixel block, so adopted pixels are overwritten
  // in place.
  if (Count() != other.Count()) SetSize(other.width_, other.height_);
  width_ = other.width_;
  height_ = other.height_;
  if (Count() != 0) std::memcpy(pixels_.get(), other.pixels_.get(), Count() * sizeof(Color32));
  return *this;
}

Bitmap32::Bitmap32(Bitmap32&& other) noexcept { *this = std::move(other); }

Bitmap32& Bitmap32::operator=(Bitmap32&& other) noexcept {
  if (this == &other) return *this;
  pixels_ = std::move(other.pixels_);
  // The source's pointer is now null; zero sizes keep its Count() from covering pixels it lost.
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  return *this;
}

bool Bitmap32::operator==(const Bitmap32& other) const {
  return width_ == other.width_ && height_ == other.height_ &&
         (Count() == 0 ||
          std::memcmp(pixels_.get(), other.pixels_.get(), Count() * sizeof(Color32)) == 0);
}

void Bitmap32::SetSize(int width, int height, Color32 fill) {
  CheckPixelCount(width, height);
  // 0 x 5 is stored as 0 x 0, so bitmaps emptied here compare equal.
  if (width == 0 || height == 0) width = height = 0;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (count != Count()) {
    // Exactly the size asked for; on failure this bitmap stays as it was.
    Color32* fresh = nullptr;
    if (count != 0) {
      fresh = static_cast<Color32*>(fill == 0 ? std::calloc(count, sizeof(Color32))
                                              : std::malloc(count * sizeof(Color32)));
      if (!fresh) ThrowTooLarge(width, height);
    }
    pixels_ = std::unique_ptr<Color32[], Free>(fresh, Free{});
    width_ = width;
    height_ = height;
    // calloc already delivered zeros; any other fill is written below.
    if (fill == 0) return;
  }
  width_ = width;
  height_ = height;
  std::fill_n(pixels_.get(), count, fill);
}

void Bitmap32::Fill(Color32 color) { std::fill_n(pixels_.get(), Count(), color); }

}  // namespace veltrane::gfx
