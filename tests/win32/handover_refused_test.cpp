// A second copy hands its picture to the running copy's window; while that
// window is not ready it asks again, and when it does not take the record
// (a copy of another version, say), the second copy says so instead of
// ending in silence.
// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/win32/os_win32.h"

namespace veltrane::win32 {
namespace {

// The running copy: a window of the program's class that answers the
// records in turn with `answers` (the last one repeats) and keeps what it
// was sent.
std::vector<LRESULT> answers;
std::vector<std::vector<std::uint8_t>> received;

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_COPYDATA) return ::DefWindowProcW(hwnd, msg, wp, lp);
  const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lp);
  const auto* bytes = static_cast<const std::uint8_t*>(record->lpData);
  received.emplace_back(bytes, bytes + record->cbData);
  return answers[std::min(received.size(), answers.size()) - 1];
}

class Receiver {
 public:
  Receiver() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // The program's class may be registered already by an earlier test.
    if (!::GetClassInfoExW(instance, kClass, &existing)) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = ReceiverProc;
      wc.hInstance = instance;
      wc.lpszClassName = kClass;
      ownClass_ = ::RegisterClassW(&wc) != 0;
    }
    hwnd_ = ::CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              instance, nullptr);
    if (hwnd_ && !ownClass_)
      ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReceiverProc));
  }
  ~Receiver() {
    if (hwnd_) ::DestroyWindow(hwnd_);
    // Leaves the class for the program's own windows to register.
    if (ownClass_) ::UnregisterClassW(kClass, ::GetModuleHandleW(nullptr));
  }
  HWND hwnd() const { return hwnd_; }

 private:
  static constexpr const wchar_t* kClass = L"Veltrane";
  HWND hwnd_ = nullptr;
  bool ownClass_ = false;
};

class SecondCopyOs : public Win32Os {
 public:
  std::vector<std::wstring> GetArguments() override { return {L"C:\\Pictures\\photo.jpg"}; }
};

class RecordingUi : public Win32Ui {
 public:
  void ShowMessageBox(ui::Form*, ui::MessageKind, const std::wstring& text,
                      const std::wstring&) override {
    shown.push_back(text);
  }
  std::vector<std::wstring> shown;
};

TEST(Win32SecondCopy, ARefusedRecordIsSaidANotReadyOneAskedAgainAndATakenOneIsNot) {
  const std::vector<std::uint8_t> record =
      app::EncodeHandover({app::Command::Action::Picture, false, L"C:\\Pictures\\photo.jpg"});
  const auto refused = static_cast<LRESULT>(app::HandoverAnswer::Refused);
  const auto taken = static_cast<LRESULT>(app::HandoverAnswer::Taken);
  const auto notReady = static_cast<LRESULT>(app::HandoverAnswer::NotReady);
  struct Case {
    const char* what;
    std::vector<LRESULT> answers;
    std::size_t sent;
    std::vector<std::wstring> shown;
  } cases[] = {
      {.what = "refused",
       .answers = {refused},
       .sent = 1,
       .shown = {L"Veltrane is already running but did not take the picture\n"
                 L"C:\\Pictures\\photo.jpg"}},
      {.what = "taken", .answers = {taken}, .sent = 1, .shown = {}},
      {.what = "not ready, then taken",
       .answers = {notReady, notReady, taken},
       .sent = 3,
       .shown = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Receiver running;
    ASSERT_TRUE(running.hwnd());
    answers = c.answers;
    received.clear();
    SecondCopyOs os;
    RecordingUi ui;
    EXPECT_EQ(app::RunProgram(os, ui), 0);
    ASSERT_EQ(received.size(), c.sent);
    for (const auto& bytes : received) EXPECT_EQ(bytes, record);
    EXPECT_EQ(ui.shown, c.shown);
  }
}

}  // namespace
}  // namespace veltrane::win32
