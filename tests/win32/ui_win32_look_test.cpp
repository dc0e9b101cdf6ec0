// The Light look under high contrast, on real windows: drawn in the system's
// colours while it is on, and in the Light colours again once it is off.
// Wine always reports high contrast off and refuses to turn it on, so the
// backend's flag alone is set by the test; the colours are the system's own,
// set as a user's scheme sets them.

// clang-format off
#include "platform/win32/ui_win32.h"  // first: <windows.h> without the clashing macros
// clang-format on
#include <gtest/gtest.h>

#include <array>

#include "platform/win32/dib.h"

namespace veltrane::win32 {
namespace {

HWND H(const ui::Control& c) { return reinterpret_cast<HWND>(c.Handle()); }

class ContrastUi : public Win32Ui {
 public:
  bool HighContrast() const override { return on; }
  bool on = false;
};

// A high-contrast scheme for the length of a test, every element its own
// colour; the user's colours come back afterwards.
class Scheme {
 public:
  static constexpr std::array<int, 7> kElements{
      COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
      COLOR_BTNFACE, COLOR_BTNTEXT,    COLOR_GRAYTEXT};
  static constexpr std::array<COLORREF, 7> kColors{
      RGB(0, 0, 0),    RGB(255, 255, 255), RGB(26, 235, 255), RGB(1, 2, 3),
      RGB(20, 20, 40), RGB(255, 255, 0),   RGB(63, 242, 63)};
  Scheme() {
    for (std::size_t i = 0; i < kElements.size(); ++i) saved_[i] = ::GetSysColor(kElements[i]);
    ::SetSysColors(static_cast<int>(kElements.size()), kElements.data(), kColors.data());
  }
  ~Scheme() { ::SetSysColors(static_cast<int>(kElements.size()), kElements.data(), saved_.data()); }
  static COLORREF Of(int element) {
    for (std::size_t i = 0; i < kElements.size(); ++i)
      if (kElements[i] == element) return kColors[i];
    return 0;
  }

 private:
  std::array<COLORREF, 7> saved_{};
};

// The pixel a control shows at (x, y), as 0x00RRGGBB.
gfx::Color32 Pixel(const ui::Control& c, int x, int y) {
  DibSection dib(c.Bounds().width, c.Bounds().height);
  ::SendMessageW(H(c), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
  return dib.ToBitmap32().At(x, y) & 0xFFFFFF;
}

gfx::Color32 Rgb(COLORREF c) { return gfx::Argb(0, GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(Win32Look, HighContrastDrawsInTheSystemColoursAndASettingChangeSwitchesBack) {
  ContrastUi ui;
  ui.SetVisualStyle(L"Light");
  ui::Form form("LookForm", ui, L"VeltraneLookTestForm");
  form.SetClientSize({300, 200});
  form.CreateWindow();
  ui::Panel panel("Panel1");
  panel.SetBounds({10, 10, 200, 100});
  panel.Attach(form);
  ui::Button button("Button1");
  button.SetBounds({20, 20, 80, 25});
  button.SetText(L"Hide");
  button.Attach(panel);
  ::ShowWindow(H(form), SW_SHOWNORMAL);

  const Scheme scheme;
  auto settingChanged = [&](bool on) {
    ui.on = on;
    ::SendMessageW(H(form), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  };
  const struct {
    const ui::Control* control;
    int x, y;
    gfx::Color32 light, contrast;
  } cases[] = {
      {&button, 10, 10, gfx::Argb(0, 253, 253, 253), Rgb(Scheme::Of(COLOR_BTNFACE))},
      {&button, 0, 0, gfx::Argb(0, 184, 184, 184), Rgb(Scheme::Of(COLOR_BTNTEXT))},
      {&panel, 50, 80, gfx::Argb(0, 251, 251, 251), Rgb(Scheme::Of(COLOR_WINDOW))},
      {&panel, 0, 0, gfx::Argb(0, 214, 214, 214), Rgb(Scheme::Of(COLOR_WINDOWTEXT))},
  };
  for (bool on : {true, false}) {
    settingChanged(on);
    for (const auto& c : cases)
      EXPECT_EQ(Pixel(*c.control, c.x, c.y), on ? c.contrast : c.light)
          << c.control->Name() << " " << c.x << "," << c.y << (on ? " on" : " off");
  }
}

}  // namespace
}  // namespace veltrane::win32
