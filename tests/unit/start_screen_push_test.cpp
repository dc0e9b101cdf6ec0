// The push behind the Start Screen: renewed only when Windows refuses it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "background/start_screen.h"
#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "shell/contract.h"

namespace veltrane::testing {
namespace {

using ::testing::ElementsAre;

// The launcher's class comes first, then that of the child window looked up inside it.
constexpr background::StartScreenClasses kWindows{shell::kLauncherClass, shell::kTileSurfaceClass};

// The desktop is declared first because the members after it are initialised from it.
class StartScreenPushTest : public ::testing::Test {
 protected:
  headless::Desktop desktop;
  headless::HeadlessOs os{desktop};
  headless::Desktop::StartScreen shell = desktop.AddStartScreen();
  const gfx::Bitmap32 picture{1920, 1080, gfx::Argb(255, 1, 2, 3)};
  // The launcher's handle in decimal, as the call log writes it.
  std::string L() const { return std::to_string(shell.launcher); }
  headless::Window& Launcher() { return *desktop.Find(shell.launcher); }
};

TEST_F(StartScreenPushTest, APushThatLandsIsTheOnlyCall) {
  Launcher().exStyle = 0x80000 | 0x8;  // layered and topmost, as the shell may leave it
  // Drops the calls made during set-up, so the log holds those of the push alone.
  desktop.ClearLog();
  background::PushToStartScreen(os, kWindows, picture, 180);
  EXPECT_THAT(desktop.LogTexts("UpdateLayeredWindow"),
              ElementsAre("UpdateLayeredWindow(" + L() + ", 1920, 1080, 0, 0, 180, 0, 2)"));
  EXPECT_TRUE(desktop.LogTexts("SetWindowLongW").empty());
}

TEST_F(StartScreenPushTest, ARefusedPushRenewsTheStyleByReadModifyWriteAndPushesOnceMore) {
  Launcher().exStyle = 0x80000 | 0x8;
  // Once this call has succeeded, Windows refuses UpdateLayeredWindow until the layered style is
  // taken off and set again. Without it the first push would land and nothing below would be
  // tried.
  ASSERT_TRUE(os.SetLayeredWindowAttributes(shell.launcher, 0, 180, 2));
  desktop.ClearLog();
  background::PushToStartScreen(os, kWindows, picture, 180);
  const std::string push = "UpdateLayeredWindow(" + L() + ", 1920, 1080, 0, 0, 180, 0, 2)";
  // The layered bit 0x80000 is cleared and set again, each time from a fresh read, so other bits
  // survive: 0x80008 becomes 8, then 524296, which is 0x80008 again. The second push repeats the
  // first exactly.
  EXPECT_THAT(desktop.LogTexts(),
              ElementsAre("FindWindowW(\"ImmersiveLauncher\")",
                          "FindWindowExW(" + L() + ", 0, \"DirectUIHWND\")", push,
                          "GetWindowLongW(" + L() + ", -20)", "SetWindowLongW(" + L() + ", -20, 8)",
                          "GetWindowLongW(" + L() + ", -20)",
                          "SetWindowLongW(" + L() + ", -20, 524296)", push));
  ASSERT_TRUE(Launcher().hasPushedContent);
  EXPECT_EQ(Launcher().pushedBlend.sourceConstantAlpha, 180);  // the bar's opacity is kept
  EXPECT_EQ(Launcher().pushedContent, picture);
}

TEST_F(StartScreenPushTest, ASecondRefusalIsLeftAsItIs) {
  Launcher().exStyle = 0x80000;
  // Both the first push and the one after the style's renewal must be refused here.
  desktop.InjectFailure("UpdateLayeredWindow", 87, 2);
  desktop.ClearLog();
  background::PushToStartScreen(os, kWindows, picture, 255);
  // Exactly two: the push is not tried in a loop.
  EXPECT_EQ(desktop.LogTexts("UpdateLayeredWindow").size(), 2u);
  EXPECT_FALSE(Launcher().hasPushedContent);
}

}  // namespace
}  // namespace veltrane::testing
