// Any config.ini through the whole start-up on the simulated desktop, with the
// Start Screen running and a picture on disk that the file may name: the
// program must come up without a memory fault and without an exception
// escaping its creation sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/form1.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/ui_headless.h"

namespace {

// A 24-bit bottom-up bitmap of the given size, a gradient.
std::vector<std::uint8_t> BmpFile(int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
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
      const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + x * 3;
      b[at] = static_cast<std::uint8_t>(x);
      b[at + 1] = static_cast<std::uint8_t>(y);
    }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrane;
  headless::Desktop desktop;
  // A small screen keeps each run quick; the start-up does not depend on its size.
  desktop.screenWidth = 640;
  desktop.screenHeight = 360;
  desktop.MakeFolder(L"C:\\Program Files\\Veltrane");
  desktop.CreateRegKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid");
  desktop.CreateRegKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent");
  desktop.AddStartScreen();
  desktop.WriteFile(L"C:\\Pictures\\p.bmp", BmpFile(320, 200));
  desktop.WriteFile(L"C:\\Program Files\\Veltrane\\config.ini",
                    std::vector<std::uint8_t>(data, data + size));
  headless::HeadlessOs os{desktop};
  headless::HeadlessUi ui{desktop};
  app::TForm1 form(os, ui);
  ui.Pump();
  return 0;
}
