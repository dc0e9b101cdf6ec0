// The colours the windows are drawn with, chosen from the visual style and
// the system's display settings. With high contrast on, every look gives way
// to the colours the user chose for the system, so text, edges and focus
// cues keep the contrast the user needs.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/ui.h"

namespace veltrane::ui {

// Display elements, numbered as Windows numbers them for its colour query.
namespace syscolor {
inline constexpr int kWindow = 5;
inline constexpr int kWindowText = 8;
inline constexpr int kHighlight = 13;
inline constexpr int kHighlightText = 14;
inline constexpr int kBtnFace = 15;
inline constexpr int kBtnShadow = 16;
inline constexpr int kGrayText = 17;
inline constexpr int kBtnText = 18;
inline constexpr int kBtnHighlight = 20;
}  // namespace syscolor

struct Palette {
  Rgb face;          // window background
  Rgb panel;         // inside a raised panel
  Rgb panelBorder;   // the thin edge of a raised panel
  Rgb panelLit;      // the lit inner edge of a raised panel
  Rgb button;        // push button at rest
  Rgb buttonPushed;  // push button held down
  Rgb buttonBorder;
  Rgb buttonText;
  Rgb pushedText;  // on a push button held down
  Rgb focus;       // border of the focused push button
  int focusWidth;  // its thickness in pixels
  Rgb grayText;    // disabled text
  Rgb text;        // labels and check boxes, when their own colour gives way
  Rgb cueDark;     // the dotted focus cue of pictures, alternating
  Rgb cueLight;
  Rgb canvas;  // around and behind pictures
  bool highContrast;
  bool operator==(const Palette&) const = default;
};

using SystemColors = std::function<Rgb(int element)>;

// The visual style the program draws itself; any other name means the
// system's own look.
inline constexpr wchar_t kLightStyle[] = L"Light";

// The colours of `style` ("Light" or the system's own look).
Palette PaletteFor(const std::wstring& style, bool highContrast, const SystemColors& system);
// The colours the backend's windows draw with now.
Palette CurrentPalette(const Backend& backend);
// The colour a control's text is drawn in: its own, unless high contrast
// asks for the system's.
Rgb TextColor(const Palette& palette, Rgb own);
// The colour of a push button's caption, `pushed` or not.
Rgb ButtonTextColor(const Palette& palette, Rgb own, bool pushed);
// A shape as it shows: its own outline and fill, or under high contrast
// the text colour around the canvas colour.
gfx::Bitmap32 RenderShape(const Shape& shape, const Palette& palette, const Scale& scale = Scale());
// The focus cue in the palette's colours.
void DrawFocusCue(gfx::Bitmap32& buffer, const Palette& palette, const Scale& scale = Scale());

}  // namespace veltrane::ui
