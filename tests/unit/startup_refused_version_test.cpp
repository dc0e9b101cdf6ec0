// On a system older than Windows 8 the program says so and ends by itself;
// its window still shows before it goes, unless "-hidden" was given.
#include "app/program.h"
#include "app_fixture.h"

namespace veltrane::testing {
namespace {

// Looks at the main window when its tray icon goes, which is when the
// window is destroyed: the last moment it can be seen.
class WindowWatchingOs : public headless::HeadlessOs {
 public:
  using HeadlessOs::HeadlessOs;
  bool ShellNotifyIcon(std::uint32_t message, const os::TrayIcon& icon) override {
    constexpr std::uint32_t kNimDelete = 2;
    if (message == kNimDelete) {
      const headless::Window* w = desktop().Find(desktop().FindTopLevel(L"Veltrane"));
      visibleAtEnd = w && w->visible;
    }
    return HeadlessOs::ShellNotifyIcon(message, icon);
  }
  std::optional<bool> visibleAtEnd;
};

TEST(RefusedSystem, TheWindowShowsBeforeTheProgramEndsUnlessHidden) {
  struct Case {
    std::vector<std::wstring> arguments;
    bool shown;
  } cases[] = {{{}, true}, {{L"-hidden"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? "shown" : "hidden");
    headless::Desktop desktop;
    desktop.MakeFolder(L"C:\\Program Files\\Veltrane");
    desktop.CreateRegKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\ImmersiveShell\\Grid");
    desktop.CreateRegKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent");
    desktop.version = {6, 1};
    desktop.arguments = c.arguments;
    WindowWatchingOs os(desktop);
    headless::HeadlessUi ui(desktop);
    ui.onIdle = [] {
      ADD_FAILURE() << "the loop should end by itself";
      return false;
    };
    EXPECT_EQ(app::RunProgram(os, ui), 0);
    ASSERT_EQ(ui.messageBoxes.size(), 1u);
    EXPECT_EQ(ui.messageBoxes[0].text, L"This tool is only for Windows 8");
    EXPECT_EQ(os.visibleAtEnd, std::optional<bool>(c.shown));
  }
}

}  // namespace
}  // namespace veltrane::testing
