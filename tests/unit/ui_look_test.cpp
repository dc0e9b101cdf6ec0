// The colours the windows are drawn with: the Light look, and the user's
// own colours once high contrast is on.
#include "app_fixture.h"
#include "platform/ui/look.h"

namespace veltrane::testing {
namespace {

namespace sc = ui::syscolor;
constexpr gfx::Color32 kWhite = gfx::Argb(255, 255, 255, 255);

// Every display element its own colour, so a colour taken for the wrong
// element shows.
ui::Rgb Scheme(int element) {
  return {static_cast<std::uint8_t>(element * 7), static_cast<std::uint8_t>(255 - element), 9};
}

TEST(Look, HighContrastDrawsEveryPartInTheUsersColours) {
  for (const wchar_t* style : {L"Light", L""}) {
    const ui::Palette p = ui::PaletteFor(style, true, Scheme);
    const struct {
      const char* part;
      ui::Rgb got;
      int element;
    } cases[] = {
        {"face", p.face, sc::kWindow},
        {"panel", p.panel, sc::kWindow},
        {"panel edge", p.panelBorder, sc::kWindowText},
        {"panel lit edge", p.panelLit, sc::kWindow},
        {"button", p.button, sc::kBtnFace},
        {"button pushed", p.buttonPushed, sc::kHighlight},
        {"button edge", p.buttonBorder, sc::kBtnText},
        {"button text", p.buttonText, sc::kBtnText},
        {"pushed text", p.pushedText, sc::kHighlightText},
        {"focus", p.focus, sc::kHighlight},
        {"disabled text", p.grayText, sc::kGrayText},
        {"text", p.text, sc::kWindowText},
        {"cue dark", p.cueDark, sc::kHighlight},
        {"cue light", p.cueLight, sc::kHighlightText},
        {"canvas", p.canvas, sc::kWindow},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, Scheme(c.element)) << c.part;
    EXPECT_EQ(p.focusWidth, 2);
    EXPECT_TRUE(p.highContrast);
  }
}

TEST(Look, WithoutHighContrastLightKeepsItsOwnColoursAndTextItsOwn) {
  const ui::Palette light = ui::PaletteFor(L"Light", false, Scheme);
  EXPECT_EQ(light.face, (ui::Rgb{243, 243, 243}));
  EXPECT_EQ(light.focus, (ui::Rgb{0, 120, 215}));
  EXPECT_EQ(light.focusWidth, 1);
  EXPECT_FALSE(light.highContrast);
  // The system's own look takes its 3D colours.
  EXPECT_EQ(ui::PaletteFor(L"", false, Scheme).face, Scheme(sc::kBtnFace));

  const ui::Rgb link{0, 128, 255};
  const ui::Palette contrast = ui::PaletteFor(L"Light", true, Scheme);
  EXPECT_EQ(ui::TextColor(light, link), link);
  EXPECT_EQ(ui::TextColor(contrast, link), Scheme(sc::kWindowText));
  EXPECT_EQ(ui::ButtonTextColor(light, link, true), link);
  EXPECT_EQ(ui::ButtonTextColor(contrast, link, false), Scheme(sc::kBtnText));
  EXPECT_EQ(ui::ButtonTextColor(contrast, link, true), Scheme(sc::kHighlightText));

  // The frame around the picture view: its own grey on white, or the text
  // colour around the canvas.
  ui::Shape frame("Shape2");
  frame.SetBounds({0, 0, 6, 5});
  frame.pen = {160, 160, 164};
  const auto argb = [](ui::Rgb c) { return gfx::Argb(255, c.r, c.g, c.b); };
  const gfx::Bitmap32 own = ui::RenderShape(frame, light), high = ui::RenderShape(frame, contrast);
  EXPECT_EQ(own.At(0, 0), argb(frame.pen));
  EXPECT_EQ(own.At(2, 2), argb(frame.brush));
  EXPECT_EQ(high.At(5, 4), argb(Scheme(sc::kWindowText)));
  EXPECT_EQ(high.At(2, 2), argb(Scheme(sc::kWindow)));
}

// The view reads the setting each time it paints: high contrast turned on
// shows its focus cue in the user's selection colours and its empty space in
// the window colour, turned off the Light look again.
class LookTest : public AppTest {};

TEST_F(LookTest, TheViewFollowsTheHighContrastSetting) {
  Start();
  background::ImageView& view = form->ImgView321;
  ui.SetFocus(&view);
  ASSERT_TRUE(view.Focused());
  auto cue = [&] {
    gfx::Bitmap32 painted(663, 481);
    view.Paint(painted);
    return std::make_tuple(painted.At(0, 0), painted.At(1, 0), painted.At(300, 200));
  };
  const auto light = std::make_tuple(ui::kFocusDark, ui::kFocusLight, kWhite);
  EXPECT_EQ(cue(), light);

  ui.highContrast = true;
  ui.systemColors[sc::kHighlight] = {26, 235, 255};
  ui.systemColors[sc::kHighlightText] = {0, 0, 0};
  ui.systemColors[sc::kWindow] = {0, 0, 40};
  EXPECT_EQ(cue(), std::make_tuple(gfx::Argb(255, 26, 235, 255), gfx::Argb(255, 0, 0, 0),
                                   gfx::Argb(255, 0, 0, 40)));

  ui.highContrast = false;
  EXPECT_EQ(cue(), light);
}

}  // namespace
}  // namespace veltrane::testing
