// The keyboard focus cue that images and paint boxes draw over their pictures.
#pragma once

#include "platform/gfx/bitmap32.h"
#include "platform/ui/scale.h"

namespace veltrane::ui {

// The keyboard focus cue: a dotted frame along the edge of `buffer` in two
// colours, so it shows on a light picture, a dark one and the white around
// them alike. Its dots grow with the display scale, so it stays as visible.
inline constexpr gfx::Color32 kFocusDark = gfx::Argb(255, 0, 120, 215);
inline constexpr gfx::Color32 kFocusLight = gfx::Argb(255, 255, 255, 255);
void DrawFocusCue(gfx::Bitmap32& buffer, const Scale& scale = Scale(),
                  gfx::Color32 dark = kFocusDark, gfx::Color32 light = kFocusLight);

}  // namespace veltrane::ui
