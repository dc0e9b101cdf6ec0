// Any bytes as a bitmap file: the reader either gives a picture that its
// data can pay for, or refuses in one of its two sentences.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/gfx/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrane;
  const std::vector<std::uint8_t> bytes(data, data + size);
  try {
    const gfx::Bitmap32 picture = gfx::ReadBmp(bytes);
    const std::int64_t pixels = std::int64_t{picture.Width()} * picture.Height();
    if (picture.Empty() || pixels > gfx::Bitmap32::kMaxPixels) std::abort();
    // Every pixel comes from at least a sixteenth of a byte (1 bit, or a
    // 255-pixel run in two bytes): a picture far larger than that was paid
    // for by memory, not by data.
    if (pixels > std::int64_t{128} * static_cast<std::int64_t>(size)) std::abort();
    // Touch the last pixel: the buffer is as large as the size says.
    volatile gfx::Color32 last = picture.At(picture.Width() - 1, picture.Height() - 1);
    (void)last;
  } catch (const Error& e) {
    if (e.Message() != L"Bitmap image is not valid" &&
        e.Message().rfind(L"The picture is too large to handle (", 0) != 0)
      std::abort();
  }
  return 0;
}
