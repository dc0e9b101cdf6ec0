// Start-up: single instance, the creation sequence and its checks.
#include "app/program.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(AppTest, SecondCopyRefusesToRunAndSetsNothingUp) {
  desktop.AddWindow(L"Veltrane");  // a running copy, hidden in the tray
  EXPECT_EQ(app::RunProgram(os, ui), 0);
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Information);
  EXPECT_EQ(ui.messageBoxes[0].text, L"Application is already running in systray.");
  EXPECT_EQ(ui.VisualStyle(), L"");
  EXPECT_TRUE(desktop.trayIcons.empty());
}

TEST_F(AppTest, ProgramRunsUntilTheWindowIsClosedAndRemovesItsTrayIcon) {
  bool sawIcon = false;
  ui.onIdle = [&] {
    sawIcon = desktop.trayIcons.count(100) == 1;
    const os::Hwnd main = desktop.FindTopLevel(L"Veltrane");
    EXPECT_TRUE(desktop.Find(main)->visible);
    ui.PostQuit();  // the user closes the window
    return true;
  };
  EXPECT_EQ(app::RunProgram(os, ui), 0);
  EXPECT_EQ(ui.VisualStyle(), L"Light");
  EXPECT_TRUE(sawIcon);
  EXPECT_TRUE(desktop.trayIcons.empty());
  EXPECT_EQ(desktop.FindTopLevel(L"Veltrane"), 0u);
}

TEST_F(AppTest, CreationSequenceSetsWindowUp) {
  desktop.windowsDirectory = L"C:\\Windows";
  app::TForm1& f = Start();
  EXPECT_EQ(f.Text(), L"Veltrane 1.3.3 beta");
  EXPECT_EQ(f.lblSupport.Text(),
            L"If you like this tool, maybe you would want to show your support :P ");
  EXPECT_EQ(f.SystemDir, L"C:\\Windows\\system32\\");
  EXPECT_EQ(f.Label1.Text(), L"");
  EXPECT_TRUE(f.CenteredOnScreen());
  EXPECT_EQ(desktop.priorityClass, 0x4000u);
  EXPECT_NE(f.TaskbarCreatedMsg, 0u);
  EXPECT_EQ(f.MinimumSize(), f.OuterSize());
  EXPECT_EQ(f.ClientSize(), (ui::Size{967, 577}));
  EXPECT_TRUE(ui.messageBoxes.empty());
  // Priority first, then the taskbar message, as the first two system calls.
  const auto calls = desktop.LogTexts();
  auto at = [&](const std::string& prefix) {
    return std::find_if(calls.begin(), calls.end(),
                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }) -
           calls.begin();
  };
  EXPECT_LT(at("SetPriorityClass(16384)"), at("RegisterWindowMessageW(\"TaskbarCreated\")"));
  EXPECT_LT(at("RegisterWindowMessageW"), at("GetVersionExW"));
}

struct HiddenCase {
  std::vector<std::wstring> args;
  bool shown;
};

class HiddenArgument : public AppTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenArgument, OnlyTheOneExactArgumentKeepsTheWindowHidden) {
  desktop.arguments = GetParam().args;
  EXPECT_EQ(Start().ShowOnRun(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenArgument,
    ::testing::Values(HiddenCase{{}, true}, HiddenCase{{L"-hidden"}, false},
                      HiddenCase{{L"-HIDDEN"}, true}, HiddenCase{{L"/hidden"}, true},
                      HiddenCase{{L"-hidden "}, true}, HiddenCase{{L"-hiddenx"}, true},
                      HiddenCase{{L"-hidden", L"x"}, true}, HiddenCase{{L"x", L"-hidden"}, true}));

TEST_F(AppTest, HiddenStartKeepsWindowHiddenButRunsEverything) {
  desktop.arguments = {L"-hidden"};
  ui.onIdle = [] { return false; };
  form = std::make_unique<app::TForm1>(os, ui);
  ui.RunMessageLoop(*form, form->ShowOnRun());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(desktop.trayIcons.count(100), 1u);
  EXPECT_TRUE(desktop.ReadFileText(kIni).has_value());
}

struct VersionCase {
  os::Version version;
  bool refused;
};

class OsCheck : public AppTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(OsCheck, OlderThanWindows8IsRefusedAfterTheWholeSequence) {
  desktop.version = GetParam().version;
  Start();
  const bool refused = !ui.messageBoxes.empty();
  EXPECT_EQ(refused, GetParam().refused);
  if (refused) {
    EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Plain);
    EXPECT_EQ(ui.messageBoxes[0].text, L"This tool is only for Windows 8");
  }
  // The sequence runs on either way: the settings file is there.
  EXPECT_TRUE(desktop.ReadFileText(kIni).has_value());
  EXPECT_EQ(ui.quitRequested, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, OsCheck,
                         ::testing::Values(VersionCase{{6, 1}, true}, VersionCase{{5, 9}, true},
                                           VersionCase{{6, 2}, false}, VersionCase{{6, 3}, false},
                                           VersionCase{{10, 0}, false}));

TEST_F(AppTest, RefusedSystemEndsOnItsOwnAfterShowingTheWindow) {
  desktop.version = {6, 1};
  ui.onIdle = [] {
    ADD_FAILURE() << "the loop should end by itself";
    return false;
  };
  EXPECT_EQ(app::RunProgram(os, ui), 0);
  EXPECT_TRUE(desktop.trayIcons.empty());  // added, then removed with the window
  EXPECT_THAT(desktop.LogTexts("Shell_NotifyIconW"),
              ElementsAre("Shell_NotifyIconW(0, 100)", "Shell_NotifyIconW(2, 100)"));
}

struct ElevationCase {
  std::uint32_t type, elevated;
  bool warned;
};

class Elevation : public AppTest, public ::testing::WithParamInterface<ElevationCase> {};

TEST_P(Elevation, WarnsOnlyForFullElevatedToken) {
  desktop.elevationType = GetParam().type;
  desktop.elevated = GetParam().elevated;
  Start();
  EXPECT_EQ(MessageTexts() ==
                std::vector<std::wstring>{L"There is no need to start this application as admin."},
            GetParam().warned);
  if (GetParam().warned) {
    EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Warning);
    EXPECT_FALSE(ui.messageBoxes[0].ownerShowing);  // before the window shows
  }
  EXPECT_EQ(desktop.openTokens, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Elevation,
                         ::testing::Values(ElevationCase{2, 1, true}, ElevationCase{2, 0, false},
                                           ElevationCase{1, 1, false}, ElevationCase{3, 0, false},
                                           ElevationCase{3, 1, false}));

TEST_F(AppTest, TokenThatCannotBeOpenedShowsTheSystemsReasonTrimmed) {
  desktop.tokenOpenFails = true;
  desktop.tokenOpenError = 5;
  desktop.systemMessages[5] = L"Access is denied.\r\n";
  Start();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Plain);
  EXPECT_EQ(ui.messageBoxes[0].text, L"Access is denied");
  EXPECT_EQ(form->ElevationType, 0);
  EXPECT_EQ(form->Elevated, 0);
}

TEST_F(AppTest, ErrorInCreationEndsTheSequenceAndTheProgramRunsOn) {
  // A Run value of the wrong type fails at the log-on step: the settings
  // file step after it never runs.
  desktop.SetRegValue(L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Veltrane",
                      os::win::kRegDword, {1, 0, 0, 0});
  Start();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Error);
  // A quote sorts below the full stop: none is added.
  EXPECT_EQ(ui.messageBoxes[0].text, L"Invalid data type for 'Veltrane'");
  EXPECT_EQ(ui.messageBoxes[0].caption, L"Veltrane");
  EXPECT_FALSE(desktop.ReadFileText(kIni).has_value());
  EXPECT_FALSE(form->CheckBox1.Checked());
  EXPECT_EQ(desktop.trayIcons.count(100), 1u);  // steps before it stay done
}

struct FullStopCase {
  std::wstring raised, shown;
};

class DefaultErrorDisplay : public AppTest, public ::testing::WithParamInterface<FullStopCase> {};

TEST_P(DefaultErrorDisplay, AddsAFullStopAfterCharactersAboveIt) {
  Start();
  form->ShowError(GetParam().raised);
  EXPECT_EQ(ui.messageBoxes.back().text, GetParam().shown);
  EXPECT_EQ(ui.messageBoxes.back().kind, ui::MessageKind::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultErrorDisplay,
    ::testing::Values(FullStopCase{L"Broken", L"Broken."}, FullStopCase{L"Done.", L"Done."},
                      FullStopCase{L"Why?", L"Why?."}, FullStopCase{L"Stop!", L"Stop!"},
                      FullStopCase{L"(x)", L"(x)"}, FullStopCase{L"path/", L"path/."},
                      FullStopCase{L"", L""}));

}  // namespace
}  // namespace veltrane::testing
