// The whole picture on a screen of other proportions: fitted inside it, on a
// soft, darkened glow of itself that fills the rest, instead of flat bars.
#pragma once

#include "platform/gfx/bitmap32.h"
#include "platform/gfx/resample.h"

namespace veltrane::gfx {

// Where a picture of `pictureW` x `pictureH` pixels sits when it is made as
// large as fits inside `screenW` x `screenH` keeping its proportions,
// centred (a spare odd pixel goes right or below). A side that falls short
// of the screen by less than a pixel fills it, so a picture in the screen's
// proportions covers every pixel. Empty when either size has no area.
IntRect FitInside(int pictureW, int pictureH, int screenW, int screenH);

// The backdrop's brightness, as a fraction of the picture's.
inline constexpr double kBackdropBrightness = 0.72;

// Draws over every pixel of `dest`: `picture` stretched by `sampling` over
// FitInside of the two, pixel for pixel what a stretch of the whole picture
// to that rectangle gives; around it, the picture enlarged to cover the
// screen, centred, blurred to a glow (an area average to a coarse grid, then
// a cubic B-spline enlargement: no blocks, bands or ringing; the spline is
// taken at every fourth pixel of each axis and joined by straight lines,
// which at that spacing no eye tells from the curve) and darkened to
// kBackdropBrightness (alpha kept). A picture that fills the screen is
// exactly the stretch of the whole picture to the screen. The glow is taken
// from the fitted picture once drawn, so it reads no more of `picture` and
// needs no other bitmap of the screen's size.
void DrawWholePicture(Bitmap32& dest, const Bitmap32& picture, Sampling sampling);

namespace detail {
// The backdrop drawn by the portable code or by the vector code, which any
// vector kernel the processor has selects (a kernel it lacks falls back to
// the portable code); the bytes are the same either way. The fitted picture
// is drawn by the fastest kernel in both.
void DrawWholePictureWith(Kernel kernel, Bitmap32& dest, const Bitmap32& picture,
                          Sampling sampling);
}  // namespace detail

}  // namespace veltrane::gfx
