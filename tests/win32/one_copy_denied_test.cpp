// A copy of the program that cannot open the one-copy mutex at all (another
// user's, whose rights leave us none) takes it as held: it waits for the
// running copy's window as a second copy does, then says one runs, and
// never starts a window of its own.
// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/win32/os_win32.h"

namespace veltrane::win32 {
namespace {

// The name every copy of the program makes.
constexpr wchar_t kOneCopyMutex[] = L"Local\\Veltrane.OneCopy";

// Started without arguments; its waits pass on a clock of its own, at once.
class WaitingOs : public Win32Os {
 public:
  std::vector<std::wstring> GetArguments() override { return {}; }
  void Sleep(std::uint32_t ms) override { now_ += ms; }
  std::uint64_t TickCount() override { return now_; }
  std::uint64_t Waited() const { return now_ - kStart; }

 private:
  static constexpr std::uint64_t kStart = 1000000;
  std::uint64_t now_ = kStart;
};

class RecordingUi : public Win32Ui {
 public:
  void ShowMessageBox(ui::Form*, ui::MessageKind, const std::wstring& text,
                      const std::wstring&) override {
    shown.push_back(text);
  }
  void RunMessageLoop(ui::Form&, bool) override { ran = true; }
  std::vector<std::wstring> shown;
  bool ran = false;
};

TEST(Win32OneCopy, AMutexThatCannotBeOpenedMakesTheCopyWaitAndRefuse) {
  // The mutex as another user's session would hold it: a DACL that grants
  // no one anything.
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  ACL acl;
  ASSERT_TRUE(::InitializeAcl(&acl, sizeof acl, ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE));
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  const HANDLE held = ::CreateMutexW(&sa, FALSE, kOneCopyMutex);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(::GetLastError(), 0u) << "the mutex was there before the test";
  // The system refuses it to anyone who asks now, this process included.
  ASSERT_EQ(::CreateMutexW(nullptr, FALSE, kOneCopyMutex), nullptr);
  ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  WaitingOs os;
  RecordingUi ui;
  EXPECT_EQ(app::RunProgram(os, ui), 0);
  EXPECT_FALSE(ui.ran);
  EXPECT_EQ(ui.shown, std::vector<std::wstring>{L"Application is already running in systray."});
  EXPECT_GE(os.Waited(), 10000u);  // as long as for a running copy's answer
  ::CloseHandle(held);
}

}  // namespace
}  // namespace veltrane::win32
