// The window's small pictures, drawn by the program itself.
#pragma once

#include "platform/gfx/bitmap32.h"

namespace veltrane::app {

// 10 x 10: a black thumbs-up on a transparent background.
gfx::Bitmap32 ThumbsUpPicture();
// 64 x 18: a rounded "Donate" button.
gfx::Bitmap32 DonateButtonPicture();

}  // namespace veltrane::app
