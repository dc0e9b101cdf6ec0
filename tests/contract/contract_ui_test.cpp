// What the widget backends must do alike, because the program's handlers rely
// on it: when a form's destruction handler runs, and how a timer re-arms.
#include <string>

#include "contract/contract_fixture.h"

namespace veltrane::contract {
namespace {

class ContractUiTest : public ContractTest {
 protected:
  // A class name of this run only, so no other window matches.
  std::wstring FormClass() {
    return L"VeltraneContractForm" + std::to_wstring(Os().TickCount() % 100000);
  }
};

// The destruction handler removes the tray icon, which needs the window's
// handle: it must run while the window still exists, once.
TEST_F(ContractUiTest, TheDestructionHandlerRunsOnceFromTheWindowsDestruction) {
  struct Case {
    bool throughTheLoop;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    const std::wstring cls = FormClass() + (c.throughTheLoop ? L"L" : L"R");
    int runs = 0;
    bool windowThere = false;
    {
      ui::Form form("Form1", Backend().Ui(), cls);
      form.CreateWindow();
      const os::Hwnd hwnd = form.Handle();
      ASSERT_NE(hwnd, 0u);
      form.onDestroy = [&] {
        ++runs;
        windowThere = Os().FindWindow(cls) == hwnd && form.Handle() == hwnd;
      };
      if (c.throughTheLoop) {
        form.Close();
        Backend().Ui().RunMessageLoop(form, false);
        EXPECT_EQ(runs, 1) << "the loop's end destroys the window";
        EXPECT_EQ(Os().FindWindow(cls), 0u);
        EXPECT_EQ(form.Handle(), 0u);
      }
      EXPECT_EQ(runs, c.throughTheLoop ? 1 : 0);
    }  // the form's windows go with it
    EXPECT_EQ(runs, 1) << c.throughTheLoop;
    EXPECT_TRUE(windowThere) << c.throughTheLoop;
    EXPECT_EQ(Os().FindWindow(cls), 0u);
  }
}

// Setting the interval of a running timer starts it anew: the next tick comes
// a whole new interval later. (Starting a running timer does not; the model
// never asks the backend for that.)
TEST_F(ContractUiTest, SettingTheIntervalOfARunningTimerStartsItsIntervalAnew) {
  ui::Form form("Form1", Backend().Ui(), FormClass());
  form.CreateWindow();
  ui::Timer timer("Timer1", form);
  int ticks = 0;
  timer.onTimer = [&](ui::Timer&) { ++ticks; };
  timer.SetInterval(600);
  timer.SetEnabled(true);
  Backend().RunFor(400);
  timer.SetInterval(600);
  Backend().RunFor(400);  // 800 ms after the start, 400 after the new interval
  EXPECT_EQ(ticks, 0);
  Backend().RunFor(400);
  EXPECT_EQ(ticks, 1);
  timer.SetEnabled(false);
  form.DestroyWindow();
}

}  // namespace
}  // namespace veltrane::contract
