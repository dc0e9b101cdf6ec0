// The program's life on the simulated desktop where it must match what the
// real system does: the single-instance check before any set-up, message boxes
// after the quit request, and the tray icon going with the window.
#include "app/command_line.h"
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

// Such a start ends with the quit request: it takes no hand-over, which it
// would never run, so the copy that sent it says so.
TEST_F(LifecycleTest, AStartOnAnOldSystemTakesNoHandOver) {
  desktop.version = {6, 1};
  desktop.WriteFile(L"C:\\Pictures\\photo.bmp", BmpFile(800, 600));
  Start();
  headless::HeadlessOs sender(desktop);
  EXPECT_EQ(sender.SendCopyData(form->Handle(), app::kHandoverTag,
                                app::EncodeHandover({app::Command::Action::Picture, false,
                                                     L"C:\\Pictures\\photo.bmp"}),
                                1000),
            static_cast<std::intptr_t>(app::HandoverAnswer::Refused));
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

// As a box does, a dialog whose modal loop meets a quit request closes at
// once: the user's answer never comes.
TEST_F(LifecycleTest, DialogsThatMeetTheQuitRequestCloseAtOnce) {
  desktop.WriteFile(L"C:\\Pictures\\photo.bmp", BmpFile(800, 600));
  Start();
  ui.whileDialogOpen = [&] { ui.PostQuit(); };
  ui.dialogAnswers.push_back(L"C:\\Pictures\\photo.bmp");
  form->btnLoadPicture.UserClick();
  ui.folderAnswers.push_back(L"C:\\Pictures");
  TrayMenu({L"Slideshow folder\u2026"});
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_TRUE(ui.dialogs[0].closedByQuit);
  ASSERT_EQ(ui.folderDialogs.size(), 1u);
  EXPECT_TRUE(ui.folderDialogs[0].closedByQuit);
  EXPECT_TRUE(desktop.work.empty());
  EXPECT_TRUE(form->Slideshow().Folder().empty());
}

// Exit from the tray or the window's close box while a dialog or box of ours
// is open: the user answers it as they would otherwise, and the program ends
// once it has closed, from the message loop, after every handler returned.
// Meanwhile it takes no hand-over, so the copy that sent one says so.
struct ClosingCase {
  const char* what;
  enum class Way { TrayExit, CloseBox } way;
  enum class Modal { OpenDialog, FolderPicker, AboutBox } modal;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.what; }

class ClosingUnderAModal : public LifecycleTest, public ::testing::WithParamInterface<ClosingCase> {
 protected:
  const std::wstring kPicture = L"C:\\Pictures\\photo.bmp";
};

TEST_P(ClosingUnderAModal, WaitsForItToCloseAndTakesNothingMeanwhile) {
  const ClosingCase& c = GetParam();
  desktop.WriteFile(kPicture, BmpFile(800, 600));
  Start();
  form->Show();
  const os::Hwnd main = form->Handle();
  std::optional<std::intptr_t> answer;
  bool quitUnderIt = true;
  const auto underIt = [&] {
    if (c.way == ClosingCase::Way::TrayExit) {
      TrayMenu({L"Exit"});
    } else {
      std::intptr_t result = 0;
      form->OnMessage(os::win::kWmClose, 0, 0, &result);
    }
    ui.Pump();  // its modal loop goes on
    headless::HeadlessOs sender(desktop);
    answer = sender.SendCopyData(
        main, app::kHandoverTag,
        app::EncodeHandover({app::Command::Action::Picture, false, kPicture}), 1000);
    quitUnderIt = ui.quitRequested || !desktop.LogTexts("PostQuitMessage").empty();
  };
  bool answered = false;
  switch (c.modal) {
    case ClosingCase::Modal::OpenDialog:
      ui.whileDialogOpen = underIt;
      ui.dialogAnswers.push_back(kPicture);
      form->btnLoadPicture.UserClick();
      answered = !ui.dialogs.back().closedByQuit;
      break;
    case ClosingCase::Modal::FolderPicker:
      ui.whileDialogOpen = underIt;
      ui.folderAnswers.push_back(L"C:\\Pictures");
      TrayMenu({L"Slideshow folder\u2026"});
      answered = !ui.folderDialogs.back().closedByQuit;
      break;
    case ClosingCase::Modal::AboutBox:
      ui.onMessageBox = [&](const headless::MessageBoxRecord&) { underIt(); };
      form->Label6.UserClick();
      answered = !ui.messageBoxes.back().closedByQuit;
      break;
  }
  ui.whileDialogOpen = nullptr;
  ui.onMessageBox = nullptr;
  EXPECT_FALSE(quitUnderIt);
  EXPECT_TRUE(answered);
  EXPECT_EQ(answer, static_cast<std::intptr_t>(app::HandoverAnswer::Refused));
  EXPECT_EQ(desktop.LogTexts("PostQuitMessage").size(), 1u);
  ui.RunMessageLoop(*form, false);
  EXPECT_EQ(desktop.Find(main), nullptr);
  EXPECT_TRUE(desktop.trayIcons.empty());
  form.reset();
  Settle();
  EXPECT_EQ(ui.messageBoxes.size(), c.modal == ClosingCase::Modal::AboutBox ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    WaysAndModals, ClosingUnderAModal,
    ::testing::Values(ClosingCase{.what = "Exit from the tray under the open dialog",
                                  .way = ClosingCase::Way::TrayExit,
                                  .modal = ClosingCase::Modal::OpenDialog},
                      ClosingCase{.what = "the close box under the open dialog",
                                  .way = ClosingCase::Way::CloseBox,
                                  .modal = ClosingCase::Modal::OpenDialog},
                      ClosingCase{.what = "Exit from the tray under the folder picker",
                                  .way = ClosingCase::Way::TrayExit,
                                  .modal = ClosingCase::Modal::FolderPicker},
                      ClosingCase{.what = "Exit from the tray under the about box",
                                  .way = ClosingCase::Way::TrayExit,
                                  .modal = ClosingCase::Modal::AboutBox},
                      ClosingCase{.what = "the close box under the about box",
                                  .way = ClosingCase::Way::CloseBox,
                                  .modal = ClosingCase::Modal::AboutBox}));

}  // namespace
}  // namespace veltrane::testing
