// How long the program takes from its start to its window shown, against a
// bare Win32 window with the same styles, under Wine. Each run starts every
// case once, in an order that turns from run to run, so a change in the
// machine's load falls on all of them alike:
//   bare      the bare window (veltrane_barewindow.exe beside the program)
//   none      the program with no config.ini beside it
//   1920x1080 config.ini names a saved 1920 x 1080 JPEG
//   24 MP     config.ini names a saved 6000 x 4000 JPEG
//
//   veltrane_startupbench.exe RUNS PROGRAM [PROGRAM...]
//
// Several programs (a build before a change and after it) take turns in the
// same runs. Each case runs a copy of its program in a folder of its own under %TEMP%. Wine
// gives its programs an elevated token, so the program's start shows the
// elevation warning before its window; the benchmark answers it as soon as
// it sees it and leaves the time the box was up out of the figure (the box's
// own making stays in). The started copy is ended once its window shows.
#include "background/settings_file.h"
#include "platform/win32/os_win32.h"
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
// clang-format on
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/win32/bench_win32.h"

const char* veltrane::bench::BenchName() { return "startupbench"; }

namespace {

using namespace veltrane;
using namespace veltrane::bench;

struct Case {
  std::string label;
  std::wstring folder;   // holds the program's copy, and its config.ini if any
  std::wstring program;  // the file started
  std::wstring windowClass;
  std::wstring picture;  // saved in config.ini before each start; empty: no config.ini
  std::vector<double> shown, boxUp;
};

struct Watch {
  DWORD pid = 0;
  const std::wstring* windowClass = nullptr;
  HWND box = nullptr;
  bool shown = false;
};

BOOL CALLBACK Look(HWND hwnd, LPARAM param) {
  Watch& w = *reinterpret_cast<Watch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid != w.pid || !::IsWindowVisible(hwnd)) return TRUE;
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  if (*w.windowClass == name) w.shown = true;
  if (std::wstring(name) == L"#32770") w.box = hwnd;
  return TRUE;
}

class ProgramOs final : public win32::Win32Os {
 public:
  explicit ProgramOs(std::wstring program) : program_(std::move(program)) {}
  std::wstring GetModuleFileName() override { return program_; }

 private:
  std::wstring program_;
};

void Prepare(const Case& c) {
  const std::wstring ini = c.folder + L"\\config.ini";
  ::DeleteFileW(ini.c_str());
  if (c.picture.empty()) return;
  ProgramOs os(c.program);
  background::SettingsFile file(os);
  background::SavedState state;
  state.picture = c.picture;
  state.selection = {0, 0, 320, 180};
  state.tilesOpacity = 128;
  background::SaveSettings(file, state);
}

// From CreateProcess to the case's window visible, less the time the
// elevation box was up.
void RunOnce(Case& c) {
  Prepare(c);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring commandLine = L"\"" + c.program + L"\"";
  const double t0 = Now();
  if (!::CreateProcessW(c.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        c.folder.c_str(), &si, &pi))
    Die("start the program", HRESULT_FROM_WIN32(::GetLastError()));
  Watch watch{pi.dwProcessId, &c.windowClass};
  double boxSeen = 0, boxUp = 0;
  HWND answered = nullptr;
  for (;;) {
    watch.box = nullptr;
    ::EnumWindows(Look, reinterpret_cast<LPARAM>(&watch));
    if (watch.shown) break;
    if (watch.box && watch.box != answered) {
      boxSeen = Now();
      answered = watch.box;
      ::PostMessageW(watch.box, WM_COMMAND, IDOK, 0);
    }
    if (answered && !watch.box && boxSeen) {
      boxUp += Now() - boxSeen;
      boxSeen = 0;
    }
    if (::WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) Die("the program ended early");
    if (Now() - t0 > 60) Die("no window within a minute");
  }
  const double t1 = Now();
  if (boxSeen) boxUp += t1 - boxSeen;
  ::TerminateProcess(pi.hProcess, 0);
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  c.shown.push_back(t1 - t0 - boxUp);
  c.boxUp.push_back(boxUp);
  ::Sleep(300);  // the system forgets the ended process's windows and tray icon
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: veltrane_startupbench RUNS PROGRAM [PROGRAM...]\n");
    return 64;
  }
  const int runs = std::max(1, _wtoi(argv[1]));
  std::vector<std::wstring> programs;
  for (int i = 2; i < argc; ++i) {
    wchar_t full[MAX_PATH];
    ::GetFullPathNameW(argv[i], MAX_PATH, full, nullptr);
    programs.push_back(full);
  }
  Ok(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "COM");

  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"veltrane-startupbench";
  ::CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring fhd = root + L"\\fhd.jpg", large = root + L"\\24mp.jpg";
  if (::GetFileAttributesW(fhd.c_str()) == INVALID_FILE_ATTRIBUTES)
    WritePhotoLike(GUID_ContainerFormatJpeg, fhd, 1920, 1080, 777u);
  if (::GetFileAttributesW(large.c_str()) == INVALID_FILE_ATTRIBUTES)
    WritePhotoLike(GUID_ContainerFormatJpeg, large, 6000, 4000, 778u);

  std::vector<Case> cases;
  const auto add = [&](std::string label, const std::wstring& sub, const std::wstring& from,
                       const wchar_t* windowClass, const std::wstring& picture) {
    Case c{std::move(label), root + L"\\" + sub, {}, windowClass, picture, {}, {}};
    ::CreateDirectoryW(c.folder.c_str(), nullptr);
    c.program = c.folder + L"\\" + from.substr(from.find_last_of(L"\\/") + 1);
    if (!::CopyFileW(from.c_str(), c.program.c_str(), FALSE))
      Die("copy the program", HRESULT_FROM_WIN32(::GetLastError()));
    cases.push_back(std::move(c));
  };
  add("bare window", L"bare", FolderOf(programs[0]) + L"\\veltrane_barewindow.exe",
      L"VeltraneBareWindow", L"");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    char tag[16] = "";
    if (programs.size() > 1) std::snprintf(tag, sizeof tag, "#%zu ", p + 1);
    const std::wstring n = std::to_wstring(p + 1);
    add(std::string(tag) + "no config.ini", L"none" + n, programs[p], L"Veltrane", L"");
    add(std::string(tag) + "saved 1920x1080", L"fhd" + n, programs[p], L"Veltrane", fhd);
    add(std::string(tag) + "saved 6000x4000", L"24mp" + n, programs[p], L"Veltrane", large);
  }

  for (int r = 0; r < runs; ++r)
    for (std::size_t i = 0; i < cases.size(); ++i) RunOnce(cases[(i + r) % cases.size()]);

  for (std::size_t p = 0; p < programs.size(); ++p)
    std::printf("#%zu %ls\n", p + 1, programs[p].c_str());
  const double bareMs = Median(cases[0].shown) * 1000;
  std::printf("start to window shown, median of %d interleaved runs (all runs in brackets)\n",
              runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const double ms = Median(c.shown) * 1000;
    // Each program's own start with no config.ini is its reference too.
    const double noneMs = i == 0 ? ms : Median(cases[1 + (i - 1) / 3 * 3].shown) * 1000;
    std::printf("%-20s %7.1f ms  x%.2f of bare  x%.2f of no config.ini  box up %.1f ms  [",
                c.label.c_str(), ms, ms / bareMs, ms / noneMs, Median(c.boxUp) * 1000);
    for (double s : c.shown) std::printf(" %.0f", s * 1000);
    std::printf(" ]\n");
  }
  return 0;
}
