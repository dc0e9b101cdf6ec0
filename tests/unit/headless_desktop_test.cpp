/*
 * Tests that hold the simulated Windows desktop to the behaviour its users rely on. A test sets up
 * windows, timers, registry keys or files directly on the Desktop, calls the Win32-style functions
 * of HeadlessOs, then reads the effects back from the Desktop's state, its call log or its queue
 * of posted messages. Time is virtual: it moves when a test sleeps or advances it, so expected
 * times are exact. Posted messages and worker jobs wait until the test handles them, which lets a
 * test look at the state in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"

namespace veltrane::headless {
namespace {

using namespace os::win;
using ::testing::ElementsAre;

// GoogleTest builds a new fixture for each test, so handles, clock, log and registry start afresh
// and the tests can run in any order.
class HeadlessTest : public ::testing::Test {
 protected:
  // Declared before os, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  Desktop desktop;
  HeadlessOs os{desktop};
};

TEST_F(HeadlessTest, TimersFireInTimeOrderButNotWhileTheThreadSleeps) {
  std::vector<std::string> fired;
  desktop.AddTimer(1, 300, [&] { fired.push_back("a@" + std::to_string(desktop.Now())); });
  desktop.AddTimer(2, 200, [&] {
    fired.push_back("b@" + std::to_string(desktop.Now()));
    // The timer removes itself from inside its own callback, so the desktop must cope with its
    // timer list changing while it fires.
    desktop.RemoveTimer(2);
  });
  // Sleeping moves the clock past both due times (200 and 300) but runs no callback, as a sleeping
  // thread handles no timer messages.
  os.Sleep(1000);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(desktop.Now(), 1000u);
  desktop.Advance(0);  // overdue timers fire late, once each, in the order they fell due
  EXPECT_THAT(fired, ElementsAre("b@1000", "a@1000"));
  fired.clear();
  // Adding id 1 again replaces the 300 ms timer that is still running. From 1000 the new one falls
  // due at 1500 and 2000, and the next at 2500 lies beyond the 2100 reached here; a surviving old
  // timer would add "a@" entries.
  desktop.AddTimer(1, 500, [&] { fired.push_back("a'@" + std::to_string(desktop.Now())); });
  desktop.Advance(1100);
  EXPECT_THAT(fired, ElementsAre("a'@1500", "a'@2000"));
  EXPECT_FALSE(desktop.HasTimer(2));
  EXPECT_EQ(desktop.Now(), 2100u);
}

TEST_F(HeadlessTest, EveryCallIsLoggedWithItsVirtualTime) {
  const auto screen = desktop.AddStartScreen();
  os.SetWindowLong(screen.launcher, kGwlExStyle, static_cast<std::int32_t>(kWsExLayered));
  os.Sleep(10);
  os.WritePrivateProfileString(L"Settings", L"Picture", L"C:\\p.png", L"C:\\T\\config.ini");
  os.KeybdEvent(0x5B, 0x5B, kKeyEventKeyUp, 0);
  // Four os calls make four entries; setting up the start screen on the desktop itself is not
  // logged.
  ASSERT_EQ(desktop.Log().size(), 4u);
  EXPECT_EQ(desktop.Log()[0].text,
            "SetWindowLongW(" + std::to_string(screen.launcher) + ", -20, 524288)");
  EXPECT_EQ(desktop.Log()[1].text, "Sleep(10)");
  // The third call came after Sleep(10), so it carries the time 10. The sleep itself is an entry
  // too.
  EXPECT_EQ(desktop.Log()[2].atMs, 10u);
  // A raw string, so the log is expected to show paths with single backslashes, just as the call
  // received them, without escaping.
  EXPECT_EQ(desktop.Log()[2].text,
            R"(WritePrivateProfileStringW("Settings", "Picture", "C:\p.png", "C:\T\config.ini"))");
  EXPECT_THAT(desktop.LogTexts("keybd"), ElementsAre("keybd_event(91, 91, 2, 0)"));
}

// Keys are pairs of virtual key and flags: 0x5B is the left Windows key, 0x51 is Q, 0x49 is I, and
// flag 2 means key up. The pane depends on the Windows key still being down when Q goes down, so
// the desktop has to remember held keys between events.
TEST_F(HeadlessTest, WinQOpensTheSearchPaneOnlyWithTheWindowsKeyHeldAndAShell) {
  struct Case {
    const char* name;
    bool shell;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> keys;
    bool opens;
  } cases[] = {
      {"win+q", true, {{0x5B, 0}, {0x51, 0}, {0x51, 2}, {0x5B, 2}}, true},
      {"q alone", true, {{0x51, 0}, {0x51, 2}}, false},
      {"win released first", true, {{0x5B, 0}, {0x5B, 2}, {0x51, 0}}, false},
      {"no launcher", false, {{0x5B, 0}, {0x51, 0}}, false},
      {"win+i", true, {{0x5B, 0}, {0x49, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A desktop of its own for each case: a key left held, as in "win+i", or a pane already open
    // would otherwise spoil the next case.
    Desktop d;
    HeadlessOs o(d);
    if (c.shell) d.AddStartScreen();
    for (auto [vk, flags] : c.keys) o.KeybdEvent(vk, 0, flags, 0);
    EXPECT_EQ(d.FindTopLevel(L"SearchPane") != 0, c.opens);
    // Key events are recorded whether or not they open anything.
    EXPECT_EQ(d.keyEvents.size(), c.keys.size());
  }
}

TEST_F(HeadlessTest, MessagesQueueOnlyForTheProgramsWindowsAndTaskListShowsTheStartScreen) {
  const auto screen = desktop.AddStartScreen();
  desktop.Find(screen.launcher)->visible = false;
  const os::Hwnd main = desktop.AddWindow(L"Veltrane", 0, true);
  EXPECT_TRUE(os.PostMessage(main, kWmSysCommand, kScTaskList, 0));
  // Posting to the shell's window succeeds but queues nothing, because its messages belong to
  // another process; an unknown handle makes the post fail.
  EXPECT_TRUE(os.PostMessage(screen.launcher, kWmNull, 0, 0));
  EXPECT_FALSE(os.PostMessage(main + 100, kWmNull, 0, 0));
  ASSERT_EQ(desktop.posted.size(), 1u);
  const PostedMessage m = desktop.posted.front();
  // Posting alone changes nothing on screen. The test plays the message loop and hands the queued
  // message to the default window procedure, which shows the start screen.
  EXPECT_EQ(desktop.DefaultWindowProc(m.hwnd, m.msg, m.wParam, m.lParam), 0);
  desktop.DefaultWindowProc(main, kWmSysCommand, 0xF020, 0);  // minimise: not the task list
  EXPECT_EQ(desktop.startScreenShownCount, 1);
  EXPECT_TRUE(desktop.Find(screen.launcher)->visible);
}

TEST_F(HeadlessTest, RemovingAWindowRemovesItsDescendants) {
  const auto screen = desktop.AddStartScreen();
  // A grandchild of the launcher, so removal has to go down more than one level.
  const os::Hwnd inner = desktop.AddWindow(L"Inner", screen.tiles);
  desktop.RemoveWindow(screen.launcher);
  EXPECT_EQ(desktop.Find(screen.tiles), nullptr);
  EXPECT_EQ(desktop.Find(inner), nullptr);
  EXPECT_EQ(os.FindWindow(L"ImmersiveLauncher"), 0u);
}

TEST_F(HeadlessTest, APushKeepsACopyAndLeavingTheLayeredStateDropsIt) {
  const os::Hwnd hwnd = desktop.AddStartScreen().launcher;
  os.SetWindowLong(hwnd, kGwlExStyle, static_cast<std::int32_t>(kWsExLayered));
  gfx::Bitmap32 picture(3, 2, gfx::Argb(0, 1, 2, 3));
  ASSERT_TRUE(os.UpdateLayeredWindow(hwnd, 3, 2, picture, os::Blend{0, 0, 200, 0}, kUlwAlpha));
  // Overwrites the caller's bitmap after the push; the comparison below holds only if the desktop
  // kept its own pixels.
  picture.Fill(0);
  // This reference is read again after later calls, which works because no window is added or
  // removed in between.
  const Window& w = *desktop.Find(hwnd);
  EXPECT_TRUE(w.hasPushedContent);
  EXPECT_EQ(w.pushedBlend.sourceConstantAlpha, 200);
  EXPECT_EQ(w.pushedContent, gfx::Bitmap32(3, 2, gfx::Argb(0, 1, 2, 3)));
  EXPECT_FALSE(os.UpdateLayeredWindow(hwnd, 4, 2, picture, os::Blend{},
                                      kUlwAlpha));  // larger than the source
  // Clearing the extended style takes the layered bit away, and the pushed picture must go with
  // it.
  os.SetWindowLong(hwnd, kGwlExStyle, 0);
  EXPECT_FALSE(w.hasPushedContent);
  EXPECT_TRUE(w.pushedContent.Empty());
}

TEST_F(HeadlessTest, DeniedKeysAndInjectedFailuresReachTheCaller) {
  const std::wstring grid = L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid";
  desktop.CreateRegKey(grid);
  desktop.DenyRegAccess(grid, kKeySetValue);
  os::Hkey key = 0;
  // All access includes the denied right to set values, so the whole open is refused; read access
  // does not include it and succeeds below.
  EXPECT_EQ(os.RegOpenKeyEx(kHkeyCurrentUser, grid, kKeyAllAccess, &key), kErrorAccessDenied);
  ASSERT_EQ(os.RegOpenKeyEx(kHkeyCurrentUser, grid, kKeyRead, &key), kErrorSuccess);
  // The refused open above must not count as an open key.
  EXPECT_EQ(desktop.openRegKeys, 1);
  EXPECT_EQ(os.RegCloseKey(key), kErrorSuccess);
  EXPECT_EQ(os.RegCloseKey(key), 6);  // closing twice is an invalid handle
  EXPECT_EQ(desktop.openRegKeys, 0);

  // The denial is set before the key exists and still applies once it is created.
  desktop.DenyRegAccess(L"Software\\Locked", kKeyCreateSubKey);
  desktop.CreateRegKey(L"Software\\Locked");
  // Creating "new" needs the right to create subkeys in "Locked". The refusal must leave nothing
  // half made, and the lower-case path must find the same key.
  EXPECT_EQ(
      os.RegCreateKeyEx(kHkeyCurrentUser, L"software\\locked\\new\\deeper", kKeyAllAccess, &key),
      kErrorAccessDenied);
  EXPECT_FALSE(desktop.RegKeyExists(L"Software\\Locked\\New"));

  ASSERT_EQ(os.RegCreateKeyEx(kHkeyCurrentUser, L"Software\\Open", kKeyAllAccess, &key),
            kErrorSuccess);
  // An injected failure is used up by one call: the first write fails and the identical second one
  // succeeds.
  desktop.InjectFailure("RegSetValueExW", kErrorAccessDenied);
  EXPECT_EQ(os.RegSetValueEx(key, L"v", kRegDword, {1, 0, 0, 0}), kErrorAccessDenied);
  EXPECT_EQ(os.RegSetValueEx(key, L"v", kRegDword, {1, 0, 0, 0}), kErrorSuccess);
  os.RegCloseKey(key);
  // Key paths and value names are both looked up without regard to case, as in the Windows
  // registry.
  EXPECT_EQ(desktop.GetRegValue(L"SOFTWARE\\OPEN", L"V")->data,
            (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST_F(HeadlessTest, LibrariesGiveTheirResourcesByTypeAndIdAndCountLoads) {
  const std::wstring dll = L"C:\\Windows\\system32\\imageres.dll";
  desktop.AddLibrary(dll, {{{L"PNG", 10004}, {1, 2, 3}}, {{L"image", 4800}, {4}}});
  desktop.WriteFile(L"C:\\Windows\\system32\\notes.txt", std::string_view("text"));
  const os::Module module = os.LoadLibrary(dll);
  ASSERT_NE(module, 0u);
  // A second load returns the same handle but raises the count, so it takes two frees to release
  // the library and a third one fails.
  EXPECT_EQ(os.LoadLibrary(dll), module);
  EXPECT_EQ(desktop.loadedLibraries, 2);
  EXPECT_EQ(os.ReadResource(module, 10004, L"png"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(os.ReadResource(module, 4800, L"IMAGE"), (std::vector<std::uint8_t>{4}));
  EXPECT_FALSE(os.ReadResource(module, 10914, L"PNG").has_value());
  EXPECT_TRUE(os.FreeLibrary(module));
  EXPECT_TRUE(os.FreeLibrary(module));
  EXPECT_FALSE(os.FreeLibrary(module));
  EXPECT_EQ(desktop.loadedLibraries, 0);
  EXPECT_EQ(os.LoadLibrary(L"C:\\Windows\\system32\\absent.dll"), 0u);
  // 126 is the Windows error for a module that could not be found.
  EXPECT_EQ(os.GetLastError(), 126u);
  // The file exists but was not added as a library, so existence alone is not enough to load it.
  EXPECT_EQ(os.LoadLibrary(L"C:\\Windows\\system32\\notes.txt"), 0u);
}

TEST_F(HeadlessTest, TheTrayTakesAnIconOnlyWhileTheTaskbarExists) {
  os::TrayIcon icon;
  icon.uID = 100;
  icon.tip = L"Brindock";
  desktop.taskbarExists = false;
  EXPECT_FALSE(os.ShellNotifyIcon(kNimAdd, icon));
  desktop.taskbarExists = true;
  EXPECT_TRUE(os.ShellNotifyIcon(kNimAdd, icon));
  // An icon with the same uID is already there, so a second add fails instead of replacing it.
  EXPECT_FALSE(os.ShellNotifyIcon(kNimAdd, icon));
  EXPECT_EQ(desktop.trayIcons.at(100).tip, L"Brindock");
  EXPECT_TRUE(os.ShellNotifyIcon(kNimDelete, icon));
  EXPECT_TRUE(desktop.trayIcons.empty());
}

TEST_F(HeadlessTest, ARestartedShellMakesNewWindowsAndTellsTheProgramsWindows) {
  const Desktop::StartScreen first = desktop.AddStartScreen();
  const os::Hwnd program = desktop.AddWindow(L"Veltrane", 0, true);
  const os::Hwnd child = desktop.AddWindow(L"Button", program, true);
  ASSERT_TRUE(os.WatchWindowsCreated(program, 0x8002));
  os::TrayIcon icon;
  icon.uID = 100;
  ASSERT_TRUE(os.ShellNotifyIcon(kNimAdd, icon));
  // Drops whatever the setup posted, so the count below covers the restart alone.
  desktop.posted.clear();

  const Desktop::StartScreen next = desktop.RestartShell();
  // The new windows exist by now, so this also shows that the old handles were not given out
  // again.
  EXPECT_EQ(desktop.Find(first.launcher), nullptr);
  EXPECT_EQ(desktop.Find(first.tiles), nullptr);
  EXPECT_EQ(desktop.FindTopLevel(L"ImmersiveLauncher"), next.launcher);
  EXPECT_EQ(desktop.FindChild(next.launcher, L"DirectUIHWND"), next.tiles);
  EXPECT_TRUE(desktop.trayIcons.empty());
  // The creation hook hears of both new windows, then the taskbar speaks to
  // the program's top-level window only, by the number every process gets.
  const std::uint32_t taskbarCreated = os.RegisterWindowMessage(L"TaskbarCreated");
  // In order: launcher created, tiles created, taskbar created. The first two carry the new
  // window's handle in wParam.
  ASSERT_EQ(desktop.posted.size(), 3u);
  EXPECT_EQ(desktop.posted[0].wParam, next.launcher);
  EXPECT_EQ(desktop.posted[1].wParam, next.tiles);
  EXPECT_EQ(desktop.posted[0].hwnd, program);
  EXPECT_EQ(desktop.posted[2].hwnd, program);
  EXPECT_EQ(desktop.posted[2].msg, taskbarCreated);
  EXPECT_NE(desktop.posted[2].hwnd, child);
  // The program's own windows are not announced.
  desktop.posted.clear();
  desktop.AddWindow(L"Static", program, true);
  EXPECT_TRUE(desktop.posted.empty());
}

TEST_F(HeadlessTest, TimersDoNotCountASleepAndTheWakeIsBroadcast) {
  const os::Hwnd program = desktop.AddWindow(L"Veltrane", 0, true);
  std::vector<std::uint64_t> fired;
  desktop.AddTimer(1, 1000, [&] { fired.push_back(desktop.Now()); });
  desktop.Advance(400);
  // The timer has used 400 of its 1000 ms. The 10000 ms asleep move the clock to 10400 but not the
  // timer, so the remaining 600 ms bring it due at 11000.
  desktop.SleepMachine(10000);
  EXPECT_EQ(desktop.Now(), 10400u);
  ASSERT_EQ(desktop.posted.size(), 2u);
  EXPECT_EQ(desktop.posted[0].hwnd, program);
  EXPECT_EQ(desktop.posted[0].msg, kWmPowerBroadcast);
  EXPECT_EQ(desktop.posted[0].wParam, kPbtApmResumeAutomatic);
  EXPECT_EQ(desktop.posted[1].wParam, kPbtApmResumeSuspend);
  desktop.Advance(600);
  EXPECT_THAT(fired, ElementsAre(11000u));
}

TEST_F(HeadlessTest, TheTokenReportsElevationAndAFailedOpenLeavesItsError) {
  desktop.elevationType = 2;
  desktop.elevated = 1;
  os::Handle token = 0;
  ASSERT_TRUE(os.OpenProcessToken(kTokenQuery, &token));
  std::uint32_t type = 0, elevated = 0;
  EXPECT_TRUE(os.GetTokenInformation(token, kTokenElevationTypeClass, &type));
  EXPECT_TRUE(os.GetTokenInformation(token, kTokenElevationClass, &elevated));
  EXPECT_EQ(type, 2u);
  EXPECT_EQ(elevated, 1u);
  EXPECT_TRUE(os.CloseHandle(token));
  EXPECT_EQ(desktop.openTokens, 0);

  // From here opening a token fails with the chosen code, which the caller must be able to fetch
  // through GetLastError.
  desktop.tokenOpenFails = true;
  desktop.tokenOpenError = 1314;
  EXPECT_FALSE(os.OpenProcessToken(kTokenQuery, &token));
  EXPECT_EQ(os.GetLastError(), 1314u);
  EXPECT_EQ(os.FormatSystemMessage(1314), L"A required privilege is not held by the client.\r\n");
}

TEST_F(HeadlessTest, WindowsPathsStayInsideThePrivateFolder) {
  const auto root = desktop.HostPath(L"C:\\");
  const auto escaped = desktop.HostPath(L"C:\\..\\..\\..\\etc\\passwd");
  // rfind with start 0 finds the root only at the very beginning, so this is a prefix test: the
  // ".." steps must not climb above the folder that stands for C:\.
  EXPECT_EQ(escaped.string().rfind(root.string(), 0), 0u) << escaped;
  EXPECT_EQ(desktop.HostPath(L"c:/a/b.ini"), desktop.HostPath(L"C:\\a\\b.ini"));
  // A folder placed where the file is expected makes both the read and the write fail, with the
  // read giving its reason as system text.
  desktop.MakeFolder(L"C:\\App\\config.ini");
  std::wstring error;
  EXPECT_FALSE(os.ReadFile(L"C:\\App\\config.ini", UINT64_MAX, &error, nullptr).has_value());
  EXPECT_EQ(error, L"Access is denied.\r\n");
  EXPECT_FALSE(os.WritePrivateProfileString(L"Settings", L"Left", L"0", L"C:\\App\\config.ini"));
}

// One row of the DPI test: the manifest and screen DPI to set, and the screen size the program
// should then be told.
struct DpiCase {
  const char* manifest;
  int dpi;
  int seenW, seenH;
};

// The spaces and the capital in " True " are deliberate test input: the value must count as true
// regardless of both.
constexpr const char* kAware =
    "<assembly><application xmlns='urn:schemas-microsoft-com:asm.v3'><windowsSettings>"
    "<dpiAware xmlns='http://schemas.microsoft.com/SMI/2005/WindowsSettings'> True "
    "</dpiAware></windowsSettings></application></assembly>";
constexpr const char* kSaysFalse =
    "<assembly><application><windowsSettings><dpiAware>false</dpiAware>"
    "</windowsSettings></application></assembly>";
// The right element in the wrong place: outside windowsSettings it must not count.
constexpr const char* kOutsideWindowsSettings =
    "<assembly><application><dpiAware>true</dpiAware></application></assembly>";
// Element names must match whole; dpiAwareness merely begins with dpiAware.
constexpr const char* kOtherElement =
    "<assembly><application><windowsSettings><dpiAwareness>true</dpiAwareness>"
    "</windowsSettings></application></assembly>";

// From 144 DPI up, an undeclared process sees the size times 96/dpi: at 144, 1920 becomes 1280 and
// 1080 becomes 720; at 192 both halve. At 120 it still sees the full size.
TEST_F(HeadlessTest, AProcessNotDeclaredDpiAwareSeesTheScreenScaledFrom144Dpi) {
  const DpiCase cases[] = {
      {kAware, 192, 1920, 1080},
      {kAware, 144, 1920, 1080},
      {"", 96, 1920, 1080},
      {"", 120, 1920, 1080},
      {"", 144, 1280, 720},
      {"", 192, 960, 540},
      {kSaysFalse, 144, 1280, 720},
      {kOutsideWindowsSettings, 144, 1280, 720},
      {kOtherElement, 144, 1280, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.manifest) + " at " + std::to_string(c.dpi));
    desktop.programManifest = c.manifest;
    desktop.dpi = c.dpi;
    EXPECT_EQ(os.GetSystemMetrics(kSmCxScreen), c.seenW);
    EXPECT_EQ(os.GetSystemMetrics(kSmCyScreen), c.seenH);
  }
}

// The real worker thread may only read files (and ask whether a path is a
// folder, to name a failed read's reason) and decode pictures; in the
// simulation a job runs on the test's thread, so the simulation holds it to
// that rule.
TEST_F(HeadlessTest, AWorkerJobReadsAndDecodesAndItsMessageFollows) {
  std::unique_ptr<os::Worker> worker = os.CreateWorker();
  std::wstring readError;
  bool decodeRefused = false;
  worker->Run(
      [&] {
        // Run only queues the job, so these lines execute inside FinishWork below. That is why the
        // results are kept in locals and checked afterwards.
        EXPECT_FALSE(os.ReadFile(L"C:\\missing.png", 1000, &readError, nullptr));
        EXPECT_FALSE(os.FolderExists(L"C:\\missing.png"));
        // Three bytes are no PNG, so decoding throws. The job catches the error itself and leaves
        // a flag for the test to check.
        try {
          os.DecodePicture(gfx::PictureFormat::Png, {1, 2, 3});
        } catch (const Error&) {
          decodeRefused = true;
        }
      },
      0, kWmApp + 1, 7);
  ASSERT_TRUE(desktop.FinishWork());
  EXPECT_FALSE(readError.empty());
  EXPECT_TRUE(decodeRefused);
  ASSERT_FALSE(desktop.posted.empty());
  EXPECT_EQ(desktop.posted.back().msg, kWmApp + 1);  // once the job has ended, the thread posts
}

TEST_F(HeadlessTest, AnyOtherCallFromAWorkerJobStopsTheProcessWithItsName) {
  struct Case {
    const char* call;
    std::function<void()> make;
  } cases[] = {
      {"FindWindowW", [&] { os.FindWindow(L"Shell_TrayWnd"); }},
      {"WriteFile", [&] { os.WriteFile(L"C:\\out.txt", {}); }},
      {"StrCmpLogicalW", [&] { os.StrCmpLogical(L"a", L"b"); }},
  };
  std::unique_ptr<os::Worker> worker = os.CreateWorker();
  for (const Case& c : cases) {
    worker->Run(c.make, 0, kWmApp, 0);
    // The death test runs FinishWork in a child process and matches its error output, which must
    // name the forbidden call ahead of the rule it broke.
    EXPECT_DEATH(desktop.FinishWork(), std::string(c.call) + ".* called from a worker job")
        << c.call;
    // The parent's queue still holds the job, and without this the next case would run the old one
    // first.
    desktop.work.clear();  // the job ran in the child only
  }
}

}  // namespace
}  // namespace veltrane::headless
