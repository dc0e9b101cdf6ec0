// Any config.ini through the whole start-up on the simulated desktop, with the
// Start Screen running and a picture on disk that the file may name: the
// program must come up without a memory fault and without an exception
// escaping its creation sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/form1.h"
#include "bmp_file.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/headless/ui_headless.h"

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
  desktop.WriteFile(L"C:\\Pictures\\p.bmp", testing::BmpFile(320, 200));
  desktop.WriteFile(L"C:\\Program Files\\Veltrane\\config.ini",
                    std::vector<std::uint8_t>(data, data + size));
  headless::HeadlessOs os{desktop};
  headless::HeadlessUi ui{desktop};
  app::TForm1 form(os, ui);
  ui.Pump();
  return 0;
}
