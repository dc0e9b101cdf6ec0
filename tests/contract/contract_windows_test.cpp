/*
 * Checks the answers that window lookup, styles, layered drawing, file access, key mapping,
 * message registration and the clock must give through Os(). Backend() sets the scene by making
 * and destroying windows, supplying a temporary folder and reading back drawn pixels, while Os()
 * takes the calls under test. The window tests build on a small fixture that makes class names;
 * the others use ContractTest directly. Within a test the order of calls matters, since window
 * styles, layered attributes and the last error carry over from one call to the next.
 */
#include <cstdint>
#include <cwctype>
#include <string>
#include <utility>

#include "contract/contract_fixture.h"

namespace veltrane::contract {
namespace {

using namespace os::win;
// Signed like the value GetWindowLong returns, so the mask and its complement combine with a style
// without a change of type.
constexpr auto kLayered = static_cast<std::int32_t>(kWsExLayered);

class ContractWindowTest : public ContractTest {
 protected:
  // Class names of this test run only, so other windows on the desktop never match.
  std::wstring Cls(const wchar_t* name) {
    // The suffix is the tick count's last five digits: 1234567 gives 34567. It can change between
    // two calls, so a test that needs a name again keeps the string.
    return L"VeltraneContract" + std::wstring(name) + std::to_wstring(Os().TickCount() % 100000);
  }
};

TEST_F(ContractWindowTest, TopLevelWindowsAreFoundByClassWithoutRegardToCase) {
  const std::wstring cls = Cls(L"Launcher");
  // Nothing may match beforehand, or the later lookups could find some other window.
  EXPECT_EQ(Os().FindWindow(cls), 0u);
  const os::Hwnd hwnd = Backend().CreateTopLevelWindow(cls);
  std::wstring lower = cls;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  EXPECT_EQ(Os().FindWindow(cls), hwnd);
  EXPECT_EQ(Os().FindWindow(lower), hwnd);
  Backend().DestroyWindow(hwnd);
  EXPECT_EQ(Os().FindWindow(cls), 0u);
}

TEST_F(ContractWindowTest, AChildIsTheFirstDirectChildOfThatClass) {
  const std::wstring tiles = Cls(L"Tiles"), inner = Cls(L"Inner");
  const os::Hwnd parent = Backend().CreateTopLevelWindow(Cls(L"Parent"));
  const os::Hwnd first = Backend().CreateChildWindow(parent, tiles);
  const os::Hwnd second = Backend().CreateChildWindow(parent, tiles);
  const os::Hwnd grandchild = Backend().CreateChildWindow(first, inner);
  EXPECT_EQ(Os().FindChildWindow(parent, tiles), first);
  // The inner window is a grandchild of the parent, and the search goes one level deep only.
  EXPECT_EQ(Os().FindChildWindow(parent, inner), 0u);
  EXPECT_EQ(Os().FindChildWindow(first, inner), grandchild);
  // With the first window gone, its sibling of the same class moves up, which shows that the
  // lookup follows the living children.
  Backend().DestroyWindow(first);
  EXPECT_EQ(Os().FindChildWindow(parent, tiles), second);
}

TEST_F(ContractWindowTest, SettingTheExtendedStyleReturnsThePreviousOne) {
  const os::Hwnd hwnd = Backend().CreateTopLevelWindow(Cls(L"Style"));
  const std::int32_t before = Os().GetWindowLong(hwnd, kGwlExStyle);
  EXPECT_EQ(before & kLayered, 0);
  EXPECT_EQ(Os().SetWindowLong(hwnd, kGwlExStyle, before | kLayered), before);
  EXPECT_EQ(Os().GetWindowLong(hwnd, kGwlExStyle), before | kLayered);
  EXPECT_EQ(Os().SetWindowLong(hwnd, kGwlExStyle, before), before | kLayered);
  EXPECT_EQ(Os().GetWindowLong(hwnd, kGwlExStyle), before);
}

TEST_F(ContractWindowTest, LayeredCallsNeedTheLayeredStyleAndAttributesBlockPushes) {
  const os::Hwnd hwnd = Backend().CreateTopLevelWindow(Cls(L"Layered"));
  const gfx::Bitmap32 picture(4, 4, gfx::Argb(0, 10, 20, 30));
  const os::Blend blend{0, 0, 200, 0};
  auto push = [&] { return Os().UpdateLayeredWindow(hwnd, 4, 4, picture, blend, kUlwAlpha); };
  auto setLayered = [&](bool on) {
    const std::int32_t style = Os().GetWindowLong(hwnd, kGwlExStyle);
    // Only the layered bit changes; the window's other extended styles are carried over.
    Os().SetWindowLong(hwnd, kGwlExStyle, on ? (style | kLayered) : (style & ~kLayered));
  };

  // Without the layered style both calls are refused, so the successes below are due to the style
  // alone.
  EXPECT_FALSE(Os().SetLayeredWindowAttributes(hwnd, 0, 200, kLwaAlpha));
  EXPECT_FALSE(push());
  setLayered(true);
  EXPECT_TRUE(push());
  EXPECT_TRUE(Os().SetLayeredWindowAttributes(hwnd, 0, 150, kLwaAlpha));
  // Once attributes are set, pushes fail until the window is layered anew.
  EXPECT_FALSE(push());
  // The style has to go off and on again: that drops the attributes, and the same push that just
  // failed succeeds.
  setLayered(false);
  setLayered(true);
  EXPECT_TRUE(push());
}

TEST_F(ContractWindowTest, APushShowsTheTopLeftOfItsSourceAndNeedsASourceThatCoversTheSize) {
  const os::Hwnd hwnd = Backend().CreateTopLevelWindow(Cls(L"PushSize"));
  Os().SetWindowLong(hwnd, kGwlExStyle, Os().GetWindowLong(hwnd, kGwlExStyle) | kLayered);
  // Every pixel says where it lies, so a scaled or shifted copy shows.
  gfx::Bitmap32 source(24, 16);
  // Red grows by 10 per column and blue by 10 per row, so pixel (5, 3) has red 50 and blue 30. The
  // largest values, 230 and 150, still fit a byte.
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x)
      source.Set(
          x, y,
          gfx::Argb(255, static_cast<std::uint8_t>(10 * x), 0, static_cast<std::uint8_t>(10 * y)));
  // Full constant alpha over opaque pixels leaves the colours unchanged, so they can be compared
  // exactly.
  const os::Blend opaque{0, 0, 255, 0};
  ASSERT_TRUE(Os().UpdateLayeredWindow(hwnd, 12, 8, source, opaque, kUlwAlpha));
  // (11, 7) is the last pixel of the 12 x 8 push and must show red 110. The whole source squeezed
  // into that size would show about twice that.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{11, 7}, std::pair{5, 3}})
    EXPECT_EQ(Backend().LayeredPixel(hwnd, x, y).value_or(0) & 0x00FFFFFFu,
              source.At(x, y) & 0x00FFFFFFu)
        << x << "," << y;
  // One column or one row beyond the 24 x 16 source is enough for a refusal; the exact size
  // passes.
  EXPECT_FALSE(Os().UpdateLayeredWindow(hwnd, 25, 16, source, opaque, kUlwAlpha));
  EXPECT_FALSE(Os().UpdateLayeredWindow(hwnd, 24, 17, source, opaque, kUlwAlpha));
  EXPECT_TRUE(Os().UpdateLayeredWindow(hwnd, 24, 16, source, opaque, kUlwAlpha));
}

TEST_F(ContractWindowTest, CallsOnADestroyedWindowFail) {
  const os::Hwnd hwnd = Backend().CreateTopLevelWindow(Cls(L"Gone"));
  Backend().DestroyWindow(hwnd);
  EXPECT_EQ(Os().GetWindowLong(hwnd, kGwlExStyle), 0);
  EXPECT_FALSE(Os().SetLayeredWindowAttributes(hwnd, 0, 200, kLwaAlpha));
  // Read straight after the failed call, because a later call may replace the last error.
  EXPECT_EQ(Os().GetLastError(), static_cast<std::uint32_t>(kErrorInvalidWindowHandle));
  EXPECT_FALSE(Os().PostMessage(hwnd, kWmNull, 0, 0));
}

TEST_F(ContractTest, FileExistsIsTrueForFilesOnly) {
  const std::wstring dir = Backend().TempDir();
  const std::wstring file = dir + L"config.ini";
  ASSERT_TRUE(Os().WritePrivateProfileString(L"S", L"k", L"v", file));
  EXPECT_TRUE(Os().FileExists(file));
  EXPECT_FALSE(Os().FileExists(dir + L"absent.ini"));
  // TempDir ends in a separator, which is cut here: a folder counts as no file whether it is named
  // with or without it.
  EXPECT_FALSE(Os().FileExists(dir.substr(0, dir.size() - 1)));
  EXPECT_FALSE(Os().FileExists(dir));
}

TEST_F(ContractTest, ReadingAMissingFileGivesTheSystemsReason) {
  std::wstring error;
  EXPECT_FALSE(
      Os().ReadFile(Backend().TempDir() + L"absent.png", UINT64_MAX, &error, nullptr).has_value());
  EXPECT_FALSE(error.empty());
}

TEST_F(ContractTest, ReadingAFolderIsRefusedAsAccessDenied) {
  const std::wstring dir = Backend().TempDir();
  std::wstring error;
  EXPECT_FALSE(
      Os().ReadFile(dir.substr(0, dir.size() - 1), UINT64_MAX, &error, nullptr).has_value());
  // Comparing with the system's own text for the code keeps the check independent of the display
  // language.
  EXPECT_EQ(error, Os().FormatSystemMessage(kErrorAccessDenied));
}

TEST_F(ContractTest, AFileOverTheLimitIsRefusedFromItsSizeAlone) {
  const std::wstring file = Backend().TempDir() + L"five.bin";
  Backend().WriteFile(file, "abcde");
  std::wstring error = L"untouched";
  std::uint64_t tooLarge = 0;
  // Five bytes against a limit of 4: the size is reported through tooLarge and the error text
  // stays as it was. The limit is inclusive, so 5 lets the same file through.
  EXPECT_FALSE(Os().ReadFile(file, 4, &error, &tooLarge).has_value());
  EXPECT_EQ(tooLarge, 5u);
  EXPECT_EQ(error, L"untouched");
  tooLarge = 0;
  EXPECT_EQ(Os().ReadFile(file, 5, &error, &tooLarge),
            (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e'}));
  EXPECT_EQ(tooLarge, 0u);
}

TEST_F(ContractTest, VirtualKeysMapToUsScanCodes) {
  struct Case {
    std::uint32_t vk, scan;
  } cases[] = {{0x5B, 0x5B}, {'Q', 0x10}, {'I', 0x17}, {0x23, 0x4F},
               {0x0D, 0x1C}, {'A', 0x1E}, {'0', 0x0B}};
  for (const Case& c : cases) EXPECT_EQ(Os().MapVirtualKey(c.vk, kMapVkToVsc), c.scan) << c.vk;
}

TEST_F(ContractTest, ARegisteredMessageHasOneNumberPerName) {
  const std::uint32_t first = Os().RegisterWindowMessage(L"TaskbarCreated");
  // Windows hands out registered message numbers from 0xC000 up, clear of the WM_USER and WM_APP
  // ranges. Names differing only in case share one number.
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(Os().RegisterWindowMessage(L"TASKBARCREATED"), first);
  EXPECT_NE(Os().RegisterWindowMessage(L"VeltraneContractOther"), first);
}

TEST_F(ContractTest, SleepingAdvancesTheTickCount) {
  const std::uint64_t before = Os().TickCount();
  Os().Sleep(100);
  // The system clock ticks in steps of ~16 ms, and under a loaded Wine its
  // reading may lag the sleep by several: what holds is that it moved on by
  // at least a step.
  EXPECT_GE(Os().TickCount() - before, 16u);
}

}  // namespace
}  // namespace veltrane::contract
