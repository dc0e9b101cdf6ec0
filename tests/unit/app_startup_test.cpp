// Start-up: single instance, the creation sequence and its checks.
#include <set>

#include "app/program.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;

class StartupTest : public AppTest {};

TEST_F(StartupTest, SecondCopyRefusesToRunAndSetsNothingUp) {
  desktop.AddWindow(L"Veltrane");  // a running copy, hidden in the tray
  EXPECT_EQ(app::RunProgram(os, ui), 0);
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Information);
  EXPECT_EQ(ui.messageBoxes[0].text, L"Application is already running in systray.");
  EXPECT_EQ(ui.VisualStyle(), L"");
  EXPECT_TRUE(desktop.trayIcons.empty());
}

TEST_F(StartupTest, ProgramRunsUntilTheWindowIsClosedAndRemovesItsTrayIcon) {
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

TEST_F(StartupTest, CreationSequenceSetsWindowUp) {
  desktop.windowsDirectory = L"C:\\Windows";
  app::TForm1& f = Start();
  EXPECT_EQ(f.Text(), L"Veltrane 1.3.3 beta");
  EXPECT_EQ(f.lblSupport.Text(),
            L"If you like this tool, maybe you would want to show your support :P ");
  EXPECT_EQ(f.SystemDir(), L"C:\\Windows\\system32\\");
  EXPECT_EQ(f.Label1.Text(), L"");
  EXPECT_TRUE(f.CenteredOnScreen());
  EXPECT_EQ(desktop.priorityClass, 0x4000u);
  EXPECT_NE(f.Tray().TaskbarCreatedMessage(), 0u);
  EXPECT_EQ(f.MinimumSize(), f.OuterSize());
  EXPECT_EQ(f.ClientSize(), (ui::Size{967, 577}));
  EXPECT_TRUE(ui.messageBoxes.empty());
}

// Marks in the call log the moment a creation step that makes no system
// call of its own shows its effect. The form is looked at whenever a control
// mirrors a change to its window and at the system calls that follow those
// steps, so each mark lands between the calls of the steps around it.
class StepWatch {
 public:
  explicit StepWatch(headless::Desktop& d) : desktop_(d) {}
  // Can be called as often as wanted: it marks only steps that have taken effect and have no mark
  // yet. Two steps that first show in the same call are marked in table order, so their true order
  // is seen only if a look falls between them.
  void Look() {
    // Gives null before WatchedUi has set the form, and also while a base class constructor is
    // still running, when the object is not yet a TForm1.
    auto* f = dynamic_cast<app::TForm1*>(form);
    if (!f) return;
    // Each condition has to be false until its step has run, or the mark comes too early. The
    // number is the step's place in the creation sequence.
    const std::pair<int, bool> steps[] = {
        {3, f->Text() == L"Veltrane 1.3.3 beta"},
        {4, f->lblSupport.Text().rfind(L"If you like this tool", 0) == 0},
        {7, f->CenteredOnScreen()},
        {12, f->MinimumSize() == f->OuterSize()},
        {13, f->ImgView321.Layers().size() == 1},
        {14, f->ImgView321.GetScaleMode() == background::ScaleMode::OptimalScaled},
    };
    for (const auto& [step, done] : steps)
      if (done && marked_.insert(step).second) desktop_.LogCall("step " + std::to_string(step));
  }
  ui::Control* form = nullptr;

 private:
  headless::Desktop& desktop_;
  std::set<int> marked_;
};

// Looks at the calls that come after the silent steps: the version query follows steps 3 and 4,
// the arguments follow 7, and the registry and the tray icon follow 12 to 14.
class WatchedOs : public headless::HeadlessOs {
 public:
  WatchedOs(headless::Desktop& d, StepWatch& w) : HeadlessOs(d), watch_(w) {}
  // The comma operator runs Look first and returns the second value, so a mark stands in the log
  // ahead of the call that revealed it.
  os::Version GetVersion() override { return watch_.Look(), HeadlessOs::GetVersion(); }
  std::vector<std::wstring> GetArguments() override {
    return watch_.Look(), HeadlessOs::GetArguments();
  }
  std::int32_t RegOpenKeyEx(os::Hkey root, const std::wstring& subKey, std::uint32_t access,
                            os::Hkey* result) override {
    return watch_.Look(), HeadlessOs::RegOpenKeyEx(root, subKey, access, result);
  }
  bool ShellNotifyIcon(std::uint32_t message, const os::TrayIcon& icon) override {
    return watch_.Look(), HeadlessOs::ShellNotifyIcon(message, icon);
  }

 private:
  StepWatch& watch_;
};

class WatchedUi : public headless::HeadlessUi {
 public:
  WatchedUi(headless::Desktop& d, StepWatch& w) : HeadlessUi(d), watch_(w) {}
  std::unique_ptr<ui::Peer> CreatePeer(ui::Control& control) override {
    if (control.GetKind() == ui::Kind::Form) watch_.form = &control;
    return std::make_unique<Peer>(HeadlessUi::CreatePeer(control), watch_);
  }

 private:
  class Peer : public ui::Peer {
   public:
    Peer(std::unique_ptr<ui::Peer> inner, StepWatch& w) : inner_(std::move(inner)), watch_(w) {}
    // The look comes after the forwarded call, the reverse of WatchedOs, so whatever the inner
    // peer logs for the change stands before the mark.
    void Sync(ui::Aspect a) override { inner_->Sync(a), watch_.Look(); }
    void Invalidate() override { inner_->Invalidate(), watch_.Look(); }
    void SetCapture(bool c) override { inner_->SetCapture(c); }
    os::Hwnd Handle() const override { return inner_->Handle(); }
    // Stays a plain forward: Look reads the form's OuterSize, and if that comes through the peer,
    // a look here would recurse without end.
    ui::Size OuterSize() const override { return inner_->OuterSize(); }

   private:
    std::unique_ptr<ui::Peer> inner_;
    StepWatch& watch_;
  };
  StepWatch& watch_;
};

TEST_F(StartupTest, CreationStepsRunInTheirOrder) {
  StepWatch watch(desktop);
  WatchedOs watchedOs(desktop, watch);
  WatchedUi watchedUi(desktop, watch);
  app::TForm1 f(watchedOs, watchedUi);
  ASSERT_TRUE(watchedUi.messageBoxes.empty());

  // The first log entry of each step; step 11 empties a status label that is
  // empty from the start, which nothing can observe.
  const std::pair<int, std::string> firstCall[] = {
      {1, "SetPriorityClass(16384)"},
      {2, "RegisterWindowMessageW(\"TaskbarCreated\")"},
      {5, "GetVersionExW()"},
      {6, "OpenProcessToken(8)"},
      {8, "CommandLineToArgvW()"},
      {9, "GetWindowsDirectoryW()"},
      {10, "GetFileAttributesW(\"C:\\Windows\\system32\\imageres.dll\")"},
      {15,
       "RegOpenKeyExW(2147483649, "
       "\"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid\", 131097)"},
      {16, "Shell_NotifyIconW(0, 100)"},
      {17,
       "RegOpenKeyExW(2147483649, \"Software\\Microsoft\\Windows\\CurrentVersion\\Run\", "
       "983103)"},
      // The first start's defaults, written to the copy that becomes
      // config.ini: the start-up look at config.ini before the menus read it
      // asks for the same file.
      {18,
       "WritePrivateProfileStringW(\"Settings\", \"Picture\", \"\", "
       "\"C:\\Program Files\\Veltrane\\config.ini.new\")"},
  };
  std::vector<int> order;
  for (const std::string& call : desktop.LogTexts()) {
    int step = 0;
    if (call.rfind("step ", 0) == 0) step = std::stoi(call.substr(5));
    for (const auto& [n, text] : firstCall)
      if (call == text) step = n;
    if (step != 0 && std::find(order.begin(), order.end(), step) == order.end())
      order.push_back(step);
  }
  EXPECT_THAT(order, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18));
}

struct HiddenCase {
  std::vector<std::wstring> args;
  bool shown;
};

class HiddenArgument : public AppTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenArgument, OnlyTheExactSwitchKeepsTheWindowHidden) {
  desktop.arguments = GetParam().args;
  EXPECT_EQ(Start().ShowOnRun(), GetParam().shown);
}

// Case, whole argument and nothing else decide: "-HIDDEN" and "-hidden " with a trailing space
// still show the window, while "x.jpg" before or after "-hidden" makes no difference.
INSTANTIATE_TEST_SUITE_P(Cases, HiddenArgument,
                         ::testing::Values(HiddenCase{{}, true}, HiddenCase{{L"-hidden"}, false},
                                           HiddenCase{{L"-HIDDEN"}, true},
                                           HiddenCase{{L"/hidden"}, true},
                                           HiddenCase{{L"-hidden "}, true},
                                           HiddenCase{{L"-hiddenx"}, true},
                                           HiddenCase{{L"-hidden", L"x.jpg"}, false},
                                           HiddenCase{{L"x.jpg", L"-hidden"}, false}));

TEST_F(StartupTest, HiddenStartKeepsWindowHiddenButRunsEverything) {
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

// Windows 8 is 6.2. Version 5.9 has a higher minor number but is refused, and 10.0 has a lower one
// but passes, so the major number has to decide first.
INSTANTIATE_TEST_SUITE_P(Cases, OsCheck,
                         ::testing::Values(VersionCase{{6, 1}, true}, VersionCase{{5, 9}, true},
                                           VersionCase{{6, 2}, false}, VersionCase{{6, 3}, false},
                                           VersionCase{{10, 0}, false}));

TEST_F(StartupTest, RefusedSystemEndsOnItsOwnAfterShowingTheWindow) {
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

// The types are those of TOKEN_ELEVATION_TYPE: 1 default, 2 full, 3 limited.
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

// Both halves are needed: type 2 with elevated 0 stays quiet, and so does elevated 1 with type 1
// or 3.
INSTANTIATE_TEST_SUITE_P(Cases, Elevation,
                         ::testing::Values(ElevationCase{2, 1, true}, ElevationCase{2, 0, false},
                                           ElevationCase{1, 1, false}, ElevationCase{3, 0, false},
                                           ElevationCase{3, 1, false}));

TEST_F(StartupTest, TokenThatCannotBeOpenedShowsTheSystemsReasonTrimmed) {
  desktop.tokenOpenFails = true;
  desktop.tokenOpenError = 5;
  desktop.systemMessages[5] = L"Access is denied.\r\n";
  Start();
  ASSERT_EQ(ui.messageBoxes.size(), 1u);
  EXPECT_EQ(ui.messageBoxes[0].kind, ui::MessageKind::Plain);
  EXPECT_EQ(ui.messageBoxes[0].text, L"Access is denied");
  EXPECT_EQ(form->ElevationType(), 0);
  EXPECT_EQ(form->Elevated(), 0);
}

TEST_F(StartupTest, ErrorInCreationEndsTheSequenceAndTheProgramRunsOn) {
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

// The last character is compared with the full stop, code 46: "n" (110), "?" (63) and "/" (47) lie
// above it and get one, "!" (33) and ")" (41) lie below it and do not, and a full stop is not
// above itself. An empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultErrorDisplay,
    ::testing::Values(FullStopCase{L"Broken", L"Broken."}, FullStopCase{L"Done.", L"Done."},
                      FullStopCase{L"Why?", L"Why?."}, FullStopCase{L"Stop!", L"Stop!"},
                      FullStopCase{L"(x)", L"(x)"}, FullStopCase{L"path/", L"path/."},
                      FullStopCase{L"", L""}));

}  // namespace
}  // namespace veltrane::testing
