// The display scale the backend takes from the system: the system dpi (which
// a process reads when it starts, so a child process runs with the setting
// under test), and smaller for a window whose frame would not fit the work
// area at it.
// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace veltrane::win32 {

// Started as "veltrane_wintests.exe --echo-scale <file>": writes the system's
// scale as the backend takes it, then the scale each of two windows is drawn
// at, to <file>.
int EchoDisplayScale() {
  const std::wstring file = Win32Os().GetArguments().at(1);
  // As the program's manifest declares it.
  ::SetProcessDPIAware();
  Win32Ui ui;
  RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 2;
  const int system = ui.DisplayScale().Dpi();
  // A window whose client alone fits the work area at the system's scale,
  // and one that fits with its frame too.
  const ui::Scale scale(system);
  const int fullHeight = scale.ToLogical(work.bottom - work.top - 1);
  std::wstring out = std::to_wstring(system);
  for (const int height : {fullHeight / 2, fullHeight}) {
    ui::Form form("Probe", ui, L"VeltraneScaleProbe");
    form.SetClientSize({300, height});
    form.CreateWindow();
    out += L" " + std::to_wstring(ui.DisplayScale().Dpi());
  }
  FILE* f = _wfopen(file.c_str(), L"wb");
  if (!f) return 2;
  std::fwrite(out.data(), sizeof(wchar_t), out.size(), f);
  std::fclose(f);
  return 0;
}

namespace {

constexpr const wchar_t* kDesktopKey = L"Control Panel\\Desktop";

// This program again, as "--echo-scale <file>"; what it wrote.
std::wstring RunChild() {
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring file =
      std::wstring(temp) + L"veltrane-scale-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\" --echo-scale \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return L"(not started)";
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  std::wstring text;
  if (FILE* f = _wfopen(file.c_str(), L"rb")) {
    wchar_t unit = 0;
    while (std::fread(&unit, sizeof unit, 1, f) == 1) text += unit;
    std::fclose(f);
  }
  ::DeleteFileW(file.c_str());
  return text;
}

TEST(Win32DisplayScale, TheSystemDpiIsTakenAndTheFrameCountsInWhatFits) {
  struct Case {
    DWORD logPixels;
    const wchar_t* expected;  // the system's scale, then a small window's, then a tall one's
  } cases[] = {{120, L"120 120 96"}, {144, L"144 144 120"}, {96, L"96 96 72"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logPixels);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD,
                                &c.logPixels, sizeof c.logPixels),
              ERROR_SUCCESS);
    EXPECT_EQ(RunChild(), c.expected);
  }
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
}

}  // namespace
}  // namespace veltrane::win32
