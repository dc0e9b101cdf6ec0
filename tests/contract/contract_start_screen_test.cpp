// The push behind the Start Screen against the system's own refusal: once the
// opacity bar has set layered attributes on the launcher, a plain
// UpdateLayeredWindow fails, and the picture must still land.
#include <cstdint>
#include <string>

#include "background/start_screen.h"
#include "contract/contract_fixture.h"
#include "shell/contract.h"

namespace veltrane::contract {
namespace {

using namespace os::win;
constexpr auto kLayered = static_cast<std::int32_t>(kWsExLayered);
constexpr background::StartScreenClasses kWindows{shell::kLauncherClass, shell::kTileSurfaceClass};

class ContractStartScreenTest : public ContractTest {
 protected:
  void SetUp() override {
    ContractTest::SetUp();
    launcher = Backend().CreateTopLevelWindow(std::wstring(shell::kLauncherClass));
    // A window of a test run before may still be the one the lookup finds.
    ASSERT_EQ(background::FindLauncher(Os(), kWindows), launcher);
  }
  void SetLayered(bool on) { background::SetLayeredStyle(Os(), launcher, on); }
  bool PushDirectly() {
    const gfx::Bitmap32 probe(4, 4, 0);
    return Os().UpdateLayeredWindow(launcher, 4, 4, probe, os::Blend{0, 0, 255, 0}, kUlwAlpha);
  }
  os::Hwnd launcher = 0;
  const gfx::Bitmap32 picture{64, 48, gfx::Argb(255, 200, 40, 10)};
};

TEST_F(ContractStartScreenTest, APushRefusedAfterTheOpacityBarLandsOnTheSecondTry) {
  SetLayered(true);
  ASSERT_TRUE(Os().SetLayeredWindowAttributes(launcher, 0, 150, kLwaAlpha));
  ASSERT_FALSE(PushDirectly());  // what the system does to a plain push now

  // Fully opaque, so what the screen shows is the picture itself.
  background::PushToStartScreen(Os(), kWindows, picture, 255);
  EXPECT_NE(Os().GetWindowLong(launcher, kGwlExStyle) & kLayered, 0);
  // The launcher holds pushed content now, not the attributes that blocked it.
  const auto pixel = Backend().LayeredPixel(launcher, 10, 10);
  ASSERT_TRUE(pixel.has_value());
  EXPECT_EQ(*pixel & 0x00FFFFFFu, picture.At(10, 10) & 0x00FFFFFFu);
  EXPECT_TRUE(PushDirectly());
}

TEST_F(ContractStartScreenTest, ClearingAfterTheOpacityBarLandsToo) {
  SetLayered(true);
  background::PushToStartScreen(Os(), kWindows, picture, 255);
  ASSERT_EQ(Backend().LayeredPixel(launcher, 10, 10).value_or(0) & 0x00FFFFFFu,
            picture.At(10, 10) & 0x00FFFFFFu);
  ASSERT_TRUE(Os().SetLayeredWindowAttributes(launcher, 0, 150, kLwaAlpha));
  background::ClearStartScreen(Os(), kWindows, 255);
  EXPECT_EQ(Backend().LayeredPixel(launcher, 10, 10).value_or(1) & 0x00FFFFFFu, 0u);
  EXPECT_TRUE(PushDirectly());  // the attributes that blocked pushes are gone
}

}  // namespace
}  // namespace veltrane::contract
