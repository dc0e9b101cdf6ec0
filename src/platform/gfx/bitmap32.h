// A 32-bit ARGB picture: alpha in the top byte, then red, green, blue; rows
// top-down with no padding. Memory-compatible with a 32-bit top-down DIB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace veltrane::gfx {

using Color32 = std::uint32_t;

constexpr Color32 Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (Color32{a} << 24) | (Color32{r} << 16) | (Color32{g} << 8) | Color32{b};
}
constexpr std::uint8_t AlphaOf(Color32 c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedOf(Color32 c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t GreenOf(Color32 c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(Color32 c) { return static_cast<std::uint8_t>(c); }

struct IntRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const IntRect&) const = default;
};

struct FloatRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const FloatRect&) const = default;
};

class Bitmap32 {
 public:
  Bitmap32() = default;
  // A new bitmap whose pixels are all `fill`. Throws gfx::PictureError "The
  // picture is too large to handle (W x H pixels)." when the size cannot be
  // held: negative, more pixels than kMaxPixels, or memory ran out.
  Bitmap32(int width, int height, Color32 fill = 0);

  // Pictures larger than this are refused instead of exhausting memory. A
  // 32-bit process has 2 GiB of address space, shared with the program, the
  // system's DLLs and the decoder's own buffers, and a picture needs one
  // unbroken block of it: 256 MiB (8192 x 8192) still finds one there. A
  // 64-bit process may take 1 GiB (16384 x 16384).
  static constexpr std::int64_t kMaxPixels =
      sizeof(void*) >= 8 ? std::int64_t{1} << 28 : std::int64_t{1} << 26;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // A bitmap whose pixels someone else allocated: width x height of them, laid
  // out as ours. `release(owner)` hands them back when the bitmap lets go of
  // them. A system drawing surface can so be the picture itself, not a copy.
  static Bitmap32 Adopt(int width, int height, Color32* pixels, void (*release)(void*),
                        void* owner);

  // Resizes; the content is all `fill` afterwards.
  void SetSize(int width, int height, Color32 fill = 0);
  void Clear() { SetSize(0, 0); }
  void Fill(Color32 color);

  Color32* Row(int y) { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
  const Color32* Row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
  Color32 At(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, Color32 c) { Row(y)[x] = c; }
  Color32* Data() { return pixels_.get(); }
  const Color32* Data() const { return pixels_.get(); }

  Bitmap32(const Bitmap32& other);
  Bitmap32& operator=(const Bitmap32& other);
  Bitmap32(Bitmap32&& other) noexcept;
  Bitmap32& operator=(Bitmap32&& other) noexcept;
  ~Bitmap32() = default;

  bool operator==(const Bitmap32& other) const;

 private:
  int width_ = 0;
  int height_ = 0;
  // Zero-filled pixels come from calloc: the system hands out fresh pages
  // already zero, so a picture a decoder is about to overwrite costs no
  // clearing pass, and pages nobody writes are never touched.
  // Value-initialised (both null) for pixels of our own.
  struct Free {
    void (*release)(void*);  // set for adopted pixels, which are not ours to free
    void* owner;
    void operator()(Color32* p) const;
  };
  std::size_t Count() const { return static_cast<std::size_t>(width_) * height_; }
  std::unique_ptr<Color32[], Free> pixels_;
};

}  // namespace veltrane::gfx
