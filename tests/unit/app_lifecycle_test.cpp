// The program's life on the simulated desktop where it must match what the
// real system does: the single-instance check before any set-up, message boxes
// after the quit request, and the tray icon going with the window.
#include "app/program.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;

class LifecycleTest : public AppTest {};

TEST_F(LifecycleTest, TheSingleInstanceCheckComesBeforeAnySetUp) {
  ui.onIdle = [&] {
    ui.PostQuit();
    return true;
  };
  app::RunProgram(os, ui);
  const auto calls = desktop.LogTexts();
  ASSERT_GE(calls.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              ElementsAre("CommandLineToArgvW()", "CreateMutexW(\"Local\\Veltrane.OneCopy\")",
                          "FindWindowW(\"Veltrane\")", "PrepareApplication()",
                          "SetVisualStyle(\"Light\")"));

  // A second copy stops at the check.
  desktop.ClearLog();
  desktop.AddWindow(L"Veltrane");
  app::RunProgram(os, ui);
  EXPECT_TRUE(desktop.LogTexts("PrepareApplication").empty());
}

// On an old system the quit request is pending while the rest of the start-up
// runs; every later box meets it in its own modal loop and closes at once.
TEST_F(LifecycleTest, MessageBoxesAfterTheQuitRequestCloseAtOnce) {
  desktop.version = {6, 1};
  desktop.elevationType = 2;
  desktop.elevated = 1;
  int answered = 0;
  ui.onMessageBox = [&](const headless::MessageBoxRecord&) { ++answered; };
  app::RunProgram(os, ui);
  ASSERT_EQ(MessageTexts(),
            (std::vector<std::wstring>{L"This tool is only for Windows 8",
                                       L"There is no need to start this application as admin."}));
  EXPECT_FALSE(ui.messageBoxes[0].closedByQuit);
  EXPECT_TRUE(ui.messageBoxes[1].closedByQuit);
  EXPECT_EQ(answered, 1);
}

TEST_F(LifecycleTest, TheTrayIconGoesOnceWithTheWindowHoweverItEnds) {
  for (bool throughTheLoop : {true, false}) {
    desktop.ClearLog();
    Start();
    const os::Hwnd main = form->Handle();
    bool windowThereWhenRemoved = false;
    // The tray's view of the removal: the window must still exist then.
    desktop.taskbarExists = true;
    const auto check = [&] {
      windowThereWhenRemoved = desktop.Find(main) != nullptr && desktop.trayIcons.count(100) == 1;
    };
    form->onDestroy = [&, previous = form->onDestroy] {
      check();
      previous();
    };
    if (throughTheLoop) {
      form->Close();
      ui.RunMessageLoop(*form, false);
      EXPECT_EQ(desktop.Find(main), nullptr);
    }
    form.reset();
    EXPECT_TRUE(windowThereWhenRemoved) << throughTheLoop;
    EXPECT_TRUE(desktop.trayIcons.empty()) << throughTheLoop;
    EXPECT_EQ(desktop.LogTexts("Shell_NotifyIconW(2").size(), 1u) << throughTheLoop;
    ui.quitRequested = false;
  }
}

}  // namespace
}  // namespace veltrane::testing
