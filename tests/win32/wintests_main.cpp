// The Windows test program. COM is started first because the picture
// decoders use the system's imaging component.
//
// Started as "veltrane_wintests.exe --echo-arguments <file> ...", it writes
// the version the boundary reports ("major.minor"), then the arguments it
// reports, one per line, to <file> and ends: the argument and version tests
// run it as a child process with a command line and a version of their own.
// As "--echo-scale <file>" it writes the display scales the backend takes
// (display_scale_win32_test.cpp).
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/os_win32.h"

namespace veltrane::win32 {
int EchoDisplayScale();
}

namespace {

int EchoArguments() {
  veltrane::win32::Win32Os os;
  const std::vector<std::wstring> arguments = os.GetArguments();
  FILE* out = _wfopen(arguments.at(1).c_str(), L"wb");
  if (!out) return 2;
  // First the version the system reports to this program, as "major.minor".
  const veltrane::os::Version version = os.GetVersion();
  const std::wstring reported =
      std::to_wstring(version.major) + L"." + std::to_wstring(version.minor) + L"\n";
  std::fwrite(reported.data(), sizeof(wchar_t), reported.size(), out);
  for (const std::wstring& argument : arguments) {
    std::fwrite(argument.data(), sizeof(wchar_t), argument.size(), out);
    std::fwrite(L"\n", sizeof(wchar_t), 1, out);
  }
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--echo-arguments") == 0) return EchoArguments();
  if (argc >= 3 && std::strcmp(argv[1], "--echo-scale") == 0)
    return veltrane::win32::EchoDisplayScale();
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  ::CoUninitialize();
  return result;
}
