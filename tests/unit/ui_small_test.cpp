// Small things of the widget model and the registry accessor that a user meets
// at the edges: the spin box's arrows at any dpi, the track bar's keys, long
// registry text.
#include <gtest/gtest.h>

#include "platform/headless/desktop.h"
#include "platform/headless/os_headless.h"
#include "platform/registry.h"
#include "platform/ui/ui.h"

namespace veltrane::testing {
namespace {

TEST(SpinEditParts, TheArrowsKeepTheirLayoutWidthAndTheNumberTheRest) {
  struct Case {
    ui::Rect box, number, arrows;
  } cases[] = {
      {{98, 3, 45, 22}, {98, 3, 28, 22}, {126, 3, 17, 22}},  // the row count box
      {{0, 0, 17, 20}, {0, 0, 0, 20}, {0, 0, 17, 20}},
      {{5, 5, 10, 20}, {5, 5, 0, 20}, {5, 5, 10, 20}},  // narrower than the arrows
  };
  for (const Case& c : cases) {
    ui::SpinEdit spin("SpinEdit1");
    spin.SetBounds(c.box);
    EXPECT_EQ(spin.NumberBounds(), c.number) << c.box.width;
    EXPECT_EQ(spin.ArrowsBounds(), c.arrows) << c.box.width;
  }
}

// The opacity bars' range, 100 to 255: a page is 31, a fifth of it.
TEST(TrackBarKeys, TakenAsTheSystemsTrackBarTakesThem) {
  struct Case {
    const char* what;
    int from;
    std::uint32_t vk;
    int to;
  } cases[] = {
      {"Left", 200, ui::kVkLeft, 199},
      {"Up", 200, ui::kVkUp, 199},
      {"Right", 200, ui::kVkRight, 201},
      {"Down", 200, ui::kVkDown, 201},
      {"Page Up", 200, ui::kVkPageUp, 169},
      {"Page Down", 200, ui::kVkPageDown, 231},
      {"Home", 200, ui::kVkHome, 100},
      {"End", 200, ui::kVkEnd, 255},
      {"Page Down near the end stops there", 240, ui::kVkPageDown, 255},
      {"Page Up near the start stops there", 110, ui::kVkPageUp, 100},
      {"Left at the start stays", 100, ui::kVkLeft, 100},
      {"Right at the end stays", 255, ui::kVkRight, 255},
  };
  for (const Case& c : cases) {
    ui::TrackBar bar("TrackBar1");
    bar.SetRange(100, 255);
    bar.SetPosition(c.from);
    int changes = 0;
    bar.onChange = [&](ui::Control&) { ++changes; };
    EXPECT_TRUE(bar.UserKeyDown(c.vk)) << c.what;
    EXPECT_EQ(bar.Position(), c.to) << c.what;
    EXPECT_EQ(changes, c.from == c.to ? 0 : 1) << c.what;
  }
}

TEST(TrackBarKeys, OtherKeysAreNotTheBarsAndADisabledBarStays) {
  ui::TrackBar bar("TrackBar1");
  bar.SetRange(0, 3);  // a range under five steps still pages by one
  bar.SetPosition(1);
  EXPECT_EQ(bar.PageSize(), 1);
  EXPECT_FALSE(bar.UserKeyDown(ui::kVkReturn));
  EXPECT_FALSE(bar.UserKeyDown(ui::kVkSpace));
  EXPECT_FALSE(bar.UserKeyDown('A'));
  EXPECT_EQ(bar.Position(), 1);
  bar.SetEnabled(false);
  EXPECT_TRUE(bar.UserKeyDown(ui::kVkEnd));  // still its key, but it does not move
  EXPECT_EQ(bar.Position(), 1);
}

TEST(RegistryText, AValueLongerThanTheFirstBufferIsReadWhole) {
  headless::Desktop desktop;
  headless::HeadlessOs os{desktop};
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  for (std::size_t length : {std::size_t{10}, std::size_t{32767}, std::size_t{100000}}) {
    std::wstring text(length, L'x');
    text.front() = L'"';
    text.back() = L'!';
    std::vector<std::uint8_t> bytes;
    for (wchar_t ch : text) {
      bytes.push_back(static_cast<std::uint8_t>(ch & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    desktop.SetRegValue(key, L"Veltrane", os::win::kRegSz, bytes);
    RegistryAccessor reg(os, os::win::kHkeyCurrentUser, os::win::kKeyAllAccess);
    ASSERT_TRUE(reg.OpenKey(L"\\" + key, false));
    EXPECT_EQ(reg.ReadString(L"Veltrane"), text) << length;
  }
}

}  // namespace
}  // namespace veltrane::testing
