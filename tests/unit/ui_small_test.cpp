// Small things of the widget model and the registry accessor that a user meets
// at the edges: the spin box's arrows at any dpi, long registry text.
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
