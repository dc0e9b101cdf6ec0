// Any bytes under every picture file name the open dialog offers, through
// the same dispatch as the program (format by first bytes and extension,
// stated size, decoder) with the simulated desktop's decoders. Only our own
// error may come out, and a picture only of a size we hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "background/picture_file.h"
#include "platform/error.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrane;
  static headless::Desktop desktop;
  static headless::HeadlessOs os(desktop);
  static const wchar_t* const kNames[] = {L"a.jpg", L"a.gif", L"a.png", L"a.tif",
                                          L"a.ico", L"a.emf", L"a.wmf", L"a.bmp"};
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (const wchar_t* name : kNames) {
    try {
      const gfx::Bitmap32 picture = background::DecodePicture(os, name, bytes);
      if (std::int64_t{picture.Width()} * picture.Height() > gfx::Bitmap32::kMaxPixels)
        std::abort();
      if (!picture.Empty()) {
        volatile gfx::Color32 last = picture.At(picture.Width() - 1, picture.Height() - 1);
        (void)last;
      }
    } catch (const Error&) {
    }
  }
  desktop.ClearLog();
  return 0;
}
