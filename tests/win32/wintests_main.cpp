// The Windows test program. COM is started first because the picture
// decoders use the system's imaging component.
//
// Started as "veltrane_wintests.exe --echo-arguments <file> ...", it writes
// the arguments the boundary reports, one per line, to <file> and ends: the
// argument test runs it as a child process with a command line of its own.
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/os_win32.h"

namespace {

int EchoArguments() {
  veltrane::win32::Win32Os os;
  const std::vector<std::wstring> arguments = os.GetArguments();
  FILE* out = _wfopen(arguments.at(1).c_str(), L"wb");
  if (!out) return 2;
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
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  ::CoUninitialize();
  return result;
}
