#include "platform/ui/look.h"

namespace veltrane::ui {

namespace {

Rgb FromColor(gfx::Color32 c) { return {gfx::RedOf(c), gfx::GreenOf(c), gfx::BlueOf(c)}; }

// Light: a pale grey window, near-white raised panels with a thin grey edge,
// flat push buttons with a blue edge while focused or pressed.
Palette LightPalette() {
  return {
      .face = {243, 243, 243},
      .panel = {251, 251, 251},
      .panelBorder = {214, 214, 214},
      .panelLit = {255, 255, 255},
      .button = {253, 253, 253},
      .buttonPushed = {218, 232, 248},
      .buttonBorder = {184, 184, 184},
      .buttonText = {0, 0, 0},
      .pushedText = {0, 0, 0},
      .focus = {0, 120, 215},
      .focusWidth = 1,
      .grayText = {160, 160, 160},
      .text = {0, 0, 0},
      .cueDark = FromColor(kFocusDark),
      .cueLight = FromColor(kFocusLight),
      .canvas = {255, 255, 255},
      .highContrast = false,
  };
}

// The system's own look: its 3D colours, its selection for the focus.
Palette ClassicPalette(const SystemColors& system) {
  using namespace syscolor;
  return {
      .face = system(kBtnFace),
      .panel = system(kBtnFace),
      .panelBorder = system(kBtnShadow),
      .panelLit = system(kBtnHighlight),
      .button = system(kBtnFace),
      .buttonPushed = system(kBtnShadow),
      .buttonBorder = system(kBtnShadow),
      .buttonText = system(kBtnText),
      .pushedText = system(kBtnText),
      .focus = system(kHighlight),
      .focusWidth = 1,
      .grayText = system(kGrayText),
      .text = system(kBtnText),
      .cueDark = FromColor(kFocusDark),
      .cueLight = FromColor(kFocusLight),
      .canvas = {255, 255, 255},
      .highContrast = false,
  };
}

// High contrast: only the user's colours, each used for what the system uses
// it for. Panels lose their lit edge (it would be a colour of our own) and
// keep a plain one in the text colour; a pressed button shows as a selection;
// the focus is a two-pixel frame in the selection colour, so it stands out
// from the one-pixel edges even where the selection colour is close to them.
Palette HighContrastPalette(const SystemColors& system) {
  using namespace syscolor;
  return {
      .face = system(kWindow),
      .panel = system(kWindow),
      .panelBorder = system(kWindowText),
      .panelLit = system(kWindow),
      .button = system(kBtnFace),
      .buttonPushed = system(kHighlight),
      .buttonBorder = system(kBtnText),
      .buttonText = system(kBtnText),
      .pushedText = system(kHighlightText),
      .focus = system(kHighlight),
      .focusWidth = 2,
      .grayText = system(kGrayText),
      .text = system(kWindowText),
      .cueDark = system(kHighlight),
      .cueLight = system(kHighlightText),
      .canvas = system(kWindow),
      .highContrast = true,
  };
}

}  // namespace

Palette PaletteFor(const std::wstring& style, bool highContrast, const SystemColors& system) {
  if (highContrast) return HighContrastPalette(system);
  return style == kLightStyle ? LightPalette() : ClassicPalette(system);
}

Palette CurrentPalette(const Backend& backend) {
  return PaletteFor(backend.VisualStyle(), backend.HighContrast(),
                    [&backend](int element) { return backend.SystemColor(element); });
}

Rgb TextColor(const Palette& palette, Rgb own) { return palette.highContrast ? palette.text : own; }

Rgb ButtonTextColor(const Palette& palette, Rgb own, bool pushed) {
  if (!palette.highContrast) return own;
  return pushed ? palette.pushedText : palette.buttonText;
}

gfx::Bitmap32 RenderShape(const Shape& shape, const Palette& palette, const Scale& scale) {
  if (!palette.highContrast) return shape.Render(scale);
  Shape contrast(shape.Name());
  contrast.SetBounds(shape.Bounds());
  contrast.pen = palette.text;
  contrast.brush = palette.canvas;
  return contrast.Render(scale);
}

void DrawFocusCue(gfx::Bitmap32& buffer, const Palette& palette, const Scale& scale) {
  DrawFocusCue(buffer, scale,
               gfx::Argb(255, palette.cueDark.r, palette.cueDark.g, palette.cueDark.b),
               gfx::Argb(255, palette.cueLight.r, palette.cueLight.g, palette.cueLight.b));
}

}  // namespace veltrane::ui
