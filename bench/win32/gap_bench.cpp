// How long the window goes without answering during one slideshow change of
// a 24-megapixel JPEG, against the time of the whole change (read, decode,
// fit, stretch, push, save). Another thread sends the window WM_NULL every
// 20 ms and notes when each is answered; the longest wait of one of those
// messages is the gap. The same is measured with the picture read on the GUI
// thread, as every change was before the worker thread.
//
//   veltrane_gapbench.exe [RUNS [idle]]   idle: closes with no decode under way
//
// The program's window is made with its whole start-up (its command line
// left empty); message boxes that start-up raises in a bare prefix (the
// elevation warning, a missing shell key) are answered by a helper thread
// and counted.
// Our headers first: <windows.h> would rename their members by its macros.
#include "app/form1.h"
#include "background/picture_file.h"
#include "background/settings_file.h"
#include "platform/win32/os_win32.h"
#include "platform/win32/ui_win32.h"
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
// clang-format on
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/win32/bench_win32.h"

const char* veltrane::bench::BenchName() { return "gapbench"; }

namespace {

using namespace veltrane;
using namespace veltrane::bench;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr DWORD kPingMs = 20;

// Sends WM_NULL every 20 ms and keeps when each was sent and answered.
class Pinger {
 public:
  struct Ping {
    double sent, answered;
  };
  explicit Pinger(HWND hwnd) : hwnd_(hwnd), thread_([this] { Loop(); }) {}
  ~Pinger() {
    stop_ = true;
    thread_.join();
  }
  // The longest stretch of [from, to] that one message waited for its
  // answer.
  double LongestWait(double from, double to) {
    std::lock_guard lock(mutex_);
    double longest = 0;
    for (const Ping& p : pings_)
      longest = std::max(longest, std::min(p.answered, to) - std::max(p.sent, from));
    return longest;
  }
  int Count(double from, double to) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(pings_.begin(), pings_.end(), [&](const Ping& p) {
      return p.answered >= from && p.sent <= to;
    }));
  }

 private:
  void Loop() {
    while (!stop_) {
      const double sent = Now();
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(hwnd_, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
      const double answered = Now();
      {
        std::lock_guard lock(mutex_);
        pings_.push_back({sent, answered});
      }
      const double next = sent + kPingMs / 1000.0;
      const double left = next - Now();
      if (left > 0) ::Sleep(static_cast<DWORD>(left * 1000));
    }
  }
  HWND hwnd_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Ping> pings_;
  std::thread thread_;
};

// Answers the message boxes of the GUI thread with OK.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(DWORD guiThread) : guiThread_(guiThread), thread_([this] { Loop(); }) {}
  ~BoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  int answered = 0;

 private:
  static BOOL CALLBACK Each(HWND hwnd, LPARAM self) {
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(hwnd)) {
      wchar_t text[512] = {};
      ::GetDlgItemTextW(hwnd, 0xFFFF, text, 512);
      std::fwprintf(stderr, L"gapbench: answered a box: %ls\n", text);
      ::PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
      ++reinterpret_cast<BoxAnswerer*>(self)->answered;
    }
    return TRUE;
  }
  void Loop() {
    while (!stop_) {
      ::EnumThreadWindows(guiThread_, Each, reinterpret_cast<LPARAM>(this));
      ::Sleep(100);
    }
  }
  DWORD guiThread_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs the message loop until `done` holds, the quit message comes (when
// `untilQuit`) or a minute has passed.
template <class Done>
bool PumpUntil(Done done, bool untilQuit = false) {
  const double limit = Now() + 60;
  while (!done()) {
    if (Now() > limit) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT && untilQuit) return true;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}

// The benchmark's own arguments are not pictures for the window to open,
// and the program it runs lies in the benchmark's own folder, so its
// config.ini is the one made there, not the one beside the build.
class BenchOs final : public win32::Win32Os {
 public:
  explicit BenchOs(std::wstring folder) : folder_(std::move(folder)) {}
  std::vector<std::wstring> GetArguments() override { return {}; }
  std::wstring GetModuleFileName() override { return folder_ + L"\\veltrane.exe"; }

 private:
  std::wstring folder_;
};

// The GUI thread's own CPU time (user and kernel), in seconds. Wine counts
// it in the kernel's ticks (10 ms), so one change reads 0 or a multiple of
// 10 ms: the mean over the runs is the figure to read.
double GuiThreadCpu() {
  FILETIME created, exited, kernel, user;
  ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

struct Figures {
  double change = 0, gap = 0;
  int pings = 0;
  double cpu = 0;  // the GUI thread's
};

void Print(const char* label, const std::vector<Figures>& runs) {
  double cpu = 0;
  for (const Figures& f : runs) {
    std::printf(
        "%-22s change %7.1f ms  longest unanswered %7.1f ms  ratio %.3f  (%d pings)  "
        "GUI thread CPU %5.1f ms\n",
        label, f.change * 1000, f.gap * 1000, f.gap / f.change, f.pings, f.cpu * 1000);
    cpu += f.cpu;
  }
  std::printf("%-22s GUI thread CPU per change, mean of %zu: %.1f ms\n", label, runs.size(),
              cpu / static_cast<double>(runs.size()) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Ok(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), "COM");

  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"veltrane-gapbench";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring pictures[2] = {folder + L"\\a.jpg", folder + L"\\b.jpg"};
  for (int i = 0; i < 2; ++i)
    if (::GetFileAttributesW(pictures[i].c_str()) == INVALID_FILE_ATTRIBUTES)
      WritePhotoLike(GUID_ContainerFormatJpeg, pictures[i], kWidth, kHeight, 12345u + i);

  // The slideshow's folder is saved in config.ini before the window starts,
  // as the tray menu's choice leaves it, by the program's own settings file.
  BenchOs os(folder);
  const std::wstring ini = folder + L"\\config.ini";
  ::DeleteFileW(ini.c_str());
  background::SettingsFile settings(os);
  background::WriteSlideshowSettings(settings, {folder, 0});
  win32::Win32Ui ui;
  ui.PrepareApplication();
  ui.SetVisualStyle(L"Light");
  BoxAnswerer boxes(::GetCurrentThreadId());
  auto owned = std::make_unique<app::TForm1>(os, ui);
  app::TForm1& form = *owned;
  form.Show();
  HWND hwnd = reinterpret_cast<HWND>(form.Handle());
  Pinger pinger(hwnd);
  PumpUntil([start = Now()] { return Now() - start > 0.5; });

  std::vector<Figures> worker, guiThread;
  for (int i = 0; i < runs; ++i) {
    // On the worker: the program's own change.
    const std::wstring before = form.PicturePath();
    const double c0 = GuiThreadCpu();
    const double t0 = Now();
    form.Slideshow().NextPicture();
    if (!PumpUntil([&] { return form.PicturePath() != before; })) Die("the change did not come");
    const double t1 = Now();
    const double c1 = GuiThreadCpu();
    worker.push_back({t1 - t0, pinger.LongestWait(t0, t1), pinger.Count(t0, t1), c1 - c0});
    PumpUntil([start = Now()] { return Now() - start > 0.3; });

    // The same steps with the picture read on the GUI thread.
    const std::wstring& next = form.PicturePath() == pictures[0] ? pictures[1] : pictures[0];
    const double d0 = GuiThreadCpu();
    const double s0 = Now();
    form.AcceptPicture(next, background::ReadPictureFile(os, next));
    form.FitSelectionToPicture();
    form.btnPreviewClick(form);
    const double s1 = Now();
    const double d1 = GuiThreadCpu();
    PumpUntil([start = Now()] { return Now() - start > 0.3; });
    guiThread.push_back({s1 - s0, pinger.LongestWait(s0, s1), pinger.Count(s0, s1), d1 - d0});
  }
  std::printf("6000 x 4000 JPEG slideshow changes; a WM_NULL every %lu ms from another thread\n",
              static_cast<unsigned long>(kPingMs));
  Print("worker thread", worker);
  Print("read on the GUI thread", guiThread);
  std::printf("boxes answered at start-up: %d\n", boxes.answered);

  // Closing while a change decodes: the window goes at once, the worker's
  // decode under way ends before the program does.
  const bool decoding = argc <= 2 || std::string(argv[2]) != "idle";
  if (decoding) form.Slideshow().NextPicture();
  const double c0 = Now();
  form.Close();
  PumpUntil([] { return false; }, /*untilQuit=*/true);
  const double quit = Now();
  form.DestroyWindow();
  const double c1 = Now();
  owned.reset();
  const double c2 = Now();
  std::printf(
      "closed %s: quit message after %.1f ms, window gone after %.1f ms, worker done "
      "after %.1f ms\n",
      decoding ? "during a decode" : "idle", (quit - c0) * 1000, (c1 - c0) * 1000,
      (c2 - c0) * 1000);
  return 0;
}
