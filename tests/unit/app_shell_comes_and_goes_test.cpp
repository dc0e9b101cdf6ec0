// The shell's windows come and go under the running program: a restarted
// shell, a launcher made after the program started, and the machine's sleep.
// Each must leave the user's Start Screen as the user last made it, quietly.
#include "app_fixture.h"
#include "background/crop.h"

namespace veltrane::testing {
namespace {

using ::testing::HasSubstr;

constexpr std::uint64_t kMinute = 60 * 1000;
constexpr std::uint32_t kLayered = 0x80000;
constexpr wchar_t kPicture[] = L"C:\\Pictures\\wide.bmp";
constexpr wchar_t kOther[] = L"C:\\Pictures\\other.bmp";

class ShellComesAndGoes : public AppTest {
 protected:
  ShellComesAndGoes() {
    desktop.WriteFile(kPicture, BmpFile(800, 450));
    desktop.WriteFile(kOther, BmpFile(640, 360));
  }
  // A saved crop and both opacities, as an earlier Apply && Save left them.
  void SavedPicture(const std::string& more = "") {
    desktop.WriteFile(kIni,
                      "[Settings]\r\nPicture=C:\\Pictures\\wide.bmp\r\nLeft=30\r\nTop=20\r\n"
                      "Width=400\r\nOpacity=200\r\nTilesOpacity=150\r\n" +
                          more);
  }
  std::string Ini() { return desktop.ReadFileText(kIni).value_or("<missing>"); }
  headless::Window& Window(os::Hwnd hwnd) { return *desktop.Find(hwnd); }
  // The screen bitmap the apply step makes from what the window holds now.
  gfx::Bitmap32 AppliedNow() {
    return form->chkWholePicture.Checked()
               ? background::WholePictureToScreen(form->ImgView321.Bitmap(), 1920, 1080,
                                                  form->ImgView321.GetSampling())
               : background::CropToScreen(
                     form->ImgView321.Bitmap(), form->Seleccionador()->Location(),
                     form->ImgView321.GetBitmapRect(), 1920, 1080, form->ImgView321.GetSampling());
  }
  // Nothing a user could notice besides the Start Screen itself.
  void ExpectQuiet(const std::string& iniBefore, int shownBefore) {
    EXPECT_TRUE(ui.messageBoxes.empty());
    EXPECT_EQ(desktop.startScreenShownCount, shownBefore);
    EXPECT_TRUE(desktop.LogTexts("WritePrivateProfileStringW").empty());
    EXPECT_EQ(Ini(), iniBefore);
  }
};

// --- the shell restarts ----------------------------------------------------------

struct ChosenCase {
  const char* name;
  std::string keys;
};

class ShellRestart : public ShellComesAndGoes, public ::testing::WithParamInterface<ChosenCase> {};

TEST_P(ShellRestart, TheNewLauncherGetsThePictureAsLastAppliedAndBothOpacities) {
  headless::Desktop::StartScreen first = desktop.AddStartScreen();
  desktop.Find(first.launcher)->exStyle |= kLayered;
  SavedPicture(GetParam().keys);
  Start();
  Settle();  // the saved picture is read on the worker
  ASSERT_TRUE(Window(first.launcher).hasPushedContent);
  const gfx::Bitmap32 applied = Window(first.launcher).pushedContent;
  ASSERT_EQ(applied, AppliedNow());
  // A picture loaded since, but not applied, stays off the Start Screen.
  ui.dialogAnswers.push_back(kOther);
  form->btnLoadPicture.UserClick();
  Settle();
  ASSERT_EQ(form->PicturePath(), kOther);
  const std::string ini = Ini();
  const int shown = desktop.startScreenShownCount;
  desktop.ClearLog();

  const headless::Desktop::StartScreen next = desktop.RestartShell();
  ui.Pump();
  const headless::Window& launcher = Window(next.launcher);
  ASSERT_TRUE(launcher.hasPushedContent);
  EXPECT_EQ(launcher.pushedContent, applied);
  EXPECT_EQ(launcher.pushedBlend.sourceConstantAlpha, 200);
  EXPECT_TRUE(launcher.exStyle & kLayered);
  EXPECT_TRUE(Window(next.tiles).exStyle & kLayered);
  EXPECT_EQ(Window(next.tiles).alpha, 150);
  ExpectQuiet(ini, shown);
  // Put back once, though the shell told of it twice (the new window, then
  // "TaskbarCreated").
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);  // refused once, then made
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ShellRestart,
    ::testing::Values(ChosenCase{"Crop", ""}, ChosenCase{"CropSmooth", "Smooth=1\r\n"},
                      ChosenCase{"WholeSmooth", "Smooth=1\r\nWholePicture=1\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ShellComesAndGoes, APatternsClearComesBackAsTheClear) {
  headless::Desktop::StartScreen first = desktop.AddStartScreen();
  SavedPicture();
  Start();
  Settle();  // the saved picture is read on the worker
  form->Image(3).UserClick();
  ASSERT_FALSE(Window(first.tiles).exStyle & kLayered);
  const std::string ini = Ini();
  desktop.ClearLog();

  const headless::Desktop::StartScreen next = desktop.RestartShell();
  ui.Pump();
  const headless::Window& launcher = Window(next.launcher);
  ASSERT_TRUE(launcher.hasPushedContent);
  EXPECT_EQ(launcher.pushedContent, gfx::Bitmap32(1920, 1080, 0));
  EXPECT_EQ(launcher.pushedBlend.sourceConstantAlpha, 200);
  EXPECT_FALSE(Window(next.tiles).exStyle & kLayered);
  ExpectQuiet(ini, 0);
  // The tiles bar moved after the pattern: the new tiles get its opacity.
  form->TrackBar2.SetPosition(120);
  const headless::Desktop::StartScreen third = desktop.RestartShell();
  ui.Pump();
  EXPECT_TRUE(Window(third.tiles).exStyle & kLayered);
  EXPECT_EQ(Window(third.tiles).alpha, 120);
}

TEST_F(ShellComesAndGoes, NothingChosenLeavesTheNewShellAsItIs) {
  desktop.AddStartScreen();
  Start();
  Settle();  // the saved picture is read on the worker
  desktop.ClearLog();
  const headless::Desktop::StartScreen next = desktop.RestartShell();
  ui.Pump();
  EXPECT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  EXPECT_TRUE(desktop.LogTexts("SetWindowLongW").empty());
  EXPECT_TRUE(desktop.LogTexts("SetLayeredWindowAttributes").empty());
  EXPECT_EQ(Window(next.launcher).exStyle, 0);
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock");
}

// --- the launcher comes late ---------------------------------------------------------

TEST_F(ShellComesAndGoes, ALauncherMadeAfterTheStartGetsTheSavedPicture) {
  SavedPicture("Smooth=1\r\n");
  Start();
  Settle();  // the saved picture is read on the worker
  ASSERT_TRUE(desktop.LogTexts("UpdateLayeredWindow").empty());
  const std::string ini = Ini();
  desktop.ClearLog();

  // The shell makes its launcher first and its tile surface a moment later.
  const os::Hwnd launcher = desktop.AddWindow(std::wstring(shell::kLauncherClass));
  ui.Pump();
  ASSERT_TRUE(Window(launcher).hasPushedContent);
  EXPECT_EQ(Window(launcher).pushedContent, AppliedNow());
  EXPECT_EQ(Window(launcher).pushedBlend.sourceConstantAlpha, 200);
  EXPECT_TRUE(Window(launcher).exStyle & kLayered);
  const os::Hwnd tiles = desktop.AddWindow(std::wstring(shell::kTileSurfaceClass), launcher);
  ui.Pump();
  EXPECT_TRUE(Window(tiles).exStyle & kLayered);
  EXPECT_EQ(Window(tiles).alpha, 150);
  EXPECT_EQ(form->lblTilesOpacity.Text(), L"150");
  ExpectQuiet(ini, 0);
  // Other programs' windows after that change nothing.
  const std::size_t pushes = desktop.LogTexts("UpdateLayeredWindow").size();
  desktop.AddWindow(L"Notepad");
  ui.Pump();
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), pushes);
}

TEST_F(ShellComesAndGoes, IdleTheProgramAsksTheSystemNothing) {
  SavedPicture();
  Start();
  Settle();  // the saved picture is read on the worker
  EXPECT_EQ(desktop.LogTexts("SetWinEventHook").size(), 1u);
  EXPECT_EQ(desktop.creationWatches.size(), 1u);
  EXPECT_EQ(desktop.creationWatches[0].notify, form->Handle());
  desktop.ClearLog();
  desktop.Advance(60 * kMinute);
  ui.Pump();
  EXPECT_TRUE(desktop.LogTexts("FindWindowW").empty());
}

// --- the tray icon ------------------------------------------------------------------

TEST_F(ShellComesAndGoes, AnIconTheShellRefusedIsNotThereUntilTheTaskbarComes) {
  desktop.taskbarExists = false;
  desktop.arguments = {L"-hidden"};
  Start();
  Settle();  // the saved picture is read on the worker
  EXPECT_FALSE(form->Tray().Added());
  const std::wstring news = L"Next picture: no slideshow folder is chosen.";
  // With no icon to say it, the window's line keeps the news.
  form->QueueCommand({app::Command::Action::NextPicture, false, L""});
  Settle();
  EXPECT_EQ(form->Label1.Text(), news);
  desktop.taskbarExists = true;
  desktop.RestartShell();
  ui.Pump();
  ASSERT_TRUE(form->Tray().Added());
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock");
  form->Label1.SetText(L"");
  form->QueueCommand({app::Command::Action::NextPicture, false, L""});
  Settle();
  EXPECT_EQ(desktop.trayIcons.at(100).info, news);
  EXPECT_EQ(form->Label1.Text(), L"");
}

TEST_F(ShellComesAndGoes, AfterARefusalTheNextTipAddsTheIcon) {
  desktop.taskbarExists = false;
  desktop.WriteFile(L"C:\\Wallpapers\\a.bmp", BmpFile(800, 450));
  desktop.WriteFile(kIni, "[Settings]\r\nSlideshowFolder=C:\\Wallpapers\r\n");
  Start();
  Settle();  // the saved picture is read on the worker
  ASSERT_FALSE(form->Tray().Added());
  desktop.taskbarExists = true;  // no "TaskbarCreated" reached the program
  TrayMenu({L"Next picture"});
  Settle();
  ASSERT_TRUE(form->Tray().Added());
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock\na.bmp");
}

// The folder is the user's choice even when config.ini refuses it: the tip
// tells it, and the box says the save failed.
TEST_F(ShellComesAndGoes, AFolderWhoseSaveIsRefusedStillShowsInTheTip) {
  desktop.AddStartScreen();
  SavedPicture("");
  Start();
  Settle();
  desktop.InjectFailure("WritePrivateProfileStringW", 112, 100);
  ChooseSlideshowFolder(L"C:\\Wallpapers");
  EXPECT_EQ(desktop.trayIcons.at(100).tip.rfind(L"Brindock\nwide.bmp", 0), 0u)
      << Narrow(desktop.trayIcons.at(100).tip);
  ASSERT_FALSE(ui.messageBoxes.empty());
  EXPECT_NE(ui.messageBoxes.back().text.find(L"Unable to write"), std::wstring::npos);
}

TEST_F(ShellComesAndGoes, TheTipNamesThePictureFromTheStartAndAfterAHandOver) {
  desktop.AddStartScreen();
  SavedPicture("SlideshowFolder=C:\\Wallpapers\r\n");
  Start();
  Settle();  // the saved picture is read on the worker
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock\nwide.bmp");
  form->QueueCommand({app::Command::Action::Picture, false, kOther});
  Settle();
  ASSERT_EQ(form->PicturePath(), kOther);
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock\nother.bmp");
  // The restarted shell shows the icon with that tip, not the bare title.
  desktop.RestartShell();
  ui.Pump();
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock\nother.bmp");
}

TEST_F(ShellComesAndGoes, ABalloonShowsOnceAndALaterTipCarriesNone) {
  desktop.arguments = {L"-hidden"};
  Start();
  Settle();  // the saved picture is read on the worker
  form->QueueCommand({app::Command::Action::NextPicture, false, L""});
  Settle();
  const os::TrayIcon& told = desktop.trayIcons.at(100);
  ASSERT_TRUE(told.uFlags & os::win::kNifInfo);
  EXPECT_EQ(told.infoTitle, L"Veltrane");
  EXPECT_EQ(told.info, L"Next picture: no slideshow folder is chosen.");
  desktop.WriteFile(L"C:\\Wallpapers\\a.bmp", BmpFile(800, 450));
  ChooseSlideshowFolder(L"C:\\Wallpapers");
  TrayMenu({L"Change picture every", L"1 hour"});
  Settle();
  const os::TrayIcon& later = desktop.trayIcons.at(100);
  EXPECT_THAT(later.tip, HasSubstr(L"Next picture at 10:00"));
  EXPECT_EQ(later.uFlags, 7u);
  EXPECT_TRUE(later.info.empty());
  EXPECT_TRUE(later.infoTitle.empty());
}

struct TipTimeCase {
  int startMinutes, seconds, intervalMinutes;
  const wchar_t* menu;
  std::wstring shown;
};

class TipTime : public ShellComesAndGoes, public ::testing::WithParamInterface<TipTimeCase> {};

TEST_P(TipTime, TheNextChangeShowsTheClocksMinuteAndTheDay) {
  const TipTimeCase& c = GetParam();
  desktop.AddStartScreen();
  desktop.clockStartMinutes = static_cast<std::uint64_t>(c.startMinutes);
  desktop.WriteFile(L"C:\\Wallpapers\\a.bmp", BmpFile(800, 450));
  desktop.WriteFile(kIni, "[Settings]\r\nSlideshowFolder=C:\\Wallpapers\r\n");
  Start();
  Settle();  // the saved picture is read on the worker
  desktop.Advance(static_cast<std::uint64_t>(c.seconds) * 1000);
  TrayMenu({L"Change picture every", c.menu});
  Settle();
  EXPECT_THAT(desktop.trayIcons.at(100).tip, HasSubstr(L"Next picture at " + c.shown));
  const bool tomorrow = c.shown.find(L"tomorrow") != std::wstring::npos;
  EXPECT_EQ(desktop.trayIcons.at(100).tip.find(L"tomorrow") != std::wstring::npos, tomorrow);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, TipTime,
    ::testing::Values(TipTimeCase{23 * 60 + 59, 0, 1, L"1 minute", L"00:00 tomorrow"},
                      TipTimeCase{23 * 60 + 58, 0, 1, L"1 minute", L"23:59"},
                      TipTimeCase{23 * 60 + 59, 59, 1, L"1 minute", L"00:00 tomorrow"},
                      TipTimeCase{23 * 60 + 58, 59, 1, L"1 minute", L"23:59"},
                      TipTimeCase{0, 0, 1, L"1 minute", L"00:01"},
                      TipTimeCase{9 * 60, 0, 24 * 60, L"1 day", L"09:00 tomorrow"}));

// --- the machine sleeps ----------------------------------------------------------------

class MachineSleeps : public ShellComesAndGoes {
 protected:
  void SetUp() override {
    desktop.AddStartScreen();
    for (const wchar_t* name : {L"a.bmp", L"b.bmp", L"c.bmp"})
      desktop.WriteFile(std::wstring(L"C:\\Wallpapers\\") + name, BmpFile(800, 450));
    desktop.WriteFile(kIni,
                      "[Settings]\r\nSlideshowFolder=C:\\Wallpapers\r\nSlideshowMinutes=10\r\n");
    desktop.clockStartMinutes = 9 * 60;
    Start();
    Settle();  // the saved picture is read on the worker
    TrayMenu({L"Next picture"});
    Settle();
    ASSERT_EQ(form->PicturePath(), L"C:\\Wallpapers\\a.bmp");
  }
  void Advance(std::uint64_t ms) {
    desktop.Advance(ms);
    Settle();
  }
  int Changes() { return static_cast<int>(desktop.LogTexts("FindFirstFileW").size()); }
};

TEST_F(MachineSleeps, AChangeDueDuringSleepComesOnceAtTheWake) {
  Advance(4 * kMinute);
  desktop.ClearLog();
  desktop.SleepMachine(30 * kMinute);  // woken at 09:34
  Settle();
  EXPECT_EQ(form->PicturePath(), L"C:\\Wallpapers\\b.bmp");
  EXPECT_EQ(Changes(), 1);
  EXPECT_THAT(desktop.trayIcons.at(100).tip, HasSubstr(L"Next picture at 09:44"));
  // The wake's word may come again later, when the user touches a key.
  Advance(kMinute);
  desktop.posted.push_back(
      {form->Handle(), os::win::kWmPowerBroadcast, os::win::kPbtApmResumeSuspend, 0});
  Settle();
  EXPECT_EQ(Changes(), 1);
  Advance(9 * kMinute - 1);
  EXPECT_EQ(Changes(), 1);
  Advance(1);
  EXPECT_EQ(Changes(), 2);
  EXPECT_EQ(form->PicturePath(), L"C:\\Wallpapers\\c.bmp");
}

TEST_F(MachineSleeps, AShortSleepKeepsTheChangeOnTheClock) {
  Advance(2 * kMinute);
  desktop.ClearLog();
  desktop.SleepMachine(3 * kMinute);  // woken at 09:05, the change due at 09:10
  Settle();
  EXPECT_EQ(Changes(), 0);
  EXPECT_THAT(desktop.trayIcons.at(100).tip, HasSubstr(L"Next picture at 09:10"));
  Advance(5 * kMinute - 1);
  EXPECT_EQ(Changes(), 0);
  Advance(1);
  EXPECT_EQ(Changes(), 1);
  EXPECT_EQ(form->PicturePath(), L"C:\\Wallpapers\\b.bmp");
  // From there on a whole interval again.
  Advance(10 * kMinute - 1);
  EXPECT_EQ(Changes(), 1);
  Advance(1);
  EXPECT_EQ(Changes(), 2);
}

}  // namespace
}  // namespace veltrane::testing
